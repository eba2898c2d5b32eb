// Deductions: the standard or itemized deduction (line 12), the qualified business income
// deduction (line 13a), Schedule 1-A's additional deductions (line 13b) and taxable income
// (line 15).

#include <algorithm>

#include "core/money.h"
#include "engine/calculators/schedule_1a.h"
#include "engine/coercion.h"
#include "engine/federal/return_worksheet.h"

namespace ombrel::federal {
namespace {

void standardOrItemized(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  DeductionFigures& f = w.deductions;

  const StandardDeduction& sd = w.rules.standardDeduction;
  f.standard = sd.forStatus(w.status);
  const double age65Amount = sd.additionalAge65.forStatus(w.status);
  const double blindAmount = sd.additionalBlind.forStatus(w.status);
  auto addPerson = [&](bool over65, bool blind) {
    if (over65) f.standard += age65Amount;
    if (blind) f.standard += blindAmount;
  };
  addPerson(input.primary.isOver65, input.primary.isBlind);
  if (input.spouse) addPerson(input.spouse->isOver65, input.spouse->isBlind);

  ScheduleAInput itemized;
  itemized.medicalExpenses = input.medicalExpenses.value_or(0.0);
  itemized.agi = w.adjustments.agi;
  itemized.stateTaxesPaid = input.stateTaxesPaid.value_or(0.0);
  itemized.propertyTaxesPaid = input.propertyTaxes.value_or(0.0);
  itemized.mortgageInterest = input.mortgageInterest.value_or(0.0);
  itemized.cashContributions = input.cashContributions.value_or(input.charitableContributions.value_or(0.0));
  itemized.noncashContributions = input.noncashContributions.value_or(0.0);
  itemized.otherDeductions = std::min(input.gamblingLossesItemized.value_or(0.0), w.income.gambling);
  itemized.filingStatus = w.status;
  f.scheduleA = computeScheduleA(itemized, w.rules);

  if (input.deductionMethod == "itemized") {
    f.itemize = true;
  } else if (input.deductionMethod == "standard") {
    f.itemize = false;
  } else {
    f.itemize = f.scheduleA.output.totalItemized > f.standard;  // a tie takes the standard deduction
  }
  f.deduction = f.itemize ? f.scheduleA.output.totalItemized : f.standard;
  w.result.isItemized = f.itemize;
  if (f.itemize) {
    w.add(f.scheduleA.lineItems);
    w.add("12", "Itemized deductions (Schedule A)", f.deduction);
  } else {
    w.add("12", "Standard deduction", f.deduction);
  }
}

// Schedule 1-A (2025 through 2028): tips, overtime, vehicle loan interest and the senior
// deduction, line 13b, taken with either the standard or the itemized deduction.
void additionalDeductions(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  if (!schedule1AApplies(input.taxYear)) return;
  Schedule1AInput in;
  in.taxYear = input.taxYear;
  in.filingStatus = w.status;
  in.modifiedAgi = w.adjustments.agi;  // no excluded Puerto Rico or foreign income is recorded
  in.tipsAsEmployee = input.qualifiedTips.value_or(0.0);
  // Line 5: tips received in a business, at most its net profit.
  in.tipsInBusiness = std::min(input.qualifiedTipsInBusiness.value_or(0.0), std::max(0.0, w.schedules.businessProfit));
  in.overtimeOnW2 = input.qualifiedOvertime.value_or(0.0);
  in.overtimeOn1099 = input.qualifiedOvertime1099.value_or(0.0);
  for (const VehicleLoanInterest& loan : input.vehicleLoans) in.vehicleLoans.push_back({loan.vin, loan.interest});
  auto person = [&](const Person& p) {
    return Schedule1APerson{coerce::irsAgeAtYearEnd(p.dateOfBirth, input.taxYear), isIssuedSsnForm(p.ssn)};
  };
  in.primary = person(input.primary);
  if (input.spouse) in.spouse = person(*input.spouse);
  const Schedule1AResult result = computeSchedule1A(in);
  // What the schedule refused stays on the return, where the summary and the checks see it.
  w.add(result.refusals);
  if (result.output.total <= 0) return;
  w.deductions.schedule1A = result.output.total;
  w.add(result.lineItems);
  w.add(line_ids::kSchedule1ADeduction, "Additional deductions (Schedule 1-A)", result.output.total);
}

// The qualified business income items of Form 8995, in order: the Schedule C businesses, the
// K-1 entities, other pass-through income and the rental properties run as a trade or business.
std::vector<QbiItem> qbiItems(const FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const ScheduleFigures& s = w.schedules;
  std::vector<QbiItem> items;
  auto qbiBase = [&](const std::string& owner) {
    double base = 0;
    if (s.scheduleC) {
      for (const auto& b : s.scheduleC->output.businesses) {
        if (ownerOf(b.isSpouse) == owner && b.netProfit > 0) base += b.netProfit;
      }
    }
    for (const K1EntityResult& e : s.k1.output.entities) {
      if (ownerOf(e.isSpouse) == owner && e.selfEmploymentEarnings > 0 && e.qualifiedBusinessIncome > 0) {
        base += e.qualifiedBusinessIncome;
      }
    }
    return base;
  };
  if (s.scheduleC) {
    const auto& businesses = s.scheduleC->output.businesses;
    for (std::size_t i = 0; i < businesses.size(); ++i) {
      const ScheduleCBusinessResult& b = businesses[i];
      const std::string owner = ownerOf(b.isSpouse);
      const double base = qbiBase(owner);
      QbiItem item;
      item.name = b.name;
      item.owner = owner;
      item.source = "scheduleC";
      item.grossQBI = b.netProfit;
      if (b.netProfit > 0 && base > 0) {
        item.seTaxDeductionShare = cents(deductibleHalfOf(s.scheduleSE, owner).value_or(0.0) * b.netProfit / base);
      }
      item.sehiDeductionShare = w.adjustments.planBusiness && *w.adjustments.planBusiness == i ? w.adjustments.sehi : 0.0;
      if (i < input.scheduleCBusinesses.size()) {
        item.w2Wages = input.scheduleCBusinesses[i].w2WagesPaid.value_or(0.0);
        item.ubiaQualifiedProperty = input.scheduleCBusinesses[i].ubiaQualifiedProperty.value_or(0.0);
      }
      items.push_back(std::move(item));
    }
  }
  for (const K1EntityResult& e : s.k1.output.entities) {
    const std::string owner = ownerOf(e.isSpouse);
    const double base = qbiBase(owner);
    QbiItem item;
    item.name = e.entityName;
    item.owner = owner;
    item.source = "k1";
    item.grossQBI = e.qualifiedBusinessIncome;
    if (e.selfEmploymentEarnings > 0 && e.qualifiedBusinessIncome > 0 && base > 0) {
      item.seTaxDeductionShare = cents(deductibleHalfOf(s.scheduleSE, owner).value_or(0.0) * e.qualifiedBusinessIncome / base);
    }
    item.w2Wages = e.w2WagesPaid;
    item.ubiaQualifiedProperty = e.ubiaQualifiedProperty;
    items.push_back(std::move(item));
  }
  if (input.passThroughIncome && *input.passThroughIncome != 0) {
    QbiItem item;
    item.name = "Pass-Through Income";
    item.source = "k1";
    item.grossQBI = *input.passThroughIncome;
    items.push_back(std::move(item));
  }
  const auto& properties = input.scheduleEProperties;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (properties[i].qbiTradeOrBusiness != true) continue;
    QbiItem item;
    item.name = properties[i].address;
    item.source = "scheduleE";
    item.grossQBI = w.income.propertyQbi[i].value_or(0.0);
    items.push_back(std::move(item));
  }
  return items;
}

void qualifiedBusinessIncomeDeduction(FederalWorksheet& w) {
  const IncomeFigures& income = w.income;
  DeductionFigures& f = w.deductions;
  const std::vector<QbiItem> items = qbiItems(w);

  // Long-term gain taxed at the capital-gain rates: Schedule D's net long-term gain up to its
  // net gain (capital gain distributions included, line 13), plus the net §1231 gain of Form
  // 4797, which is long-term capital gain (IRC §1231(a)(1)) and reaches Schedule D line 11 on
  // the paper forms. Without Schedule D the distributions alone (Form 1040 line 7).
  f.longTermGain = std::max(0.0, std::min(income.netLongTerm + income.gain1231, income.netCapital + income.gain1231)) +
                   (w.schedules.scheduleD ? 0.0 : income.capitalGainDistributions);

  // Form 8995 line 11: taxable income before this deduction, after Schedule 1-A's.
  const double taxableBeforeQbi = std::max(0.0, cents(w.adjustments.agi - f.deduction - f.schedule1A));
  const double netCapitalGainPlusQd = f.longTermGain + income.qualifiedDividends;
  const double qbiCarryforward = w.input.qbiLossCarryforward.value_or(0.0);
  if (items.empty() && qbiCarryforward == 0) return;
  Form8995Record record =
      computeForm8995(items, w.input.qbiLossCarryforward, taxableBeforeQbi, netCapitalGainPlusQd, w.status, w.rules);
  f.qbiDeduction = record.line15QbiDeduction;
  if (f.qbiDeduction > 0) w.add("13", "Qualified business income deduction (Form 8995)", f.qbiDeduction);
  if (record.line16CarryforwardToNextYear < 0) {
    w.add("8995-16", "Form 8995 line 16: qualified business net (loss) carryforward to next year",
          record.line16CarryforwardToNextYear);
  }
  if (f.qbiDeduction > 0) w.result.qbi = f.qbiDeduction;
  w.result.form8995 = std::move(record);
}

}  // namespace

void deductionsStep(FederalWorksheet& w) {
  standardOrItemized(w);
  additionalDeductions(w);
  qualifiedBusinessIncomeDeduction(w);
  DeductionFigures& f = w.deductions;
  w.add(line_ids::kDeductionsTotal, "Total deductions (lines 12 and 13)", f.deduction + f.qbiDeduction + f.schedule1A);
  f.taxableIncome = std::max(0.0, cents(w.adjustments.agi - f.deduction - f.qbiDeduction - f.schedule1A));
  w.add("15", "Taxable income", f.taxableIncome);
}

}  // namespace ombrel::federal
