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

// Part V: line 22 = box 6 − 1.45 % of box 5, never below zero. An employer withholds the extra
// 0.9 % on wages above 200,000 whatever the filing status.
TEST(AdditionalMedicareTax, WithholdingBeyondTheRegularMedicareTax) {
  const struct {
    const char* name;
    double medicareWages;
    double box6;
    double withheld;
  } cases[] = {
      {"regular withholding only", 150'000, 2'175, 0},
      {"0.9 % on 50,000 above 200,000", 250'000, 4'075, 450},
      {"box 6 short of the regular tax", 100'000, 1'000, 0},
      {"nothing recorded", 0, 0, 0},
  };
  for (const auto& c : cases) {
    AdditionalMedicareTaxInput in;
    in.wages = c.medicareWages;
    in.filingStatus = FilingStatus::Mfj;
    in.medicareTaxWithheld = c.box6;
    const AdditionalMedicareTaxResult r = computeAdditionalMedicareTax(in, rules(2025));
    EXPECT_DOUBLE_EQ(r.output.additionalMedicareWithholding, c.withheld) << c.name;
    EXPECT_EQ(r.lineItems.back().line == "8959-24", c.withheld > 0) << c.name;
  }
}

}  // namespace
}  // namespace ombrel
