// Adjustments to income (Schedule 1 Part II) and adjusted gross income, line 11. The
// self-employed health insurance deduction and the premium tax credit depend on each other and
// are solved together.

#include <algorithm>
#include <cmath>

#include "core/money.h"
#include "engine/calculators/form7206.h"
#include "engine/calculators/form8962.h"
#include "engine/federal/return_worksheet.h"
#include "engine/federal_return.h"

namespace ombrel::federal {
namespace {

// Student loan interest deduction: at most 2,500 (IRC §221(b)(1)); the phase-out range of
// modified AGI is indexed and comes from the year's rules.
constexpr double kStudentLoanInterestCap = 2'500;
// Self-employed health insurance and the premium tax credit depend on each other; the
// iteration stops on a change under a dollar or after this many rounds.
constexpr int kSehiPtcMaxIterations = 20;
constexpr double kSehiPtcTolerance = 1.0;

double studentLoanDeduction(const FederalWorksheet& w) {
  if (w.status == FilingStatus::Mfs) return 0;
  const double total = w.income.total;
  const double interestPaid = std::min(w.input.studentLoanInterest.value_or(0.0), kStudentLoanInterestCap);
  const double lower = w.rules.studentLoanInterest.phaseoutStart.forStatus(w.status);
  const double upper = w.rules.studentLoanInterest.phaseoutEnd.forStatus(w.status);
  if (total <= lower) return interestPaid;
  if (total >= upper) return 0;
  return cents(interestPaid * (upper - total) / (upper - lower));
}

// Form 7206, iterated with the premium tax credit when the coverage came from the marketplace.
void selfEmployedHealthInsurance(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const ScheduleFigures& s = w.schedules;
  const IncomeFigures& income = w.income;
  AdjustmentFigures& f = w.adjustments;
  if (!input.selfEmployedHealthInsurance) return;

  const SelfEmployedHealthInsurance& insurance = *input.selfEmployedHealthInsurance;
  const int planIndex = insurance.isPlainAmount ? 0 : insurance.planBusiness.value_or(0);
  std::string planOwner = "primary";
  std::vector<double> profits;
  if (s.scheduleC) {
    const auto& businesses = s.scheduleC->output.businesses;
    if (planIndex >= 0 && static_cast<std::size_t>(planIndex) < businesses.size()) {
      f.planBusiness = static_cast<std::size_t>(planIndex);
      planOwner = ownerOf(businesses[*f.planBusiness].isSpouse);
    }
    for (std::size_t i = 0; i < businesses.size(); ++i) {
      const bool counts = (f.planBusiness && i == *f.planBusiness) || ownerOf(businesses[i].isSpouse) == planOwner;
      profits.push_back(counts ? businesses[i].netProfit : 0.0);
    }
  }
  Form7206Input form;
  form.premiumsPaid = insurance.premiums;
  form.planBusinessIndex = planIndex;
  form.businessNetProfits = std::move(profits);
  form.deductibleHalfSETax = deductibleHalfOf(s.scheduleSE, planOwner).value_or(s.seHalf);

  const bool hasMarketplace = input.annualSLCSP.value_or(0.0) > 0 || input.annualAdvancePTC.value_or(0.0) > 0;
  Form7206Result computed;
  if (!hasMarketplace) {
    computed = computeForm7206(form);
  } else {
    // The deduction lowers household income, which raises the credit, which lowers the
    // premiums the deduction may count: iterate to a fixed point.
    double previous = 0;
    for (int k = 1; k <= kSehiPtcMaxIterations; ++k) {
      PremiumTaxCreditInput ptc;
      ptc.householdIncome =
          income.total - (f.baseAdjustments + previous) + (income.socialSecurity - income.taxableSocialSecurity);
      ptc.householdSize = f.householdSize;
      ptc.annualPremium = input.annualPremium.value_or(insurance.premiums);
      ptc.annualSLCSP = input.annualSLCSP.value_or(0.0);
      ptc.annualAdvancePTC = input.annualAdvancePTC.value_or(0.0);
      ptc.filingStatus = w.status;
      ptc.monthsCovered = f.coverageMonths;
      ptc.residentState = input.residentState.value_or("");
      form.ptcOffset = computePremiumTaxCredit(ptc, w.rules).annualPTC;
      form.ptcIterationCount = k;
      computed = computeForm7206(form);
      const bool settled = std::abs(computed.output.deduction - previous) < kSehiPtcTolerance;
      previous = computed.output.deduction;
      if (settled) break;
    }
  }
  f.sehi = computed.output.deduction;
  w.result.form7206 = computed.output;
  w.add(computed.lineItems);
}

}  // namespace

void adjustmentsStep(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const ScheduleFigures& s = w.schedules;
  AdjustmentFigures& f = w.adjustments;

  f.hsaDeduction = s.form8889 ? s.form8889->output.deductibleContribution : 0.0;
  f.studentLoan = studentLoanDeduction(w);
  for (const Interest1099& i : input.income1099Int) f.earlyWithdrawalDeduction += i.earlyWithdrawalPenalty.value_or(0.0);
  f.iraDeduction = std::min(input.traditionalIRAContribution.value_or(0.0),
                            iraContributionLimit(w.rules, input.taxYear, input.primary.dateOfBirth));
  f.baseAdjustments = s.seHalf + f.hsaDeduction + f.studentLoan + f.earlyWithdrawalDeduction + f.iraDeduction;

  f.dependentCount = static_cast<int>(input.dependents.size());
  f.householdSize = input.householdSize.value_or((w.isMfj ? 2.0 : 1.0) + f.dependentCount);
  f.coverageMonths = input.acaMonthsCovered.value_or(12);

  selfEmployedHealthInsurance(w);

  f.adjustments = cents(f.baseAdjustments + f.sehi);
  if (s.seHalf > 0) w.add("10-SE", "Deductible part of self-employment tax", s.seHalf);
  if (f.sehi > 0) w.add("10-SEHI", "Self-employed health insurance deduction (Form 7206 / Schedule 1 line 17)", f.sehi);
  if (f.hsaDeduction > 0) w.add("10-HSA", "HSA deduction", f.hsaDeduction);
  if (f.studentLoan > 0) w.add("10-SL", "Student loan interest deduction", f.studentLoan);
  if (f.earlyWithdrawalDeduction > 0) w.add("10-EWP", "Early withdrawal penalty deduction", f.earlyWithdrawalDeduction);
  if (f.iraDeduction > 0) w.add("10-IRA", "Traditional IRA contribution deduction (IRC §219)", f.iraDeduction);
  if (f.adjustments != 0) w.add(line_ids::kS1Adjustments, "Total adjustments to income (Schedule 1 line 26)", f.adjustments);
  w.add("10", "Total adjustments to income", f.adjustments);

  // Adjusted gross income.
  f.agi = cents(w.income.total - f.adjustments);
  w.add("11", "Adjusted gross income (AGI)", f.agi);
}

}  // namespace ombrel::federal
