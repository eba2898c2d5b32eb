#include "engine/calculators/schedule_r.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

ScheduleRInput elderly(double ss = 0, double pension = 0, std::optional<bool> both = std::nullopt) {
  return {true, false, both, ss, pension};
}

struct Case {
  const char* name;
  ElderlyCreditInput input;
  double initial;
  double agiReduction;
  double base;
  double credit;
};

TEST(ScheduleR, InitialAmountReductionsAndCredit) {
  const auto S = FilingStatus::Single;
  const auto J = FilingStatus::Mfj;
  const Case cases[] = {
      {"single elderly under the AGI threshold", {S, elderly(), 10'000}, 5'000, 0, 5'000, 750},
      // 5,000 - 2,000 social security - half of (19,500 - 17,500).
      {"social security and AGI both reduce the base", {S, elderly(2'000), 19'500}, 5'000, 1'000, 2'000, 300},
      {"disabled qualifies too", {S, {false, true, std::nullopt, 0, 0}, 10'000}, 5'000, 0, 5'000, 750},
      {"head of household uses the single amounts", {FilingStatus::Hoh, elderly(), 18'500}, 5'000, 500, 4'500, 675},
      {"mfj, both spouses qualify", {J, elderly(0, 0, true), 20'000}, 7'500, 0, 7'500, 1'125},
      {"mfj, one spouse qualifies", {J, elderly(0, 0, false), 22'000}, 5'000, 1'000, 4'000, 600},
      {"married filing separately", {FilingStatus::Mfs, elderly(), 12'000}, 3'750, 1'000, 2'750, 412.5},
      {"pensions larger than the initial amount", {S, elderly(1'000, 6'000), 5'000}, 5'000, 0, 0, 0},
      {"AGI reduction larger than what is left", {S, elderly(), 40'000}, 5'000, 11'250, 0, 0},
  };
  for (const Case& c : cases) {
    const ElderlyCreditResult r = computeScheduleR(c.input);
    EXPECT_TRUE(r.output.qualifies) << c.name;
    EXPECT_DOUBLE_EQ(r.output.initialAmount, c.initial) << c.name;
    EXPECT_DOUBLE_EQ(r.output.agiExcessReduction, c.agiReduction) << c.name;
    EXPECT_DOUBLE_EQ(r.output.creditBase, c.base) << c.name;
    EXPECT_DOUBLE_EQ(r.output.credit, c.credit) << c.name;
    ASSERT_EQ(r.lineItems.size(), 5u) << c.name;
    EXPECT_DOUBLE_EQ(r.lineItems[4].value, c.credit) << c.name;
  }
}

TEST(ScheduleR, LinesAndTheCaseOfNobodyQualifying) {
  const ElderlyCreditResult r = computeScheduleR({FilingStatus::Single, elderly(2'000, 500), 19'500});
  const char* expected[][2] = {
      {"R-10", "Schedule R: initial amount (line 10)"},
      {"R-13", "Schedule R: SS and pension reduction"},
      {"R-17", "Schedule R: AGI excess reduction (50% over threshold)"},
      {"R-20", "Schedule R: credit base (line 20)"},
      {"R-22", "Schedule R: credit for elderly/disabled (15% of line 20)"},
  };
  ASSERT_EQ(r.lineItems.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i][0]);
    EXPECT_EQ(r.lineItems[i].description, expected[i][1]);
  }
  EXPECT_DOUBLE_EQ(r.lineItems[1].value, 2'500);
  EXPECT_DOUBLE_EQ(r.output.credit, 225);

  const ElderlyCreditResult none = computeScheduleR({FilingStatus::Single, ScheduleRInput{}, 10'000});
  EXPECT_FALSE(none.output.qualifies);
  EXPECT_DOUBLE_EQ(none.output.credit, 0);
  ASSERT_EQ(none.lineItems.size(), 1u);
  EXPECT_EQ(none.lineItems[0].line, "R-22");
  EXPECT_EQ(none.lineItems[0].description, "Schedule R: credit for elderly/disabled");
  EXPECT_DOUBLE_EQ(none.lineItems[0].value, 0);
}

}  // namespace
}  // namespace ombrel
