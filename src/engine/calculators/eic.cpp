#include "engine/calculators/eic.h"

#include <algorithm>
#include <array>

#include "core/money.h"

namespace ombrel {
namespace {

// Credit and phase-out percentages by number of qualifying children (0, 1, 2, 3 or more),
// IRC §32(b)(1).
constexpr std::array<double, 4> kPhaseInRate = {0.0765, 0.34, 0.40, 0.45};
constexpr std::array<double, 4> kPhaseOutRate = {0.0765, 0.1598, 0.2106, 0.2106};

EicOutput ineligible(const char* reason) {
  return {0, false, reason};
}

}  // namespace

EicOutput computeEarnedIncomeCredit(const EicInput& input, const TaxRules& rules) {
  const EarnedIncomeCredit& eic = rules.earnedIncomeCredit;
  if (input.investmentIncome > eic.investmentIncomeLimit) return ineligible("Investment income exceeds limit");
  if (input.filingStatus == FilingStatus::Mfs) return ineligible("MFS not eligible for EITC");
  if (input.earnedIncome <= 0) return ineligible("No earned income");

  const auto k = static_cast<std::size_t>(std::clamp(input.qualifyingChildren, 0, 3));
  const double maxCredit = eic.maxCredit[k];
  const double limit = input.filingStatus == FilingStatus::Mfj ? eic.incomeLimit.mfj[k] : eic.incomeLimit.single[k];
  // The phase-out runs on the larger of earned income and AGI.
  const double phaseOutIncome = std::max(input.earnedIncome, input.agi);
  if (phaseOutIncome >= limit) return ineligible("Income exceeds limit");

  // The rules give the income where the credit reaches zero; the phase-out starts where the
  // maximum credit would be used up at the phase-out rate.
  const double phaseOutStart = limit - maxCredit / kPhaseOutRate[k];
  const double phasedIn = std::min(input.earnedIncome * kPhaseInRate[k], maxCredit);
  double credit = phasedIn;
  if (phaseOutIncome > phaseOutStart) {
    credit = std::min(phasedIn, maxCredit - (phaseOutIncome - phaseOutStart) * kPhaseOutRate[k]);
  }
  credit = cents(std::clamp(credit, 0.0, maxCredit));
  EicOutput out;
  out.credit = credit;
  out.isEligible = credit > 0;
  // A credit that rounds to nothing still needs a reason for the user.
  if (!out.isEligible) out.reason = "Income exceeds limit";
  return out;
}

}  // namespace ombrel
