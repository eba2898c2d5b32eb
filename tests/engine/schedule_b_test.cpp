/*
 * Checks computeScheduleB, which adds up interest and dividends by payer, decides whether the
 * schedule is required and lists the form lines. The first test covers that decision alone, the
 * second the totals, the lines and the foreign account flag.
 */
#include "engine/calculators/schedule_b.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

TEST(ScheduleB, WhenRequired) {
  // The comparison is strict and applies to each kind of income after its payers are summed: 1,000
  // + 500 is exactly 1,500 and does not trigger it.
  const struct {
    const char* name;
    std::vector<IncomeSource> interest;
    std::vector<IncomeSource> dividends;
    bool required;
  } cases[] = {
      {"interest of exactly 1,500 is not enough", {{"Bank", 1'000}, {"Credit Union", 500}}, {}, false},
      {"interest of 1,500.01 requires it", {{"Bank", 1'500.01}}, {}, true},
      {"dividends above 1,500 require it", {}, {{"Fund", 1'600}}, true},
      {"interest and dividends are not added together", {{"Bank", 1'000}}, {{"Fund", 1'000}}, false},
      {"nothing", {}, {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(computeScheduleB(c.interest, c.dividends).output.isRequired, c.required) << c.name;
}

TEST(ScheduleB, TotalsLinesAndForeignAccounts) {
  const ScheduleBResult r = computeScheduleB({{"First Bank", 1'200}, {"Treasury Direct", 450.5}}, {{"Index Fund", 2'000}}, true);
  EXPECT_DOUBLE_EQ(r.output.totalInterest, 1'650.5);
  EXPECT_DOUBLE_EQ(r.output.totalDividends, 2'000);
  EXPECT_TRUE(r.output.requiresFBAR);
  const struct {
    // Payer lines come in input order, each group followed by its total, so B-1 repeats once per
    // payer.
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"B-1", "Schedule B: interest from First Bank", 1'200}, {"B-1", "Schedule B: interest from Treasury Direct", 450.5},
      {"B-4", "Schedule B: total interest income", 1'650.5},  {"B-5", "Schedule B: dividends from Index Fund", 2'000},
      {"B-6", "Schedule B: total ordinary dividends", 2'000},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line) << i;
    EXPECT_EQ(r.lineItems[i].description, expected[i].description) << i;
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << i;
  }
  // Leaving out the third argument means no foreign account.
  EXPECT_FALSE(computeScheduleB({}, {}).output.requiresFBAR);
}

}  // namespace
}  // namespace ombrel
