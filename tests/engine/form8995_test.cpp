#include "engine/calculators/form8995.h"

#include <cmath>

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

QbiItem item(double qbi, double wages = 0, double ubia = 0) {
  QbiItem i;
  i.name = "Business";
  i.grossQBI = qbi;
  i.w2Wages = wages;
  i.ubiaQualifiedProperty = ubia;
  return i;
}

// 2025 single: threshold 197,300, phase-in range 50,000, rate 20 %.
TEST(Form8995, DeductionAndLimits) {
  QbiItem withShares = item(50'000);
  withShares.seTaxDeductionShare = 3'000;
  withShares.sehiDeductionShare = 2'000;
  withShares.seRetirementShare = 1'000;

  const struct {
    const char* name;
    std::vector<QbiItem> items;
    std::optional<double> carryforward;
    double taxableIncome;
    double netCapitalGain;
    FilingStatus status;
    double line5;
    double line15;
    double line16;
  } cases[] = {
      {"taxable income limit: 20 % of 40,000, not of 50,000",
       {item(50'000)},
       std::nullopt,
       40'000,
       0,
       FilingStatus::Single,
       10'000,
       8'000,
       0},
      {"below the threshold the wage limit does not apply",
       {item(100'000)},
       std::nullopt,
       150'000,
       0,
       FilingStatus::Single,
       20'000,
       20'000,
       0},
      {"exactly at the threshold", {item(100'000)}, std::nullopt, 197'300, 0, FilingStatus::Single, 20'000, 20'000, 0},
      // Halfway through the range half of the 20,000 cut applies.
      {"halfway through the phase-in, no wages",
       {item(100'000)},
       std::nullopt,
       222'300,
       0,
       FilingStatus::Single,
       10'000,
       10'000,
       0},
      {"at the end of the phase-in, no wages", {item(100'000)}, std::nullopt, 247'300, 0, FilingStatus::Single, 0, 0, 0},
      {"above the range, no wages or property", {item(100'000)}, std::nullopt, 260'000, 0, FilingStatus::Single, 0, 0, 0},
      {"above the range: half of W-2 wages",
       {item(100'000, 30'000)},
       std::nullopt,
       260'000,
       0,
       FilingStatus::Single,
       15'000,
       15'000,
       0},
      // max(50 % × 10,000, 25 % × 10,000 + 2.5 % × 400,000) = 12,500.
      {"above the range: wages and property",
       {item(100'000, 10'000, 400'000)},
       std::nullopt,
       260'000,
       0,
       FilingStatus::Single,
       12'500,
       12'500,
       0},
      // Component 20,000, cap 12,500: 20,000 − 7,500 × 25,000 / 50,000.
      {"phase-in with a partial cap",
       {item(100'000, 10'000, 400'000)},
       std::nullopt,
       222'300,
       0,
       FilingStatus::Single,
       16'250,
       16'250,
       0},
      {"a cap above the component changes nothing",
       {item(100'000, 100'000)},
       std::nullopt,
       260'000,
       0,
       FilingStatus::Single,
       20'000,
       20'000,
       0},
      // mfj 2025: threshold 394,600, range 100,000.
      {"married filing jointly phase-in", {item(100'000)}, std::nullopt, 444'600, 0, FilingStatus::Mfj, 10'000, 10'000, 0},
      {"the year's losses are netted",
       {item(60'000), item(-20'000)},
       std::nullopt,
       100'000,
       0,
       FilingStatus::Single,
       8'000,
       8'000,
       0},
      {"last year's loss given as a magnitude", {item(50'000)}, 10'000, 100'000, 0, FilingStatus::Single, 8'000, 8'000, 0},
      {"last year's loss given as a negative amount", {item(50'000)}, -10'000, 100'000, 0, FilingStatus::Single, 8'000, 8'000, 0},
      {"deductions attributable to the business", {withShares}, std::nullopt, 100'000, 0, FilingStatus::Single, 8'800, 8'800, 0},
      {"net capital gain lowers the income limit",
       {item(50'000)},
       std::nullopt,
       60'000,
       20'000,
       FilingStatus::Single,
       10'000,
       8'000,
       0},
      {"a loss carries forward", {item(-5'000)}, std::nullopt, 50'000, 0, FilingStatus::Single, 0, 0, -5'000},
      {"last year's loss larger than this year's QBI", {item(4'000)}, 10'000, 50'000, 0, FilingStatus::Single, 0, 0, -6'000},
      {"nothing at all", {}, std::nullopt, 50'000, 0, FilingStatus::Single, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Form8995Record r = computeForm8995(c.items, c.carryforward, c.taxableIncome, c.netCapitalGain, c.status, rules(2025));
    EXPECT_DOUBLE_EQ(r.line5QbiComponent, c.line5) << c.name;
    EXPECT_DOUBLE_EQ(r.line15QbiDeduction, c.line15) << c.name;
    EXPECT_DOUBLE_EQ(r.line16CarryforwardToNextYear, c.line16) << c.name;
    EXPECT_DOUBLE_EQ(r.carryforwardToNextYear, std::abs(c.line16)) << c.name;
    if (c.line16 == 0) {
      EXPECT_FALSE(std::signbit(r.line16CarryforwardToNextYear)) << c.name << ": zero, not -0";
    }
  }
}

TEST(Form8995, RecordLines) {
  const Form8995Record r = computeForm8995({item(60'000, 30'000, 1'000), item(-20'000)}, 5'000, 230'000, 20'000.004,
                                           FilingStatus::Single, rules(2025));
  EXPECT_DOUBLE_EQ(r.line2TotalQBI, 40'000);
  EXPECT_DOUBLE_EQ(r.line3Carryforward, -5'000);
  EXPECT_DOUBLE_EQ(r.line4TotalQBI, 35'000);
  EXPECT_DOUBLE_EQ(r.line11TaxableIncomeBeforeQBI, 230'000);
  EXPECT_DOUBLE_EQ(r.line12NetCapitalGain, 20'000);
  EXPECT_DOUBLE_EQ(r.line13TaxableIncomeLimitBase, 210'000);
  EXPECT_DOUBLE_EQ(r.line14TaxableIncomeLimit, 42'000);
  ASSERT_EQ(r.businesses.size(), 2u);
  const QbiBusinessResult& first = r.businesses[0];
  // Netted 60,000 − 25,000 = 35,000; component 7,000; cap 15,000 leaves it whole.
  EXPECT_DOUBLE_EQ(first.qbi, 60'000);
  EXPECT_DOUBLE_EQ(first.ubia, 1'000);
  EXPECT_DOUBLE_EQ(first.deductionBeforeCap, 7'000);
  EXPECT_DOUBLE_EQ(first.wageUbiaCap, 15'000);
  EXPECT_DOUBLE_EQ(first.deduction, 7'000);
  EXPECT_DOUBLE_EQ(r.businesses[1].deductionBeforeCap, 0);
  EXPECT_DOUBLE_EQ(r.businesses[1].wageUbiaCap, 0);
  EXPECT_DOUBLE_EQ(r.line15QbiDeduction, 7'000);
}

TEST(Form8995, YearlyThresholds) {
  // 2026 single: threshold 201,750, range 75,000. 30,000 above it is 40 % of the way.
  const Form8995Record r = computeForm8995({item(100'000)}, std::nullopt, 231'750, 0, FilingStatus::Single, rules(2026));
  EXPECT_DOUBLE_EQ(r.line15QbiDeduction, 12'000);
}

TEST(Form8995, JsonKeys) {
  const Json json = toJson(computeForm8995({item(50'000)}, std::nullopt, 100'000, 0, FilingStatus::Single, rules(2025)));
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  const std::vector<std::string> expected = {"businesses",
                                             "line2TotalQBI",
                                             "line3Carryforward",
                                             "line4TotalQBI",
                                             "line5QbiComponent",
                                             "line11TaxableIncomeBeforeQBI",
                                             "line12NetCapitalGain",
                                             "line13TaxableIncomeLimitBase",
                                             "line14TaxableIncomeLimit",
                                             "line15QbiDeduction",
                                             "line16CarryforwardToNextYear",
                                             "carryforwardToNextYear"};
  EXPECT_EQ(keys, expected);
  const Json& business = json["businesses"][0];
  for (const char* key : {"name", "owner", "source", "grossQBI", "seTaxDeductionShare", "sehiDeductionShare", "seRetirementShare",
                          "w2Wages", "ubiaQualifiedProperty", "qbi", "ubia", "deductionBeforeCap", "wageUbiaCap"}) {
    EXPECT_TRUE(business.contains(key)) << key;
  }
  EXPECT_EQ(business["owner"], "primary");
  EXPECT_EQ(business["source"], "scheduleC");
  EXPECT_DOUBLE_EQ(json["line15QbiDeduction"].get<double>(), 10'000);
}

}  // namespace
}  // namespace ombrel
