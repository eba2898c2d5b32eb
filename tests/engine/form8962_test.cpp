#include "engine/calculators/form8962.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ombrel {
namespace {

TEST(PremiumTaxCredit, PovertyLinesAndApplicablePercentage) {
  EXPECT_DOUBLE_EQ(povertyLine(0), 15'650);  // a size of 0 counts as 1
  EXPECT_DOUBLE_EQ(povertyLine(1), 15'650);
  EXPECT_DOUBLE_EQ(povertyLine(4), 32'150);
  EXPECT_DOUBLE_EQ(povertyLine(8), 54'150);
  EXPECT_DOUBLE_EQ(povertyLine(10), 65'150);

  const struct {
    double percent;
    double rate;
  } cases[] = {{100, 0},    {150, 0},    {175, 0.01},   {200, 0.02},  {225, 0.03},
               {250, 0.04}, {300, 0.06}, {350, 0.0725}, {400, 0.085}, {500, 0.085}};
  for (const auto& c : cases) EXPECT_NEAR(applicablePercentage(c.percent), c.rate, 1e-12) << c.percent;
}

struct Case {
  const char* name;
  PremiumTaxCreditInput input;
  double contribution;
  double credit;
  double net;
  double cap;
};

TEST(PremiumTaxCredit, CreditAndReconciliation) {
  const auto S = FilingStatus::Single;
  const double inf = INFINITY;
  // Household of two at 42,300 is exactly 200 % of 21,150: 2 % expected contribution, 846.
  const Case cases[] = {
      {"no advance: the whole credit is refunded", {42'300, 2, 7'200, 6'000, 0, S, 12}, 846, 5'154, 5'154, 900},
      {"repayment within the cap", {42'300, 2, 7'200, 6'000, 6'000, S, 12}, 846, 5'154, -846, 900},
      {"repayment limited to the single cap at 200 %", {42'300, 2, 7'200, 6'000, 7'000, S, 12}, 846, 5'154, -900, 900},
      {"mfj takes the larger cap", {42'300, 2, 7'200, 6'000, 7'000, FilingStatus::Mfj, 12}, 846, 5'154, -1'800, 1'800},
      {"head of household takes the larger cap too",
       {42'300, 2, 7'200, 6'000, 7'000, FilingStatus::Hoh, 12},
       846,
       5'154,
       -1'800,
       1'800},
      {"premium below the benchmark limits the credit", {42'300, 2, 3'000, 6'000, 0, S, 12}, 846, 3'000, 3'000, 900},
      // Six months: benchmark and premium are already six-month totals, the contribution is halved.
      {"partial year prorates only the contribution", {42'300, 2, 3'600, 3'000, 0, S, 6}, 846, 2'577, 2'577, 900},
      {"at 150 % nothing is expected", {23'475, 1, 6'000, 5'000, 0, S, 12}, 0, 5'000, 5'000, 350},
      // 400 % of 15,650 = 62,600: 8.5 %, and from 400 % there is no cap.
      {"at 400 % the repayment is unlimited", {62'600, 1, 8'000, 6'000, 3'000, S, 12}, 5'321, 679, -2'321, inf},
      {"above 400 % still 8.5 %", {70'000, 1, 8'000, 6'000, 0, S, 12}, 5'950, 50, 50, inf},
      {"no benchmark: the whole advance comes back", {42'300, 2, 7'200, 0, 1'200, S, 12}, 0, 0, -1'200, 0},
      {"no months covered", {42'300, 2, 7'200, 6'000, 1'200, S, 0}, 0, 0, -1'200, 0},
      {"below the poverty line without an advance: no credit", {10'000, 1, 6'000, 6'000, 0, S, 12}, 0, 0, 0, 0},
      // The marketplace paid advance credit, so the household stays an applicable taxpayer.
      {"below the poverty line with an advance keeps the credit", {10'000, 1, 6'000, 6'000, 5'000, S, 12}, 0, 6'000, 1'000, 350},
      {"below the poverty line the repayment is capped", {10'000, 1, 6'000, 6'000, 7'000, S, 12}, 0, 6'000, -350, 350},
  };
  for (const Case& c : cases) {
    const PremiumTaxCreditOutput out = computePremiumTaxCredit(c.input);
    EXPECT_DOUBLE_EQ(out.expectedContribution, c.contribution) << c.name;
    EXPECT_DOUBLE_EQ(out.annualPTC, c.credit) << c.name;
    EXPECT_DOUBLE_EQ(out.netPTC, c.net) << c.name;
    EXPECT_EQ(out.isRepayment, c.net < 0) << c.name;
    EXPECT_EQ(out.repaymentCap, c.cap) << c.name;
    EXPECT_DOUBLE_EQ(out.advancePTCReceived, c.input.annualAdvancePTC) << c.name;
  }
}

TEST(PremiumTaxCredit, ContributionRoundsToCents) {
  // 30,000 / 15,650 = 191.69 % of the poverty line: 0.02 x 41.69 / 50 = 1.6677 %, 500.32.
  const PremiumTaxCreditOutput out = computePremiumTaxCredit({30'000, 1, 6'000, 6'000, 0, FilingStatus::Single, 12});
  EXPECT_DOUBLE_EQ(out.expectedContribution, 500.32);
  EXPECT_DOUBLE_EQ(out.annualPTC, 5'499.68);
}

}  // namespace
}  // namespace ombrel
