// Nonrefundable credits: the child and other-dependent credits (Schedule 8812), the credit for
// the elderly or disabled, child and dependent care, clean vehicles, residential energy and
// education.

#include <algorithm>

#include "core/money.h"
#include "engine/calculators/form2441.h"
#include "engine/calculators/form5695.h"
#include "engine/calculators/form8863.h"
#include "engine/calculators/form8936.h"
#include "engine/calculators/schedule_8812.h"
#include "engine/calculators/schedule_r.h"
#include "engine/federal/return_worksheet.h"

namespace ombrel::federal {
namespace {

// Dependent ages: care credit (under 13, IRC §21(b)(1)(A)).
constexpr int kCareChildAgeLimit = 13;

EarnedIncomeInput earnedIncomeInput(const FederalWorksheet& w) {
  const ScheduleFigures& s = w.schedules;
  EarnedIncomeInput earnedInput;
  earnedInput.primary = {s.primaryWages, s.primaryBusinessProfit, 0, s.k1.output.primarySelfEmploymentEarnings,
                         deductibleHalfOf(s.scheduleSE, "primary").value_or(0.0)};
  const double spouseK1Earnings = s.k1.output.spouseSelfEmploymentEarnings;
  if (w.isMfj || s.spouseWages != 0 || s.spouseBusinessProfit != 0 || spouseK1Earnings != 0) {
    earnedInput.spouse = EarnedIncomePerson{s.spouseWages, s.spouseBusinessProfit, 0, spouseK1Earnings,
                                            deductibleHalfOf(s.scheduleSE, "spouse").value_or(0.0)};
  }
  return earnedInput;
}

void earnedIncome(FederalWorksheet& w) {
  w.credits.earned = computeEarnedIncome(earnedIncomeInput(w));
}

void childAndOtherDependentCredits(FederalWorksheet& w) {
  CreditFigures& f = w.credits;
  f.children = w.input.childTaxCreditQualifying.value_or(0);
  f.otherDependents = std::max(0, w.adjustments.dependentCount - f.children);
  if (f.children <= 0 && f.otherDependents <= 0) return;
  const Schedule8812Input in{f.children, f.otherDependents,     w.adjustments.agi,
                             w.status,   f.earned.earnedIncome, f.taxBeforeCredits};
  const Schedule8812Result s = computeSchedule8812(in, w.rules);
  w.add(s.lineItems);
  w.add(schedule8812PrintedLines(in, s.output, w.rules));
  f.childCredit = s.output.ctcAmount;
  f.otherDependentCredit = s.output.odcAmount;
  f.additionalChildCredit = s.output.actcAmount;
  w.result.schedule8812 = s.output;
}

void elderlyOrDisabledCredit(FederalWorksheet& w) {
  if (!w.input.scheduleR) return;
  const ElderlyCreditResult r = computeScheduleR({w.status, *w.input.scheduleR, w.adjustments.agi});
  if (r.output.credit <= 0) return;
  w.credits.nonrefundable += r.output.credit;
  w.add(r.lineItems);
  w.result.scheduleRCredit = r.output.credit;
}

void dependentCareCredit(FederalWorksheet& w) {
  DependentCareInput care = dependentCareInput(w);
  if (care.totalExpenses <= 0 || care.qualifyingPersons <= 0) return;
  care.agi = w.adjustments.agi;
  const DependentCareOutput out = computeDependentCareCredit(care, w.rules);
  if (out.refusedMarriedFilingSeparately) {
    w.add("2441-MFS",
          "Care expenses without a credit: married filing separately allows it only to a spouse who lived apart "
          "(Form 2441 box A)",
          care.totalExpenses);
  }
  if (out.credit > 0) {
    w.credits.nonrefundable += out.credit;
    w.add("31-2441", "Child and dependent care credit (Form 2441)", out.credit);
  }
}

void cleanVehicleCredits(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  if (input.cleanVehicles.empty() && input.commercialCleanVehicles.empty()) return;
  CleanVehicleCreditInput vehicles;
  for (const CleanVehicle& v : input.cleanVehicles) vehicles.vehicles.push_back({v, w.adjustments.agi, w.status});
  vehicles.commercialCleanVehicles = input.commercialCleanVehicles;
  vehicles.acquisitionYear = input.taxYear;
  const CleanVehicleCreditResult v = computeCleanVehicleCredits(vehicles);
  if (v.output.totalCredit <= 0) return;
  w.credits.nonrefundable += v.output.totalCredit;
  w.add(v.lineItems);
  w.result.cleanVehicleCredit = v.output.totalCredit;
}

void residentialEnergyCredits(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  CreditFigures& f = w.credits;
  const double energyCarryIn = input.priorYearResidentialEnergyCarryforward.value_or(0.0);
  if (!input.energyCredits && energyCarryIn <= 0) return;
  ResidentialEnergyInput energy;
  energy.costs = input.energyCredits.value_or(EnergyCredits{});
  energy.priorYearResidentialEnergyCarryforward = energyCarryIn;
  // The clean energy credit can use only the tax left after the child and other-dependent
  // credits and the credits before it (Form 5695 line 14 worksheet); the rest carries forward.
  energy.taxLimit = std::max(0.0, f.taxBeforeCredits - f.childCredit - f.otherDependentCredit - f.nonrefundable);
  const ResidentialEnergyOutput e = computeResidentialEnergyCredits(energy, w.rules);
  if (e.totalCredit > 0) {
    f.nonrefundable += e.totalCredit;
    w.add("5695", "Residential energy credits (Form 5695)", e.totalCredit);
    if (e.cleanEnergyCredit > 0) w.add("5695-I", "Residential clean energy credit (Part I)", e.cleanEnergyCredit);
    if (e.homeImprovementCredit > 0) {
      w.add("5695-II", "Energy efficient home improvement credit (Part II)", e.homeImprovementCredit);
    }
    if (e.unusedCleanEnergyCarryforward > 0) {
      w.add("5695-CFW", "Clean energy credit carryforward to next year (IRC §25D(c))", e.unusedCleanEnergyCarryforward);
    }
    w.result.energyCredits = e.totalCredit;
  }
  if (e.unusedCleanEnergyCarryforward > 0) w.result.unusedCleanEnergyCarryforward = e.unusedCleanEnergyCarryforward;
}

void educationCredits(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  CreditFigures& f = w.credits;
  if (input.educationStudents.empty()) return;
  const EducationCreditOutput education = computeEducationCredits({input.educationStudents, w.adjustments.agi, w.status});
  const double room = std::max(0.0, f.taxBeforeCredits - f.nonrefundable - f.childCredit - f.otherDependentCredit);
  const double lostLlc = std::max(0.0, education.llcCredit - room);
  const double educationNonrefundable = education.aocNonRefundable + education.llcCredit;
  f.nonrefundable += educationNonrefundable;
  f.refundableAoc += education.aocRefundable;
  if (educationNonrefundable > 0) w.add("29-EDU", "Education credits (Form 8863, nonrefundable)", educationNonrefundable);
  if (education.aocRefundable > 0) {
    w.add("29-AOCRFND", "American Opportunity Credit (refundable portion)", education.aocRefundable);
  }
  if (lostLlc > 0) {
    w.add("29-EDU-LLC-LOST",
          "LLC credit $" + plainNumber(wholeDollars(lostLlc)) +
              " lost — insufficient tax liability; no carryforward under IRC §25A",
          lostLlc);
  }
}

}  // namespace

DependentCareInput dependentCareInput(const FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  DependentCareInput care;
  care.filingStatus = w.status;
  care.livedApartFromSpouse = input.livedApartFromSpouse.value_or(false);
  care.totalExpenses = input.childcareExpenses.value_or(0.0);
  double carePersons = 0;
  for (const Dependent& d : input.dependents) {
    const auto age = ageAtYearEnd(input.taxYear, d.dateOfBirth);
    if (d.isDisabled || (age && *age < kCareChildAgeLimit)) carePersons += 1;
  }
  care.qualifyingPersons = std::max(input.childcareQualifyingPersons.value_or(0.0), carePersons);
  care.dependentCareBenefits = input.dependentCareBenefits.value_or(0.0);
  care.spouseStudentOrDisabledMonths = input.spouseStudentOrDisabledMonths.value_or(0.0);
  // Each spouse's own earnings (lines 4 and 5): a spouse who earns nothing and was neither a
  // student nor disabled leaves no credit on a joint return.
  const EarnedIncomeInput persons = earnedIncomeInput(w);
  const EarnedIncomeOutput earned = computeEarnedIncome(persons);
  if (w.isMfj) {
    care.earnedIncome = earned.primaryEarnedIncome;
    care.spouseEarnedIncome = earned.spouseEarnedIncome;
  } else if (w.status == FilingStatus::Mfs) {
    care.earnedIncome = earned.primaryEarnedIncome;
    if (persons.spouse) care.spouseEarnedIncome = earned.spouseEarnedIncome;
  } else {
    care.earnedIncome = earned.earnedIncome;
  }
  return care;
}

void creditsStep(FederalWorksheet& w) {
  // Form 1040 line 18: the tax and Schedule 2 line 3 (alternative minimum tax and a premium
  // tax credit repayment), which the nonrefundable credits may reduce.
  w.credits.taxBeforeCredits = w.tax.tax + w.tax.schedule2Tax;
  earnedIncome(w);
  childAndOtherDependentCredits(w);
  elderlyOrDisabledCredit(w);
  dependentCareCredit(w);
  cleanVehicleCredits(w);
  residentialEnergyCredits(w);
  educationCredits(w);
}

}  // namespace ombrel::federal
