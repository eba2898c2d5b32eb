#include "engine/calculators/eic.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/money.h"

namespace ombrel {
namespace {

// Credit and phase-out percentages by number of qualifying children (0, 1, 2, 3 or more),
// IRC §32(b)(1).
constexpr std::array<double, 4> kPhaseInRate = {0.0765, 0.34, 0.40, 0.45};
constexpr std::array<double, 4> kPhaseOutRate = {0.0765, 0.1598, 0.2106, 0.2106};
// The EIC Table lists the credit in 50-dollar rows, each figured at the row's midpoint and
// rounded to whole dollars (Form 1040 instructions, line 27).
constexpr double kTableRowWidth = 50;
// Without a qualifying child the taxpayer, or either spouse on a joint return, must be at least
// 25 and under 65 at the end of the year, IRC §32(c)(1)(A)(ii)(II).
constexpr int kMinimumAgeWithoutChild = 25;
constexpr int kAgeLimitWithoutChild = 65;

EicOutput ineligible(const char* reason) {
  return {0, false, reason};
}

// The EIC Table's amount for an income, by the same figures the IRS prints it from: the
// phase-in on the row's midpoint, reduced above the published phase-out threshold.
double tableAmount(double income, double maxCredit, double phaseOutStart, std::size_t k) {
  const double midpoint = std::floor(std::max(0.0, income) / kTableRowWidth) * kTableRowWidth + kTableRowWidth / 2;
  double credit = std::min(midpoint * kPhaseInRate[k], maxCredit);
  if (midpoint > phaseOutStart) credit = std::min(credit, maxCredit - (midpoint - phaseOutStart) * kPhaseOutRate[k]);
  return wholeDollars(std::clamp(credit, 0.0, maxCredit));
}

bool meetsAgeTestWithoutChild(const EicInput& input) {
  const std::array<std::optional<int>, 2> ages = {input.primaryAge, input.spouseAge};
  bool anyKnown = false;
  for (const auto& age : ages) {
    if (!age) continue;
    anyKnown = true;
    if (*age >= kMinimumAgeWithoutChild && *age < kAgeLimitWithoutChild) return true;
  }
  // Without a birth date nothing disproves the test.
  return !anyKnown;
}

}  // namespace

EicOutput computeEarnedIncomeCredit(const EicInput& input, const TaxRules& rules) {
  const EarnedIncomeCredit& eic = rules.earnedIncomeCredit;
  if (input.investmentIncome > eic.investmentIncomeLimit) return ineligible("Investment income exceeds limit");
  if (input.filingStatus == FilingStatus::Mfs) return ineligible("MFS not eligible for EITC");
  if (input.earnedIncome <= 0) return ineligible("No earned income");
  if (input.qualifyingChildren <= 0 && !meetsAgeTestWithoutChild(input)) {
    return ineligible("Without a qualifying child the taxpayer or spouse must be 25 to 64 at the end of the year");
  }

  const auto k = static_cast<std::size_t>(std::clamp(input.qualifyingChildren, 0, 3));
  const bool joint = input.filingStatus == FilingStatus::Mfj;
  const double maxCredit = eic.maxCredit[k];
  const double limit = joint ? eic.incomeLimit.mfj[k] : eic.incomeLimit.single[k];
  const double phaseOutStart = joint ? eic.phaseoutStart.mfj[k] : eic.phaseoutStart.single[k];
  if (std::max(input.earnedIncome, input.agi) >= limit) return ineligible("Income exceeds limit");

  // EIC Worksheet A: the table amount for earned income (line 2); when AGI differs and reaches
  // the phase-out threshold, the smaller of that and the table amount for AGI (lines 5 and 6).
  double credit = tableAmount(input.earnedIncome, maxCredit, phaseOutStart, k);
  if (input.agi != input.earnedIncome && input.agi >= phaseOutStart) {
    credit = std::min(credit, tableAmount(input.agi, maxCredit, phaseOutStart, k));
  }
  EicOutput out;
  out.credit = credit;
  out.isEligible = credit > 0;
  // A credit that rounds to nothing still needs a reason for the user.
  if (!out.isEligible) out.reason = "Income exceeds limit";
  return out;
}

}  // namespace ombrel
