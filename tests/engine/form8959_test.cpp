#include "engine/calculators/form8959.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

TEST(AdditionalMedicareTax, ThresholdsByStatus) {
  const struct {
    const char* name;
    AdditionalMedicareTaxInput input;
    double excess;
    double tax;
  } cases[] = {
      {"single wages 250,000", {250'000, 0, FilingStatus::Single}, 50'000, 450},
      {"single at the threshold", {200'000, 0, FilingStatus::Single}, 0, 0},
      {"mfj wages and self-employment income together", {200'000, 100'000, FilingStatus::Mfj}, 50'000, 450},
      {"married filing separately", {130'000, 0, FilingStatus::Mfs}, 5'000, 45},
      {"head of household uses the single threshold", {210'000, 0, FilingStatus::Hoh}, 10'000, 90},
      // Wages and self-employment income are taxed in separate parts of the form; a loss does
      // not shelter wages.
      {"a self-employment loss does not reduce wages", {250'000, -30'000, FilingStatus::Single}, 50'000, 450},
      {"rounded to cents", {200'111.11, 0, FilingStatus::Single}, 111.11, 1.0},
  };
  for (const auto& c : cases) {
    const AdditionalMedicareTaxResult r = computeAdditionalMedicareTax(c.input, rules(2025));
    EXPECT_NEAR(r.output.excessIncome, c.excess, 1e-9) << c.name;
    EXPECT_DOUBLE_EQ(r.output.additionalMedicareTax, c.tax) << c.name;
  }
}

TEST(AdditionalMedicareTax, Lines) {
  const AdditionalMedicareTaxResult r = computeAdditionalMedicareTax({180'000, 40'000, FilingStatus::Single}, rules(2025));
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"8959-1", "Form 8959: total wages and tips", 180'000},
      {"8959-8", "Form 8959: self-employment income", 40'000},
      {"8959-10", "Form 8959: total wages and SE income", 220'000},
      {"8959-11", "Form 8959: filing threshold for additional Medicare tax", 200'000},
      {"8959-12", "Form 8959: excess over threshold", 20'000},
      {"8959-18", "Form 8959: additional Medicare tax (0.9%)", 180},
  };
  EXPECT_EQ(toCompactText(toJson(r.output)), R"({"additionalMedicareTax":180.0})");
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line);
    EXPECT_EQ(r.lineItems[i].description, expected[i].description);
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << expected[i].line;
  }
}

}  // namespace
}  // namespace ombrel
