#include "engine/calculators/form8863.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

EducationStudent aoc(double expenses, double yearsClaimed = 0) {
  return {"Sam", expenses, true, yearsClaimed};
}
EducationStudent llc(double expenses) {
  return {"Lee", expenses, false, 0};
}

struct Case {
  const char* name;
  std::vector<EducationStudent> students;
  double magi;
  FilingStatus status;
  double aoc;
  double refundable;
  double llc;
};

TEST(EducationCredits, AmericanOpportunityAndLifetimeLearning) {
  const auto S = FilingStatus::Single;
  const Case cases[] = {
      {"AOC on 3,000: 2,000 plus 25 % of 1,000, 40 % refundable", {aoc(3'000)}, 50'000, S, 2'250, 900, 0},
      {"AOC expenses capped at 4,000", {aoc(10'000)}, 50'000, S, 2'500, 1'000, 0},
      {"fourth AOC year already claimed falls to the LLC", {aoc(3'000, 4)}, 50'000, S, 0, 0, 600},
      {"three AOC years claimed still gets the AOC", {aoc(3'000, 3)}, 50'000, S, 2'250, 900, 0},
      {"LLC chosen", {llc(3'000)}, 50'000, S, 0, 0, 600},
      {"LLC capped at 2,000 per return", {llc(6'000), llc(5'000)}, 50'000, S, 0, 0, 2'000},
      {"AOC and LLC students together", {aoc(4'000), llc(5'000)}, 50'000, S, 2'500, 1'000, 1'000},
      {"single at 80,000 keeps everything", {aoc(3'000)}, 80'000, S, 2'250, 900, 0},
      {"single at 85,000 is halved", {aoc(3'000), llc(5'000)}, 85'000, S, 1'125, 450, 500},
      {"single at 90,000 gets nothing", {aoc(3'000)}, 90'000, S, 0, 0, 0},
      {"head of household uses the single range", {aoc(3'000)}, 85'000, FilingStatus::Hoh, 1'125, 450, 0},
      {"mfj at 170,000 is halved", {aoc(3'000)}, 170'000, FilingStatus::Mfj, 1'125, 450, 0},
      {"mfj at 160,000 keeps everything", {aoc(3'000)}, 160'000, FilingStatus::Mfj, 2'250, 900, 0},
      {"married filing separately gets nothing", {aoc(3'000), llc(5'000)}, 20'000, FilingStatus::Mfs, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const EducationCreditOutput out = computeEducationCredits({c.students, c.magi, c.status});
    EXPECT_DOUBLE_EQ(out.aocCredit, c.aoc) << c.name;
    EXPECT_DOUBLE_EQ(out.aocRefundable, c.refundable) << c.name;
    EXPECT_DOUBLE_EQ(out.aocNonRefundable, c.aoc - c.refundable) << c.name;
    EXPECT_DOUBLE_EQ(out.llcCredit, c.llc) << c.name;
    EXPECT_DOUBLE_EQ(out.totalCredit, c.aoc + c.llc) << c.name;
  }
}

TEST(EducationCredits, PhaseOutRoundsToCentsAndFormLines) {
  // 2,250 x (90,000 - 81,234.56) / 10,000 = 1,972.224 -> 1,972.22; 40 % is 788.888 -> 788.89.
  const EducationCreditOutput out = computeEducationCredits({{aoc(3'000)}, 81'234.56, FilingStatus::Single});
  EXPECT_DOUBLE_EQ(out.aocCredit, 1'972.22);
  EXPECT_DOUBLE_EQ(out.aocRefundable, 788.89);
  EXPECT_DOUBLE_EQ(out.aocNonRefundable, 1'183.33);
  ASSERT_EQ(out.lineItems.size(), 4u);
  EXPECT_EQ(out.lineItems[0].line, "1");
  EXPECT_EQ(out.lineItems[0].description, "American Opportunity Credit");
  EXPECT_EQ(out.lineItems[1].line, "8");
  EXPECT_EQ(out.lineItems[1].description, "Refundable AOC (40%)");
  EXPECT_EQ(out.lineItems[2].line, "19");
  EXPECT_EQ(out.lineItems[2].description, "Lifetime Learning Credit");
  EXPECT_EQ(out.lineItems[3].line, "25");
  EXPECT_EQ(out.lineItems[3].description, "Total education credits");
  EXPECT_DOUBLE_EQ(out.lineItems[3].value, 1'972.22);

  EXPECT_DOUBLE_EQ(computeEducationCredits({{}, 50'000, FilingStatus::Single}).totalCredit, 0);
}

}  // namespace
}  // namespace ombrel
