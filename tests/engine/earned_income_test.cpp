#include "engine/calculators/earned_income.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

TEST(EarnedIncome, PerPersonAndTotal) {
  EarnedIncomeInput in;
  in.primary = {30'000, 10'000, 0, 0, 706.48};
  in.spouse = EarnedIncomePerson{5'000, 0, 0, 2'000, 141.30};
  const EarnedIncomeOutput out = computeEarnedIncome(in);
  EXPECT_DOUBLE_EQ(out.primaryNetSEForEarnedIncome, 9'293.52);
  EXPECT_DOUBLE_EQ(out.primaryEarnedIncome, 39'293.52);
  EXPECT_DOUBLE_EQ(out.spouseNetSEForEarnedIncome, 1'858.70);
  EXPECT_DOUBLE_EQ(out.spouseEarnedIncome, 6'858.70);
  EXPECT_DOUBLE_EQ(out.earnedIncome, 46'152.22);
}

TEST(EarnedIncome, ABusinessLossOffsetsWagesButTheTotalStopsAtZero) {
  EarnedIncomeInput in;
  in.primary.wages = 20'000;
  in.spouse = EarnedIncomePerson{0, -25'000, 0, 0, 0};
  const EarnedIncomeOutput out = computeEarnedIncome(in);
  EXPECT_DOUBLE_EQ(out.spouseEarnedIncome, -25'000);  // per person figures are not floored
  EXPECT_DOUBLE_EQ(out.earnedIncome, 0);

  in.spouse.reset();
  EXPECT_DOUBLE_EQ(computeEarnedIncome(in).earnedIncome, 20'000);
  EXPECT_DOUBLE_EQ(computeEarnedIncome(in).spouseEarnedIncome, 0);
}

}  // namespace
}  // namespace ombrel
