#include "engine/calculators/form8582.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

PassiveActivity rental(const char* name, double income, double loss, double prior = 0) {
  PassiveActivity a;
  a.name = name;
  a.currentYearIncome = income;
  a.currentYearLoss = loss;
  a.priorYearUnallowedLoss = prior;
  return a;
}

TEST(Form8582, SpecialAllowance) {
  const struct {
    const char* name;
    std::vector<PassiveActivity> activities;
    double modifiedAgi;
    FilingStatus status;
    double allowed;
    double disallowed;
  } cases[] = {
      {"full allowance up to 100,000", {rental("A", 0, 30'000)}, 100'000, FilingStatus::Single, 25'000, 5'000},
      {"a loss below the allowance is allowed in full", {rental("A", 0, 20'000)}, 90'000, FilingStatus::Mfj, 20'000, 0},
      // 25,000 − 50 % × 20,000.
      {"half phased out at 120,000", {rental("A", 0, 30'000)}, 120'000, FilingStatus::Single, 15'000, 15'000},
      {"just before the end of the phase-out", {rental("A", 0, 30'000)}, 149'998, FilingStatus::Single, 1, 29'999},
      {"nothing from 150,000", {rental("A", 0, 30'000)}, 150'000, FilingStatus::Single, 0, 30'000},
      {"nothing when married filing separately", {rental("A", 0, 30'000)}, 60'000, FilingStatus::Mfs, 0, 30'000},
      // Passive income absorbs 10,000 of the loss whatever the AGI; the other 20,000 waits.
      {"passive income offsets losses",
       {rental("A", 10'000, 0), rental("B", 0, 30'000)},
       200'000,
       FilingStatus::Single,
       0,
       20'000},
      {"passive income larger than the losses",
       {rental("A", 10'000, 0), rental("B", 0, 4'000)},
       200'000,
       FilingStatus::Single,
       0,
       0},
      {"last year's unallowed loss joins the pool",
       {rental("A", 0, 10'000, 8'000)},
       130'000,
       FilingStatus::Single,
       10'000,
       8'000},
      {"nothing at all", {}, 50'000, FilingStatus::Single, 0, 0},
  };
  for (const auto& c : cases) {
    const Form8582Result r = computeForm8582(c.activities, c.modifiedAgi, c.status);
    EXPECT_DOUBLE_EQ(r.output.totalAllowedLoss, c.allowed) << c.name;
    EXPECT_DOUBLE_EQ(r.output.totalDisallowedLoss, c.disallowed) << c.name;
  }
}

TEST(Form8582, SharesPerActivity) {
  // Allowance 10,000 at 130,000 of the 40,000 net loss, shared 3 : 1 by loss pool.
  const Form8582Result r =
      computeForm8582({rental("A", 0, 20'000, 10'000), rental("B", 0, 10'000), rental("C", 0, 0)}, 130'000, FilingStatus::Mfj);
  const struct {
    const char* name;
    double pool;
    double allowed;
    double disallowed;
  } expected[] = {{"A", 30'000, 7'500, 22'500}, {"B", 10'000, 2'500, 7'500}, {"C", 0, 0, 0}};
  ASSERT_EQ(r.output.activityResults.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const PassiveActivityResult& a = r.output.activityResults[i];
    EXPECT_EQ(a.name, expected[i].name);
    EXPECT_DOUBLE_EQ(a.totalLossPool, expected[i].pool) << a.name;
    EXPECT_DOUBLE_EQ(a.allowedLoss, expected[i].allowed) << a.name;
    EXPECT_DOUBLE_EQ(a.disallowedLoss, expected[i].disallowed) << a.name;
  }

  // Shares are rounded to cents.
  const Form8582Result thirds =
      computeForm8582({rental("A", 0, 10'000), rental("B", 0, 10'000), rental("C", 0, 10'000)}, 140'000, FilingStatus::Single);
  EXPECT_DOUBLE_EQ(thirds.output.activityResults[0].allowedLoss, 1'666.67);
  EXPECT_DOUBLE_EQ(thirds.output.activityResults[0].disallowedLoss, 8'333.33);
}

TEST(Form8582, DispositionFreesTheWholeLoss) {
  PassiveActivity sold = rental("Sold duplex", 2'000, 8'000, 2'000);
  sold.isDisposed = true;
  const Form8582Result r = computeForm8582({sold, rental("Kept", 0, 30'000)}, 200'000, FilingStatus::Single);
  const PassiveActivityResult& s = r.output.activityResults[0];
  EXPECT_DOUBLE_EQ(s.totalLossPool, 10'000);
  EXPECT_DOUBLE_EQ(s.allowedLoss, 10'000);
  EXPECT_DOUBLE_EQ(s.disallowedLoss, 0);
  EXPECT_DOUBLE_EQ(s.netIncome, 2'000);
  // The disposed activity's income is not passive income of the activities still held.
  EXPECT_DOUBLE_EQ(r.output.netPassiveIncome, 0);
  EXPECT_DOUBLE_EQ(r.output.totalAllowedLoss, 10'000);
  EXPECT_DOUBLE_EQ(r.output.totalDisallowedLoss, 30'000);
}

TEST(Form8582, Lines) {
  const Form8582Result r = computeForm8582({rental("A", 5'000, 0), rental("B", 0, 30'000)}, 120'000, FilingStatus::Single);
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"8582-1a", "Form 8582: total net passive income from rental activities", 5'000},
      {"8582-1b", "Form 8582: total passive loss from all activities", 30'000},
      {"8582-10", "Form 8582: allowed passive activity loss", 15'000},
      {"8582-carryforward", "Form 8582: disallowed loss carried forward", 10'000},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line) << i;
    EXPECT_EQ(r.lineItems[i].description, expected[i].description) << i;
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << i;
  }
  EXPECT_DOUBLE_EQ(r.output.netPassiveIncome, 5'000);
}

}  // namespace
}  // namespace ombrel
