/*
 * Checks computeScheduleD, which nets sales, prior-year carryovers and capital gain distributions
 * by term and then combines the two sides. A combined loss is deductible up to 3,000, and the rest
 * is carried forward under the term it came from. Three tests cover the limit and carryovers, the
 * gross figures with their form lines, and the distributions. Inputs come from builders that turn
 * a wanted gain into proceeds and cost basis.
 */
#include "engine/calculators/schedule_d.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

// Chooses amounts so that proceeds less cost basis equals the wanted gain and neither is negative.
// A gain of 1,000 becomes 11,000 - 10,000, a loss of 5,000 becomes 10,000 - 15,000.
CapitalGainTransaction sale(const char* description, double gain, bool shortTerm) {
  CapitalGainTransaction t;
  t.description = description;
  t.dateSold = "2025-06-01";
  t.proceeds = gain >= 0 ? 10'000 + gain : 10'000;
  t.costBasis = gain >= 0 ? 10'000 : 10'000 - gain;
  // The term comes from this flag; no purchase date is set from which it could be worked out.
  t.isShortTerm = shortTerm;
  return t;
}

CapitalGainTransaction shortTerm(double gain) {
  return sale("short", gain, true);
}
CapitalGainTransaction longTerm(double gain) {
  return sale("long", gain, false);
}

