#include "engine/calculators/form8962.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

// Tax year 2025 uses the 2024 HHS guidelines, 2026 the 2025 ones, 2024 the 2023 ones; Alaska
// and Hawaii have their own (Rev. Procs. 2023-29, 2024-35, 2025-25).
TEST(PremiumTaxCredit, PovertyLinesByYearAndState) {
  const struct {
    int year;
    const char* state;
    double size;
    double line;
  } cases[] = {
      {2025, "", 0, 15'060},  // a size of 0 counts as 1
      {2025, "SC", 1, 15'060}, {2025, "", 4, 31'200},   {2025, "", 10, 63'480}, {2025, "AK", 1, 18'810},
      {2025, "AK", 3, 32'270}, {2025, "HI", 2, 23'500}, {2026, "", 1, 15'650},  {2026, "", 8, 54'150},
      {2026, "AK", 1, 19'550}, {2026, "HI", 1, 17'990}, {2024, "", 1, 14'580},  {2024, "", 2, 19'720},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(povertyLine(c.size, c.state, rules(c.year)), c.line) << c.year << " " << c.state << " " << c.size;
  }
}

TEST(PremiumTaxCredit, ApplicablePercentageTablesByYear) {
  const struct {
    int year;
    double percent;
    std::optional<double> rate;
  } cases[] = {
      // 2025: the enhanced table, 8.5 % above 400 %.
      {2025, 100, 0},
      {2025, 150, 0},
      {2025, 175, 0.01},
      {2025, 200, 0.02},
      {2025, 225, 0.03},
      {2025, 250, 0.04},
      {2025, 300, 0.06},
      {2025, 350, 0.0725},
      {2025, 400, 0.085},
      {2025, 500, 0.085},
      // 2026 (Rev. Proc. 2025-25): 2.10 % below 133 %, a step to 3.14 % at 133 %, 9.96 % from
      // 300 % through 400 %, no credit above 400 %.
      {2026, 132.99, 0.021},
      {2026, 133, 0.0314},
      {2026, 141.5, 0.03665},
      {2026, 150, 0.0419},
      {2026, 200, 0.066},
      {2026, 250, 0.0844},
      {2026, 300, 0.0996},
      {2026, 400, 0.0996},
      {2026, 400.01, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto rate = applicablePercentage(c.percent, rules(c.year));
    ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.year << " " << c.percent;
    if (rate) {
      EXPECT_NEAR(*rate, *c.rate, 1e-12) << c.year << " " << c.percent;
    }
  }
}

struct Case {
  const char* name;
  int year;
  PremiumTaxCreditInput input;
  double contribution;
  double credit;
  double net;
  double cap;
};

TEST(PremiumTaxCredit, CreditAndReconciliation) {
  const auto S = FilingStatus::Single;
  const double inf = INFINITY;
  // 2025: a household of two at 40,880 is exactly 200 % of 20,440: 2 % expected, 817.60. The
  // repayment limits are 375 / 975 / 1,625 single and 750 / 1,950 / 3,250 otherwise below
  // 200 / 300 / 400 % (Rev. Proc. 2024-35).
  const Case cases[] = {
      {"no advance: the whole credit is refunded",
       2025,
       {40'880, 2, 7'200, 6'000, 0, S, 12, ""},
       817.60,
       5'182.40,
       5'182.40,
       975},
      {"repayment within the limit", 2025, {40'880, 2, 7'200, 6'000, 6'000, S, 12, ""}, 817.60, 5'182.40, -817.60, 975},
      {"repayment limited to the single limit at 200 %",
       2025,
       {40'880, 2, 7'200, 6'000, 8'000, S, 12, ""},
       817.60,
       5'182.40,
       -975,
       975},
      {"mfj takes the other column",
       2025,
       {40'880, 2, 7'200, 6'000, 8'000, FilingStatus::Mfj, 12, ""},
       817.60,
       5'182.40,
       -1'950,
       1'950},
      {"head of household takes the other column too",
       2025,
       {40'880, 2, 7'200, 6'000, 8'000, FilingStatus::Hoh, 12, ""},
       817.60,
       5'182.40,
       -1'950,
       1'950},
      {"premium below the benchmark limits the credit", 2025, {40'880, 2, 3'000, 6'000, 0, S, 12, ""}, 817.60, 3'000, 3'000, 975},
      // Six months: benchmark and premium are already six-month totals, the contribution is halved.
      {"partial year prorates only the contribution",
       2025,
       {40'880, 2, 3'600, 3'000, 0, S, 6, ""},
       817.60,
       2'591.20,
       2'591.20,
       975},
      {"at 150 % nothing is expected", 2025, {22'590, 1, 6'000, 5'000, 0, S, 12, ""}, 0, 5'000, 5'000, 375},
      // 400 % of 15,060 = 60,240: 8.5 %, and from 400 % there is no limit.
      {"at 400 % the repayment is unlimited",
       2025,
       {60'240, 1, 8'000, 6'000, 3'000, S, 12, ""},
       5'120.40,
       879.60,
       -2'120.40,
       inf},
      {"above 400 % still 8.5 % in 2025", 2025, {70'000, 1, 8'000, 6'000, 0, S, 12, ""}, 5'950, 50, 50, inf},
      {"no benchmark: the whole advance comes back", 2025, {40'880, 2, 7'200, 0, 1'200, S, 12, ""}, 0, 0, -1'200, 0},
      {"no months covered", 2025, {40'880, 2, 7'200, 6'000, 1'200, S, 0, ""}, 0, 0, -1'200, 0},
      {"below the poverty line without an advance: no credit", 2025, {10'000, 1, 6'000, 6'000, 0, S, 12, ""}, 0, 0, 0, 0},
      // The marketplace paid advance credit, so the household stays an applicable taxpayer.
      {"below the poverty line with an advance keeps the credit",
       2025,
       {10'000, 1, 6'000, 6'000, 5'000, S, 12, ""},
       0,
       6'000,
       1'000,
       375},
      {"below the poverty line the repayment is limited", 2025, {10'000, 1, 6'000, 6'000, 7'000, S, 12, ""}, 0, 6'000, -375, 375},
      // Alaska's guideline for two is 18,810 + 6,730 = 25,540: 40,880 is 160.06 % of it,
      // 0.02 × 10.06 / 50 = 0.4025 %, 164.54.
      {"Alaska's guideline", 2025, {40'880, 2, 7'200, 6'000, 0, S, 12, "AK"}, 164.54, 5'835.46, 5'835.46, 375},
      // 2026: 2.10 % below 133 % of 15,650; no repayment limit at all (P.L. 119-21 §71305).
      {"2026 below 133 %", 2026, {20'000, 1, 6'000, 5'000, 0, S, 12, ""}, 420, 4'580, 4'580, inf},
      {"2026 repays the whole excess", 2026, {20'000, 1, 6'000, 5'000, 6'000, S, 12, ""}, 420, 4'580, -1'420, inf},
      // 62,600 is 400 % of 15,650: 9.96 %; one dollar more and there is no credit.
      {"2026 at 400 %", 2026, {62'600, 1, 8'000, 7'000, 0, S, 12, ""}, 6'234.96, 765.04, 765.04, inf},
      {"2026 above 400 %: no credit, the advance comes back", 2026, {62'601, 1, 8'000, 7'000, 2'000, S, 12, ""}, 0, 0, -2'000, 0},
      // 2024: the 2023 guideline 14,580 and limits 350 / 900 / 1,500.
      {"2024 limits", 2024, {29'160, 1, 6'000, 6'000, 8'000, S, 12, ""}, 583.20, 5'416.80, -900, 900},
  };
  for (const Case& c : cases) {
    const PremiumTaxCreditOutput out = computePremiumTaxCredit(c.input, rules(c.year));
    EXPECT_DOUBLE_EQ(out.expectedContribution, c.contribution) << c.name;
    EXPECT_DOUBLE_EQ(out.annualPTC, c.credit) << c.name;
    EXPECT_DOUBLE_EQ(out.netPTC, c.net) << c.name;
    EXPECT_EQ(out.isRepayment, c.net < 0) << c.name;
    EXPECT_EQ(out.repaymentCap, c.cap) << c.name;
    EXPECT_DOUBLE_EQ(out.advancePTCReceived, c.input.annualAdvancePTC) << c.name;
  }
}

TEST(PremiumTaxCredit, ContributionRoundsToCents) {
  // 30,000 / 15,060 = 199.20 % of the poverty line: 0.02 × 49.20 / 50 = 1.968 %, 590.44.
  const PremiumTaxCreditOutput out =
      computePremiumTaxCredit({30'000, 1, 6'000, 6'000, 0, FilingStatus::Single, 12, ""}, rules(2025));
  EXPECT_DOUBLE_EQ(out.expectedContribution, 590.44);
  EXPECT_DOUBLE_EQ(out.annualPTC, 5'409.56);
}

}  // namespace
}  // namespace ombrel
