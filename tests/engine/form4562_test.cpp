#include "engine/calculators/form4562.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

DepreciableAsset asset(const char* description, double cost, double period, const char* acquired, const char* method = "MACRS") {
  DepreciableAsset a;
  a.description = description;
  a.cost = cost;
  a.recoveryPeriod = period;
  a.dateAcquired = acquired;
  a.method = method;
  a.convention = "half-year";
  return a;
}

DepreciableAsset expensed(DepreciableAsset a) {
  a.section179Elected = true;
  return a;
}

TEST(Form4562, MacrsAndStraightLineByRecoveryYear) {
  const struct {
    const char* name;
    DepreciableAsset asset;
    int taxYear;
    double depreciation;
  } cases[] = {
      {"5-year property, first year 20 %", asset("Laptop", 10'000, 5, "2025-04-01"), 2025, 2'000},
      {"5-year property, second year 32 %", asset("Laptop", 10'000, 5, "2024-04-01"), 2025, 3'200},
      {"5-year property, sixth year 5.76 %", asset("Laptop", 10'000, 5, "2020-04-01"), 2025, 576},
      {"5-year property after its last table year", asset("Laptop", 10'000, 5, "2019-04-01"), 2025, 0},
      {"3-year property", asset("Software rig", 3'000, 3, "2025-01-01"), 2025, 999.9},
      {"7-year property", asset("Desk", 10'000, 7, "2024-06-01"), 2025, 2'449},
      {"20-year property, last year", asset("Fence", 100'000, 20, "2005-06-01"), 2025, 2'231},
      {"acquired after the tax year", asset("Laptop", 10'000, 5, "2026-01-15"), 2025, 0},
      // 27.5-year residential rental: 10,000 a year, half in the first year; the closing half
      // year falls on year 28.5, which no recovery year equals.
      {"27.5-year straight line, year 1", asset("Rental", 275'000, 27.5, "2025-03-01"), 2025, 5'000},
      {"27.5-year straight line, year 2", asset("Rental", 275'000, 27.5, "2024-03-01"), 2025, 10'000},
      {"27.5-year straight line, year 28", asset("Rental", 275'000, 27.5, "1998-03-01"), 2025, 10'000},
      {"27.5-year straight line, year 29", asset("Rental", 275'000, 27.5, "1997-03-01"), 2025, 0},
      {"39-year straight line, closing half year", asset("Shop", 390'000, 39, "1986-03-01"), 2025, 5'000},
      {"straight line asked for a table period", asset("Laptop", 10'000, 5, "2025-01-01", "straight-line"), 2025, 1'000},
      {"an unreadable acquisition date", asset("Laptop", 10'000, 5, "unknown"), 2025, 0},
      {"no cost", asset("Gift", 0, 5, "2025-01-01"), 2025, 0},
  };
  for (const auto& c : cases) {
    const Form4562Result r = computeForm4562({c.asset}, std::nullopt, std::nullopt, std::nullopt, c.taxYear);
    ASSERT_EQ(r.output.assetResults.size(), 1u) << c.name;
    EXPECT_NEAR(r.output.assetResults[0].macrsDepreciation, c.depreciation, 1e-6) << c.name;
    EXPECT_NEAR(r.output.totalDepreciation, c.depreciation, 1e-6) << c.name;
    EXPECT_DOUBLE_EQ(r.output.totalSection179, 0) << c.name;
  }
}

TEST(Form4562, Section179) {
  DepreciableAsset methodOnly = asset("Truck", 60'000, 5, "2025-02-01", "section179");
  const struct {
    const char* name;
    std::vector<DepreciableAsset> assets;
    std::optional<double> limit;
    std::optional<double> threshold;
    std::optional<double> businessIncome;
    double section179;
    double macrs;
  } cases[] = {
      // 3,100,000 elected is 50,000 over the threshold: 1,220,000 − 50,000; the rest is
      // 7-year MACRS, 1,930,000 × 14.29 %.
      {"phase-out above 3,050,000", {expensed(asset("Plant", 3'100'000, 7, "2025-01-10"))}, {}, {}, {}, 1'170'000, 275'797},
      {"elected cost far above the threshold", {expensed(asset("Plant", 5'000'000, 7, "2025-01-10"))}, {}, {}, {}, 0, 714'500},
      {"method section179 elects it", {methodOnly}, {}, {}, {}, 60'000, 0},
      // The deduction cannot exceed business income; 20,000 is left for 5-year MACRS.
      {"limited by business income", {expensed(asset("Truck", 50'000, 5, "2025-02-01"))}, {}, {}, 30'000, 30'000, 4'000},
      {"a business loss allows none", {expensed(asset("Truck", 50'000, 5, "2025-02-01"))}, {}, {}, -5'000, 0, 10'000},
      {"the limit goes to the assets in order",
       {expensed(asset("A", 80'000, 5, "2025-02-01")), expensed(asset("B", 50'000, 5, "2025-03-01"))},
       100'000,
       {},
       {},
       100'000,
       6'000},
      {"a lower threshold from the input",
       {expensed(asset("A", 150'000, 5, "2025-02-01"))},
       100'000,
       120'000,
       {},
       70'000,
       16'000},
      // Expensed in its first year; nothing is left to expense or depreciate later.
      {"an expensed asset in a later year", {expensed(asset("Truck", 60'000, 5, "2024-02-01"))}, {}, {}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    const Form4562Result r = computeForm4562(c.assets, c.limit, c.threshold, c.businessIncome, 2025);
    EXPECT_NEAR(r.output.totalSection179, c.section179, 1e-6) << c.name;
    EXPECT_NEAR(r.output.totalMacrsDepreciation, c.macrs, 1e-6) << c.name;
    EXPECT_NEAR(r.output.totalDepreciation, c.section179 + c.macrs, 1e-6) << c.name;
  }
}

TEST(Form4562, PerAssetResultsAndLines) {
  const Form4562Result r = computeForm4562({expensed(asset("Truck", 50'000, 5, "2025-02-01")), asset("Gift", 0, 5, "2025-01-01"),
                                            asset("Laptop", 2'000, 5, "2024-04-01")},
                                           std::nullopt, std::nullopt, 30'000, 2025);
  ASSERT_EQ(r.output.assetResults.size(), 3u);
  const DepreciationAssetResult& truck = r.output.assetResults[0];
  EXPECT_EQ(truck.description, "Truck");
  EXPECT_EQ(truck.method, "MACRS");
  EXPECT_DOUBLE_EQ(truck.section179Deduction, 30'000);
  EXPECT_DOUBLE_EQ(truck.macrsDepreciation, 4'000);
  EXPECT_DOUBLE_EQ(truck.currentYearDepreciation, 34'000);
  EXPECT_DOUBLE_EQ(r.output.assetResults[1].currentYearDepreciation, 0);
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"4562-asset", "Form 4562: Truck depreciation", 34'000},
      {"4562-asset", "Form 4562: Laptop depreciation", 640},
      {"4562-179", "Form 4562: Section 179 expense deduction", 30'000},
      {"4562-macrs", "Form 4562: Total MACRS depreciation", 4'640},
      {"4562-total", "Form 4562: Total depreciation and amortization", 34'640},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line) << i;
    EXPECT_EQ(r.lineItems[i].description, expected[i].description) << i;
    EXPECT_NEAR(r.lineItems[i].value, expected[i].value, 1e-6) << i;
  }

  const Form4562Result empty = computeForm4562({});
  ASSERT_EQ(empty.lineItems.size(), 1u);
  EXPECT_EQ(empty.lineItems[0].line, "4562-total");
  EXPECT_DOUBLE_EQ(empty.lineItems[0].value, 0);
}

}  // namespace
}  // namespace ombrel
