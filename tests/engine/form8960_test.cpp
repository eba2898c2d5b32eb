#include "engine/calculators/form8960.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

struct Case {
  const char* name;
  NetInvestmentIncomeTaxInput input;
  double netInvestmentIncome;
  double threshold;
  double taxable;
  double tax;
};

TEST(NetInvestmentIncomeTax, ThresholdsAndNetIncome) {
  const auto S = FilingStatus::Single;
  const Case cases[] = {
      // The excess of 50,000 over the mfj threshold is smaller than the 80,000 of investment income.
      {"mfj, excess AGI smaller than investment income",
       {300'000, 30'000, 50'000, 0, 0, 0, 0, FilingStatus::Mfj},
       80'000,
       250'000,
       50'000,
       1'900},
      {"single at the threshold", {200'000, 10'000, 0, 0, 0, 0, 0, S}, 10'000, 200'000, 0, 0},
      {"single, investment income smaller than the excess", {210'000, 0, 0, 5'000, 0, 0, 0, S}, 5'000, 200'000, 5'000, 190},
      {"a rental loss lowers investment income", {300'000, 10'000, 0, 0, -4'000, 0, 0, S}, 6'000, 200'000, 6'000, 228},
      {"expenses are subtracted", {300'000, 10'000, 0, 0, 0, 2'000, 3'000, S}, 9'000, 200'000, 9'000, 342},
      {"negative net investment income owes nothing", {300'000, 1'000, 0, 0, -5'000, 0, 0, S}, -4'000, 200'000, 0, 0},
      {"head of household uses the single threshold",
       {220'000, 0, 50'000, 0, 0, 0, 0, FilingStatus::Hoh},
       50'000,
       200'000,
       20'000,
       760},
      {"married filing separately", {135'000, 50'000, 0, 0, 0, 0, 0, FilingStatus::Mfs}, 50'000, 125'000, 10'000, 380},
  };
  for (const Case& c : cases) {
    const NetInvestmentIncomeTaxOutput out = computeNetInvestmentIncomeTax(c.input, rules(2025));
    EXPECT_DOUBLE_EQ(out.netInvestmentIncome, c.netInvestmentIncome) << c.name;
    EXPECT_DOUBLE_EQ(out.threshold, c.threshold) << c.name;
    EXPECT_DOUBLE_EQ(out.excessAGI, std::max(0.0, c.input.modifiedAGI - c.threshold)) << c.name;
    EXPECT_DOUBLE_EQ(out.taxableAmount, c.taxable) << c.name;
    EXPECT_DOUBLE_EQ(out.niitTax, c.tax) << c.name;
  }
}

}  // namespace
}  // namespace ombrel
