#include "engine/calculators/earned_income.h"

#include <algorithm>

#include "core/money.h"

namespace ombrel {
namespace {

struct PersonEarned {
  double netSE = 0;
  double earned = 0;
};

PersonEarned personEarned(const EarnedIncomePerson& person) {
  // Net earnings from self-employment count after the deductible half of the tax on them.
  const double netSE =
      cents(person.scheduleCNetProfit + person.scheduleFNetProfit + person.k1Box14A - person.deductibleHalfSETax);
  return {netSE, cents(person.wages + netSE)};
}

}  // namespace

EarnedIncomeOutput computeEarnedIncome(const EarnedIncomeInput& input) {
  const PersonEarned primary = personEarned(input.primary);
  const PersonEarned spouse = input.spouse ? personEarned(*input.spouse) : PersonEarned{};
  EarnedIncomeOutput out;
  out.primaryNetSEForEarnedIncome = primary.netSE;
  out.primaryEarnedIncome = primary.earned;
  out.spouseNetSEForEarnedIncome = spouse.netSE;
  out.spouseEarnedIncome = spouse.earned;
  // One spouse's business loss offsets the other's wages; the total stops at zero.
  out.earnedIncome = std::max(0.0, cents(primary.earned + spouse.earned));
  return out;
}

}  // namespace ombrel
