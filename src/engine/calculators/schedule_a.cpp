#include "engine/calculators/schedule_a.h"

#include <algorithm>

namespace ombrel {
namespace {

constexpr double kMedicalFloorRate = 0.075;  // IRC §213(a)
// Contribution limits as shares of AGI, IRC §170(b)(1): cash to public charities 60 %, property
// 30 %, both together 60 %.
constexpr double kCashLimitRate = 0.60;
constexpr double kNoncashLimitRate = 0.30;
constexpr double kCombinedLimitRate = 0.60;
// The phase-down never takes the SALT limitation below 10,000 (5,000 married filing
// separately), IRC §164(b)(7)(B).
constexpr double kSaltPhaseDownFloor = 10'000;
constexpr double kSaltPhaseDownFloorMfs = 5'000;

double nonNegative(double amount) {
  return std::max(0.0, amount);
}

}  // namespace

ScheduleAResult computeScheduleA(const ScheduleAInput& input, const TaxRules& rules) {
  ScheduleAResult result;
  ScheduleAOutput& out = result.output;
  LineItems& lines = result.lineItems;
  // A negative AGI leaves no floor and no room for gifts.
  const double agi = nonNegative(input.agi);
  const bool mfs = input.filingStatus == FilingStatus::Mfs;

  const double medical = nonNegative(input.medicalExpenses);
  const double floor = kMedicalFloorRate * agi;
  out.medicalDeduction = nonNegative(medical - floor);
  lines.push_back({"A-1", "Schedule A: medical and dental expenses", medical});
  lines.push_back({"A-3", "Schedule A: 7.5% AGI floor for medical", floor});
  lines.push_back({"A-4", "Schedule A: deductible medical expenses", out.medicalDeduction});

  // The phase-down lowers the cap, not the taxes paid: a household that paid less than the
  // reduced cap keeps its whole deduction.
  double saltLimit = mfs ? rules.salt.capMFS : rules.salt.cap;
  const double threshold = rules.salt.phaseoutThreshold.forStatus(input.filingStatus);
  if (input.agi > threshold) {
    const double floorLimit = std::min(saltLimit, mfs ? kSaltPhaseDownFloorMfs : kSaltPhaseDownFloor);
    saltLimit = std::max(floorLimit, saltLimit - (input.agi - threshold) * rules.salt.phaseoutRate);
  }
  const double taxesPaid =
      nonNegative(input.stateTaxesPaid) + nonNegative(input.localTaxesPaid) + nonNegative(input.propertyTaxesPaid);
  out.saltDeduction = std::min(saltLimit, taxesPaid);
  lines.push_back({"A-5d", "Schedule A: state and local taxes (SALT) deduction", out.saltDeduction});

  const double investmentInterest = nonNegative(input.investmentInterest);
  const double investmentLimit = nonNegative(input.netInvestmentIncome.value_or(investmentInterest));
  out.interestDeduction = nonNegative(input.mortgageInterest) + std::min(investmentInterest, investmentLimit);
  lines.push_back({"A-10", "Schedule A: total interest deduction", out.interestDeduction});

  const double cashPart = std::min(nonNegative(input.cashContributions), kCashLimitRate * agi);
  const double noncashPart = std::min(nonNegative(input.noncashContributions), kNoncashLimitRate * agi);
  out.charitableDeduction = std::min(cashPart + noncashPart, kCombinedLimitRate * agi);
  lines.push_back({"A-14", "Schedule A: charitable contributions", out.charitableDeduction});

  out.otherDeductions = nonNegative(input.casualtyLosses) + nonNegative(input.otherDeductions);
  if (out.otherDeductions > 0) lines.push_back({"A-16", "Schedule A: other deductions", out.otherDeductions});

  out.totalItemized =
      out.medicalDeduction + out.saltDeduction + out.interestDeduction + out.charitableDeduction + out.otherDeductions;
  lines.push_back({"A-17", "Schedule A: total itemized deductions", out.totalItemized});
  return result;
}

}  // namespace ombrel
