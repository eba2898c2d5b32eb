#include "engine/calculators/simplified_home_office.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

TEST(SimplifiedHomeOffice, FlatRateLimitedToProfit) {
  const struct {
    const char* name;
    double squareFeet;
    double tentativeProfit;
    double deduction;
  } cases[] = {
      {"five dollars a square foot", 120, 10'000, 600},
      {"at most 300 square feet", 450, 10'000, 1'500},
      {"limited to the tentative profit", 300, 600, 600},
      {"no deduction against a loss", 300, -400, 0},
      {"no area", 0, 10'000, 0},
  };
  for (const auto& c : cases) {
    const HomeOfficeOutput o = computeSimplifiedHomeOffice(c.squareFeet, c.tentativeProfit);
    EXPECT_DOUBLE_EQ(o.deduction, c.deduction) << c.name;
    EXPECT_EQ(o.method, "simplified") << c.name;
  }
}

TEST(SimplifiedHomeOffice, PriorCarryoversWaitForARegularYear) {
  const HomeOfficeOutput o = computeSimplifiedHomeOffice(100, 10'000, 812.5, 40);
  EXPECT_DOUBLE_EQ(o.deduction, 500);
  EXPECT_DOUBLE_EQ(o.operatingCarryoverToNextYear, 812.5);
  EXPECT_DOUBLE_EQ(o.casualtyDepreciationCarryoverToNextYear, 40);
}

}  // namespace
}  // namespace ombrel
