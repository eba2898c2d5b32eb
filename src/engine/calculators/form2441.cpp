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
constexpr double kMaxRatePoints = 35;                  // percent, IRC §21(a)(2)
constexpr double kMinRatePoints = 20;
constexpr double kRateIncomeFloor = 15'000;  // the rate falls one point per started 2,000 above it
constexpr double kRateIncomeStep = 2'000;

double creditRate(double agi) {
  if (agi <= kRateIncomeFloor) return kMaxRatePoints / 100;
  const double points = std::max(kMinRatePoints, kMaxRatePoints - std::ceil((agi - kRateIncomeFloor) / kRateIncomeStep));
  return std::round(points) / 100;  // whole points: a rate in hundredths
}

}  // namespace

DependentCareOutput computeDependentCareCredit(const DependentCareInput& input) {
  DependentCareOutput out;
  out.creditRate = creditRate(input.agi);
  if (input.qualifyingPersons <= 0 || input.totalExpenses <= 0) return out;

  const bool twoOrMore = input.qualifyingPersons >= 2;
  const double limit = twoOrMore ? kExpenseLimitTwoOrMore : kExpenseLimitOne;
  // Employer benefits use up the dollar limit first (Form 2441 Part III).
  const double allowed = std::min(input.totalExpenses, std::max(0.0, limit - std::max(0.0, input.dependentCareBenefits)));
  // Line 6: the smallest of the expenses, the taxpayer's earned income (line 4) and, on a joint
  // return, the spouse's (line 5). A spouse who was a full-time student or disabled is treated
  // as earning at least 250 (500 for two or more persons) a month of that time.
  const double yours = std::max(0.0, input.earnedIncome);
  double spouses = yours;
  if (input.spouseEarnedIncome) {
    const double months = std::clamp(input.spouseStudentOrDisabledMonths, 0.0, 12.0);
    const double deemed = months * (twoOrMore ? kDeemedMonthlyIncomeTwoOrMore : kDeemedMonthlyIncomeOne);
    spouses = std::max(std::max(0.0, *input.spouseEarnedIncome), deemed);
  }
  out.qualifyingExpenses = std::max(0.0, std::min({allowed, yours, spouses}));
  out.credit = cents(out.qualifyingExpenses * out.creditRate);
  return out;
}

}  // namespace ombrel
