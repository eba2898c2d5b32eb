#include "engine/calculators/form2441.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"

namespace ombrel {
namespace {

constexpr double kExpenseLimitOne = 3'000;             // one qualifying person, IRC §21(c)(1)
constexpr double kExpenseLimitTwoOrMore = 6'000;       // two or more, IRC §21(c)(2)
constexpr double kDeemedMonthlyIncomeOne = 250;        // student or disabled spouse, IRC §21(d)(2)(A)
constexpr double kDeemedMonthlyIncomeTwoOrMore = 500;  // IRC §21(d)(2)(B)
constexpr double kPointsPerWhole = 100;

bool twoOrMore(const DependentCareInput& input) {
  return input.qualifyingPersons >= 2;
}

// A separate filer who meets the lived-apart test is treated as unmarried (IRC §21(e)(4)).
bool countsAsMarriedSeparately(const DependentCareInput& input) {
  return input.filingStatus == FilingStatus::Mfs && !input.livedApartFromSpouse;
}

FilingStatus statusForLimits(const DependentCareInput& input) {
  return input.filingStatus == FilingStatus::Mfs && input.livedApartFromSpouse ? FilingStatus::Single : input.filingStatus;
}

// Line 5 on a joint return and line 19 of Part III: the spouse's earned income, where a spouse
// who was a full-time student or disabled earns at least 250 (500 for two or more persons) a
// month of that time. Every other return repeats the taxpayer's own.
double spouseLine(const DependentCareInput& input) {
  const double yours = std::max(0.0, input.earnedIncome);
  if (input.filingStatus == FilingStatus::Mfj) {
    const double months = std::clamp(input.spouseStudentOrDisabledMonths, 0.0, 12.0);
    const double deemed = months * (twoOrMore(input) ? kDeemedMonthlyIncomeTwoOrMore : kDeemedMonthlyIncomeOne);
    return std::max(std::max(0.0, input.spouseEarnedIncome.value_or(0.0)), deemed);
  }
  if (countsAsMarriedSeparately(input) && input.spouseEarnedIncome) return std::max(0.0, *input.spouseEarnedIncome);
  return yours;
}

}  // namespace

double dependentCareCreditRate(double agi, FilingStatus status, const TaxRules& rules) {
  const DependentCareCreditRules& care = rules.dependentCareCredit;
  double points = care.maximumPercent;
  for (const CarePhaseDown& down : care.phaseDowns) {
    const double excess = agi - down.threshold.forStatus(status);
    const double step = down.step.forStatus(status);
    if (excess <= 0 || step <= 0) continue;
    // One point for each step "or fraction thereof".
    points = std::max(std::min(points, down.floorPercent), points - std::ceil(excess / step));
  }
  return std::round(points) / kPointsPerWhole;
}

DependentCareBenefitsOutput computeDependentCareBenefits(const DependentCareInput& input, const TaxRules& rules) {
  DependentCareBenefitsOutput out;
  const double received = std::max(0.0, input.dependentCareBenefits);  // line 15
  if (received <= 0) return out;
  const double line17 = std::min(received, std::max(0.0, input.totalExpenses));
  const double line20 = std::max(0.0, std::min({line17, std::max(0.0, input.earnedIncome), spouseLine(input)}));
  // Line 21: the exclusion limit; the married-filing-separately figure applies when the
  // spouse's earned income had to be entered on line 19.
  const BySingleMfjMfs& limits = rules.dependentCareCredit.benefitExclusionLimit;
  const double line21 = countsAsMarriedSeparately(input) ? limits.mfs : limits.forStatus(statusForLimits(input));
  out.excludedBenefits = cents(std::min(line20, line21));
  out.taxableBenefits = cents(std::max(0.0, received - out.excludedBenefits));
  return out;
}

DependentCareOutput computeDependentCareCredit(const DependentCareInput& input, const TaxRules& rules) {
  DependentCareOutput out;
  out.creditRate = dependentCareCreditRate(input.agi, statusForLimits(input), rules);
  out.benefits = computeDependentCareBenefits(input, rules);
  if (input.qualifyingPersons <= 0 || input.totalExpenses <= 0) return out;
  if (countsAsMarriedSeparately(input)) {
    out.refusedMarriedFilingSeparately = true;
    return out;
  }
  // Lines 27 to 31: the dollar limit less the excluded benefits, and the expenses those
  // benefits did not pay.
  const double limit = twoOrMore(input) ? kExpenseLimitTwoOrMore : kExpenseLimitOne;
  const double line29 = limit - out.benefits.excludedBenefits;
  const double line30 = std::max(0.0, input.totalExpenses - out.benefits.excludedBenefits);
  const double line3 = std::max(0.0, std::min(line29, line30));
  // Line 6: the smallest of the expenses, the taxpayer's earned income (line 4) and line 5.
  out.qualifyingExpenses = std::max(0.0, std::min({line3, std::max(0.0, input.earnedIncome), spouseLine(input)}));
  out.credit = cents(out.qualifyingExpenses * out.creditRate);
  return out;
}

}  // namespace ombrel