TEST(ScheduleD, LossLimitAndCarryovers) {
  // The three optional columns are the prior carryovers: short-term, long-term and undivided. With
  // 1,000 short and 6,000 long, the 3,000 deduction takes the 1,000 first and then 2,000 of the
  // long side, leaving 4,000 long-term. In the row with 2,000 long-term and 9,000 undivided, only
  // the 2,000 counts.
  const struct {
    const char* name;
    std::vector<CapitalGainTransaction> sales;
    std::optional<double> priorShort;
    std::optional<double> priorLong;
    std::optional<double> prior;
    double net;
    double deductible;
    double shortCarryover;
    double longCarryover;
  } cases[] = {
      {"short-term loss against a long-term gain", {shortTerm(-5'000), longTerm(1'000)}, {}, {}, {}, -4'000, 3'000, 1'000, 0},
      {"long-term loss against a short-term gain", {shortTerm(2'000), longTerm(-10'000)}, {}, {}, {}, -8'000, 3'000, 0, 5'000},
      {"last year's carryover counts as a short-term loss", {shortTerm(500)}, {}, {}, 4'000, -3'500, 3'000, 500, 0},
      // The deduction uses the 2,000 short-term loss first, then 1,000 of the long-term loss.
      {"losses on both sides", {shortTerm(-2'000), longTerm(-5'000)}, {}, {}, {}, -7'000, 3'000, 0, 4'000},
      {"a loss within the limit", {longTerm(-2'500)}, {}, {}, {}, -2'500, 2'500, 0, 0},
      {"exactly the limit", {shortTerm(-3'000)}, {}, {}, {}, -3'000, 3'000, 0, 0},
      {"a net gain", {shortTerm(-1'000), longTerm(4'000)}, {}, {}, {}, 3'000, 0, 0, 0},
      {"carryovers by term", {}, 1'000, 6'000, {}, -7'000, 3'000, 0, 4'000},
      {"the undivided carryover is ignored beside a long-term one", {}, {}, 2'000, 9'000, -2'000, 2'000, 0, 0},
      {"a carryover entered as a negative number is still a loss", {}, -4'000, {}, {}, -4'000, 3'000, 1'000, 0},
      {"nothing at all", {}, {}, {}, {}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const ScheduleDResult r = computeScheduleD(c.sales, c.priorShort, c.priorLong, c.prior);
    EXPECT_DOUBLE_EQ(r.output.netCapitalGainOrLoss, c.net) << c.name;
    EXPECT_DOUBLE_EQ(r.output.deductibleLoss, c.deductible) << c.name;
    EXPECT_DOUBLE_EQ(r.output.stCarryoverToNextYear, c.shortCarryover) << c.name;
    EXPECT_DOUBLE_EQ(r.output.ltCarryoverToNextYear, c.longCarryover) << c.name;
    // The combined carryover has no column of its own because it must equal the sum of the two
    // terms.
    EXPECT_DOUBLE_EQ(r.output.carryoverToNextYear, c.shortCarryover + c.longCarryover) << c.name;
  }
}

TEST(ScheduleD, GainsLossesAndLines) {
  const ScheduleDResult r =
      computeScheduleD({sale("100 sh ACME", -6'000, true), sale("50 sh BETA", 1'500, true), sale("Fund XYZ", -4'000, false)},
                       std::nullopt, std::nullopt, 1'000);
  EXPECT_DOUBLE_EQ(r.output.shortTermGain, 1'500);
  // The loss of 6,000 and the undivided carryover of 1,000 add up to 7,000. Against the gain of
  // 1,500 that leaves -5,500.
  EXPECT_DOUBLE_EQ(r.output.shortTermLoss, 7'000);
  EXPECT_DOUBLE_EQ(r.output.netShortTerm, -5'500);
  EXPECT_DOUBLE_EQ(r.output.longTermGain, 0);
  EXPECT_DOUBLE_EQ(r.output.longTermLoss, 4'000);
  EXPECT_DOUBLE_EQ(r.output.netLongTerm, -4'000);
  // Sales are listed first, short-term before long-term, and the summary lines follow, so D-8
  // precedes D-7. D-21 shows the deduction as a negative amount although deductibleLoss is
  // positive. The carryover from last year has no line; it only shows in the net on D-7. The 3,000
  // comes off the short side: 5,500 - 3,000 = 2,500.
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"D-1", "Schedule D (short-term): 100 sh ACME", -6'000},
      {"D-1", "Schedule D (short-term): 50 sh BETA", 1'500},
      {"D-8", "Schedule D (long-term): Fund XYZ", -4'000},
      {"D-7", "Schedule D: net short-term capital gain (loss)", -5'500},
      {"D-15", "Schedule D: net long-term capital gain (loss)", -4'000},
      {"D-16", "Schedule D: net capital gain (loss)", -9'500},
      {"D-21", "Schedule D: deductible capital loss (limited to $3,000)", -3'000},
      {"D-carryover-ST", "Schedule D: short-term capital loss carryover to next year", 2'500},
      {"D-carryover-LT", "Schedule D: long-term capital loss carryover to next year", 4'000},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line) << i;
    EXPECT_EQ(r.lineItems[i].description, expected[i].description) << i;
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << i;
  }

  // A net gain shows no deductible loss and no carryover lines.
  const ScheduleDResult gain = computeScheduleD({longTerm(2'000)});
  // One sale line plus the three net lines D-7, D-15 and D-16.
  ASSERT_EQ(gain.lineItems.size(), 4u);
  EXPECT_EQ(gain.lineItems.back().line, "D-16");
}

// Capital gain distributions are Schedule D line 13: they net with the year's losses before
// the 3,000 limit and before the carryover is figured.
TEST(ScheduleD, CapitalGainDistributionsNetWithTheYearsGainsAndLosses) {
  // Distributions always land on the long-term side, even without any sale, as the row with 1,200
  // alone shows. The last row passes an explicit 0, which must leave the usual result: 4,000 lost,
  // 3,000 deducted, 1,000 carried.
  const struct {
    const char* name;
    std::vector<CapitalGainTransaction> sales;
    double distributions;
    double netLongTerm, net, deductible, stCarryover, ltCarryover;
  } cases[] = {
      // −10,000 short-term against +5,000 long-term: net −5,000, 3,000 deducted, 2,000 carried.
      {"a short-term loss absorbs the distributions", {shortTerm(-10'000)}, 5'000, 5'000, -5'000, 3'000, 2'000, 0},
      // +10,000 short-term, −8,000 + 5,000 long-term: the long-term side is a 3,000 loss.
      {"a long-term loss larger than the distributions", {shortTerm(10'000), longTerm(-8'000)}, 5'000, -3'000, 7'000, 0, 0, 0},
      {"distributions alone", {}, 1'200, 1'200, 1'200, 0, 0, 0},
      {"no distributions", {longTerm(-4'000)}, 0, -4'000, -4'000, 3'000, 0, 1'000},
  };
  for (const auto& c : cases) {
    // Distributions are the last parameter, so the three carryovers before it have to be passed as
    // empty.
    const ScheduleDResult r = computeScheduleD(c.sales, std::nullopt, std::nullopt, std::nullopt, c.distributions);
    EXPECT_DOUBLE_EQ(r.output.netLongTerm, c.netLongTerm) << c.name;
    EXPECT_DOUBLE_EQ(r.output.netCapitalGainOrLoss, c.net) << c.name;
    EXPECT_DOUBLE_EQ(r.output.deductibleLoss, c.deductible) << c.name;
    EXPECT_DOUBLE_EQ(r.output.stCarryoverToNextYear, c.stCarryover) << c.name;
    EXPECT_DOUBLE_EQ(r.output.ltCarryoverToNextYear, c.ltCarryover) << c.name;
  }
}

}  // namespace
}  // namespace ombrel
