#include "engine/calculators/form7206.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

Form7206Input input(double premiums, std::vector<double> profits, double half = 0) {
  Form7206Input in;
  in.premiumsPaid = premiums;
  in.businessNetProfits = std::move(profits);
  in.deductibleHalfSETax = half;
  return in;
}

TEST(Form7206, Deduction) {
  Form7206Input retirement = input(10'000, {8'000}, 500);
  retirement.retirementContributions = 1'000;
  Form7206Input secondBusiness = input(12'000, {30'000, 10'000, -5'000}, 4'000);
  secondBusiness.planBusinessIndex = 1;
  Form7206Input withCredit = input(6'000, {30'000});
  withCredit.ptcOffset = 2'500;
  Form7206Input creditAboveCost = input(2'000, {30'000});
  creditAboveCost.ptcOffset = 2'500;
  Form7206Input lossPlan = input(6'000, {-2'000, 30'000});
  lossPlan.planBusinessIndex = 0;
  Form7206Input missingPlan = input(6'000, {30'000});
  missingPlan.planBusinessIndex = 3;
  Form7206Input negativeIndex = input(6'000, {30'000});
  negativeIndex.planBusinessIndex = -1;

  const struct {
    const char* name;
    Form7206Input in;
    double fraction;
    double allocatedHalf;
    double limit;
    double deduction;
  } cases[] = {
      {"premiums within the profit", input(6'000, {30'000}, 2'000), 1, 2'000, 28'000, 6'000},
      {"limited by profit less half SE tax and retirement", retirement, 1, 500, 6'500, 6'500},
      // The plan business earns 10,000 of 40,000 positive profit: a quarter of the half.
      {"half SE tax shared among profitable businesses", secondBusiness, 0.25, 1'000, 9'000, 9'000},
      {"premium tax credit is not deductible", withCredit, 1, 0, 30'000, 3'500},
      {"credit larger than the premiums", creditAboveCost, 0, 0, 0, 0},
      {"plan business at a loss", lossPlan, 0, 0, 0, 0},
      {"plan business not in the list", missingPlan, 0, 0, 0, 0},
      {"a negative plan index names no business", negativeIndex, 0, 0, 0, 0},
      {"no premiums", input(0, {30'000}, 2'000), 0, 0, 0, 0},
      {"no businesses", input(6'000, {}), 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Form7206Result r = computeForm7206(c.in);
    EXPECT_DOUBLE_EQ(r.output.allocationFraction, c.fraction) << c.name;
    EXPECT_DOUBLE_EQ(r.output.allocatedDeductibleHalfSETax, c.allocatedHalf) << c.name;
    EXPECT_DOUBLE_EQ(r.output.netProfitLimit, c.limit) << c.name;
    EXPECT_DOUBLE_EQ(r.output.deduction, c.deduction) << c.name;
    // The form's lines are printed whenever there is a deduction, line 14 last.
    ASSERT_EQ(r.lineItems.empty(), c.deduction <= 0) << c.name;
    if (!r.lineItems.empty()) {
      EXPECT_EQ(r.lineItems.back().line, "7206-14") << c.name;
      EXPECT_DOUBLE_EQ(r.lineItems.back().value, c.deduction) << c.name;
    }
  }
}

TEST(Form7206, RecordAndLine) {
  Form7206Input in = input(12'000, {30'000, 10'000, -5'000}, 4'000);
  in.planBusinessIndex = 1;
  in.retirementContributions = 500;
  in.ptcIterationCount = 3;
  const Form7206Result r = computeForm7206(in);
  EXPECT_DOUBLE_EQ(r.output.premiumsPaid, 12'000);
  EXPECT_EQ(r.output.planBusinessIndex, 1);
  EXPECT_DOUBLE_EQ(r.output.planBusinessNetProfit, 10'000);
  EXPECT_DOUBLE_EQ(r.output.totalPositiveScheduleCNetProfit, 40'000);
  EXPECT_DOUBLE_EQ(r.output.allocatedRetirementContributions, 500);
  EXPECT_DOUBLE_EQ(r.output.netProfitLimit, 8'500);
  EXPECT_DOUBLE_EQ(r.output.deduction, 8'500);
  EXPECT_EQ(r.output.ptcIterationCount, 3);
  // The printed lines: the plan business earns a quarter of the positive profit, so a quarter of
  // the 4,000 deductible half of SE tax reduces its limit (line 7).
  const std::pair<const char*, double> expected[] = {
      {"7206-1", 12'000}, {"7206-3", 12'000}, {"7206-4", 10'000}, {"7206-5", 40'000}, {"7206-6", 0.25},   {"7206-7", 1'000},
      {"7206-8", 9'000},  {"7206-9", 500},    {"7206-10", 8'500}, {"7206-13", 8'500}, {"7206-14", 8'500},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].first);
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(r.lineItems.back().description, "Form 7206 line 14: self-employed health insurance deduction (Schedule 1 line 17)");
}

}  // namespace
}  // namespace ombrel
