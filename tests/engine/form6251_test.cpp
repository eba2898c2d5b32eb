#include "engine/calculators/form6251.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

struct Case {
  const char* name;
  int year;
  AlternativeMinimumTaxInput input;
  double exemption;
  double tentative;
  double amt;
};

TEST(AlternativeMinimumTax, ExemptionPhaseOutRatesAndPreferences) {
  const auto S = FilingStatus::Single;
  const Case cases[] = {
      {"tentative tax below the regular tax: no AMT", 2025, {100'000, 17'000, 10'000, S, 0, 0, 0}, 88'100, 5'694, 0},
      // AMTI 200,000 + 40,000 SALT + 50,000 adjustments; base 201,900 at 26 %.
      {"SALT and adjustments added back", 2025, {200'000, 40'000, 40'000, S, 50'000, 0, 0}, 88'100, 52'494, 12'494},
      // Base 311,900: 26 % of 239,100 + 28 % of 72,800.
      {"base above the 28 % threshold", 2025, {400'000, 80'000, 0, S, 0, 0, 0}, 88'100, 82'550, 2'550},
      // Married filing separately reaches 28 % at 119,550: 26 % of it + 28 % of 11,950.
      {"married filing separately, half the rate threshold",
       2025,
       {200'000, 0, 0, FilingStatus::Mfs, 0, 0, 0},
       68'500,
       34'429,
       34'429},
      {"mfj exemption", 2025, {200'000, 0, 0, FilingStatus::Mfj, 0, 0, 0}, 137'000, 16'380, 16'380},
      {"head of household uses the single exemption", 2025, {200'000, 0, 0, FilingStatus::Hoh, 0, 0, 0}, 88'100, 29'094, 29'094},
      // 88,100 - 25 % x (700,000 - 626,350).
      {"exemption partly phased out", 2025, {700'000, 0, 0, S, 0, 0, 0}, 69'687.5, 171'705.5, 171'705.5},
      {"exemption fully phased out", 2025, {1'000'000, 0, 0, S, 0, 0, 0}, 0, 275'218, 275'218},
      // 2026: 90,100 - 50 % x (600,000 - 500,000).
      {"2026 exemption phases out at 50 % from 500,000", 2026, {600'000, 0, 0, S, 0, 0, 0}, 40'100, 151'882, 151'882},
      // Base 211,900 of which 100,000 preferential at 15 %: 26 % of 111,900 + 15,000.
      {"qualified dividends and gains at 15 %", 2025, {300'000, 0, 0, S, 0, 60'000, 40'000}, 88'100, 44'094, 44'094},
      {"preferences larger than the base", 2025, {100'000, 0, 0, S, 0, 100'000, 0}, 88'100, 1'785, 1'785},
  };
  for (const Case& c : cases) {
    const AlternativeMinimumTaxOutput out = computeAlternativeMinimumTax(c.input, rules(c.year));
    EXPECT_DOUBLE_EQ(out.amtIncome, c.input.taxableIncome + c.input.saltDeduction + c.input.amtAdjustments) << c.name;
    EXPECT_DOUBLE_EQ(out.exemption, c.exemption) << c.name;
    EXPECT_DOUBLE_EQ(out.amtBase, std::max(0.0, out.amtIncome - c.exemption)) << c.name;
    EXPECT_DOUBLE_EQ(out.tentativeMinimumTax, c.tentative) << c.name;
    EXPECT_DOUBLE_EQ(out.amt, c.amt) << c.name;
  }
}

}  // namespace
}  // namespace ombrel
