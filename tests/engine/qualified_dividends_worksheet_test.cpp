#include "engine/calculators/qualified_dividends_worksheet.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

struct Case {
  const char* name;
  QualifiedDividendsWorksheetInput input;
  double ordinaryTax;
  double preferentialTax;
  double total;
};

TEST(QualifiedDividendsWorksheet, BandsOfEachStatus) {
  const auto S = FilingStatus::Single;
  const Case cases[] = {
      // Ordinary 40,000 from the Tax Table (row midpoint 40,025: 1,192.50 + 12 % of 28,100 =
      // 4,564.50 → 4,565); 8,350 of the dividends fill the 0 % band up to 48,350, 11,650 at 15 %.
      {"single, 20,000 of 60,000 is qualified dividends", {60'000, 20'000, 0, S}, 4'565, 1'747.50, 6'312.50},
      // Ordinary 400,000 is past the 0 % band; 133,400 fits under 533,400 at 15 %, 166,600 at 20 %.
      {"single, long-term gain reaching the 20 % band", {700'000, 0, 300'000, S}, 109'547.25, 53'330, 162'877.25},
      {"preferential income larger than taxable income", {30'000, 50'000, 0, S}, 0, 0, 0},
      // Head of household: ordinary 60,000, 0 % band up to 64,750 holds 4,750; 15,250 at 15 %.
      // (ordinary tax from the Tax Table row 60,000-60,050)
      {"head of household has its own bands", {80'000, 20'000, 0, FilingStatus::Hoh}, 6'863, 2'287.50, 9'150.50},
      // mfj: ordinary 50,000, Tax Table row midpoint 50,025 (2,385 + 12 % of 26,175 = 5,526);
      // 0 % band to 96,700 holds all 40,000.
      {"mfj with everything in the 0 % band", {90'000, 10'000, 30'000, FilingStatus::Mfj}, 5'526, 0, 5'526},
      {"no taxable income", {0, 5'000, 0, S}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const QualifiedDividendsWorksheetOutput out = computeQualifiedDividendsWorksheet(c.input, rules(2025));
    EXPECT_DOUBLE_EQ(out.taxOnOrdinaryIncome, c.ordinaryTax) << c.name;
    EXPECT_NEAR(out.taxOnQualifiedIncome, c.preferentialTax, 1e-6) << c.name;
    EXPECT_DOUBLE_EQ(out.totalTax, c.total) << c.name;
  }
}

TEST(QualifiedDividendsWorksheet, EffectiveRateToFourDecimals) {
  EXPECT_NEAR(computeQualifiedDividendsWorksheet({60'000, 20'000, 0, FilingStatus::Single}, rules(2025)).effectiveRate, 0.1052,
              1e-4);
  EXPECT_DOUBLE_EQ(computeQualifiedDividendsWorksheet({0, 0, 0, FilingStatus::Single}, rules(2025)).effectiveRate, 0);
}

}  // namespace
}  // namespace ombrel
