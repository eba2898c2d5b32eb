#include "engine/calculators/schedule_se.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

std::vector<std::string> lineIds(const LineItems& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.line);
  return ids;
}

TEST(ScheduleSE, OnePerson) {
  const struct {
    const char* name;
    int year;
    double scheduleC;
    double ssWages;
    double farm;
    double k1;
    double netEarnings;
    double tax;
    double half;
    std::vector<std::string> lines;
  } cases[] = {
      // 40,000 × 92.35 % = 36,940; × 15.3 % = 5,651.82.
      {"profit under the wage base", 2025, 40'000, 0, 0, 0, 36'940, 5'651.82, 2'825.91, {"SE-3", "SE-12", "SE-13"}},
      {"Schedule C, farm and K-1 earnings add up",
       2025,
       10'000,
       0,
       5'000,
       25'000,
       36'940,
       5'651.82,
       2'825.91,
       {"SE-3", "SE-12", "SE-13"}},
      // Only Medicare (2.9 %) once W-2 wages used the whole base: 36,940 × 2.9 %.
      {"wage base already reached by W-2 wages",
       2025,
       40'000,
       180'000,
       0,
       0,
       36'940,
       1'071.26,
       535.63,
       {"SE-3", "SE-12", "SE-13"}},
      // 16,100 of room left under 176,100: 16,100 × 12.4 % + 36,940 × 2.9 %.
      {"wage base partly used by W-2 wages", 2025, 40'000, 160'000, 0, 0, 36'940, 3'067.66, 1'533.83, {"SE-3", "SE-12", "SE-13"}},
      {"the 2024 wage base", 2024, 40'000, 160'000, 0, 0, 36'940, 2'137.66, 1'068.83, {"SE-3", "SE-12", "SE-13"}},
      // 176,100 × 12.4 % + 184,700 × 2.9 %.
      {"earnings above the wage base", 2025, 200'000, 0, 0, 0, 184'700, 27'192.70, 13'596.35, {"SE-3", "SE-12", "SE-13"}},
      {"net earnings of exactly 400 owe tax", 2025, 433.14, 0, 0, 0, 400, 61.2, 30.6, {"SE-3", "SE-12", "SE-13"}},
      {"net earnings of 399.99 owe nothing", 2025, 433.12, 0, 0, 0, 399.99, 0, 0, {"SE-3", "SE-4c"}},
      {"a loss", 2025, -5'000, 0, 0, 0, 0, 0, 0, {"SE-3", "SE-12"}},
      {"a K-1 loss cancels the Schedule C profit", 2025, 10'000, 0, 0, -10'000, 0, 0, 0, {"SE-3", "SE-12"}},
  };
  for (const auto& c : cases) {
    const SelfEmploymentPersonResult r = computeSelfEmploymentTaxForPerson(c.scheduleC, c.ssWages, c.farm, c.k1, rules(c.year));
    EXPECT_DOUBLE_EQ(r.netSEIncome, c.netEarnings) << c.name;
    EXPECT_DOUBLE_EQ(r.seTax, c.tax) << c.name;
    EXPECT_DOUBLE_EQ(r.deductibleHalf, c.half) << c.name;
    EXPECT_EQ(lineIds(r.lineItems), c.lines) << c.name;
  }
}

TEST(ScheduleSE, PersonLines) {
  const auto below = computeSelfEmploymentTaxForPerson(433.12, 0, 0, 0, rules(2025));
  EXPECT_EQ(below.lineItems[0].description, "Net self-employment income (92.35% of net profit)");
  EXPECT_EQ(below.lineItems[1].description, "Net SE earnings below $400 threshold — no SE tax");
  EXPECT_DOUBLE_EQ(below.lineItems[1].value, 0);
  const auto none = computeSelfEmploymentTaxForPerson(0, 0, 0, 0, rules(2025));
  EXPECT_EQ(none.lineItems[0].description, "Net self-employment income");
  EXPECT_EQ(none.lineItems[1].description, "Self-employment tax");
}

TEST(ScheduleSE, Household) {
  const struct {
    const char* name;
    std::vector<SelfEmploymentPerson> persons;
    double netEarnings;
    double tax;
    double half;
    std::vector<std::string> lines;
  } cases[] = {
      {"both spouses owe",
       {{"primary", 40'000, 0, 0, 0}, {"spouse", 80'000, 0, 0, 0}},
       110'820,
       16'955.46,
       8'477.73,
       {"SE-3", "SE-12", "SE-13"}},
      // Each spouse has an own Schedule SE: one's loss does not reduce the other's tax.
      {"a spouse's loss does not offset",
       {{"primary", 40'000, 0, 0, 0}, {"spouse", -10'000, 0, 0, 0}},
       36'940,
       5'651.82,
       2'825.91,
       {"SE-3", "SE-12", "SE-13"}},
      {"profit too small to owe", {{"primary", 300, 0, 0, 0}}, 277.05, 0, 0, {"SE-3", "SE-4c"}},
      {"no profit at all", {{"primary", -300, 0, 0, 0}, {"spouse", 0, 0, 0, 0}}, 0, 0, 0, {"SE-3", "SE-12"}},
      {"nobody", {}, 0, 0, 0, {"SE-3", "SE-12"}},
  };
  for (const auto& c : cases) {
    const SelfEmploymentTaxResult r = computeSelfEmploymentTax(c.persons, rules(2025));
    EXPECT_DOUBLE_EQ(r.output.netSEIncome, c.netEarnings) << c.name;
    EXPECT_DOUBLE_EQ(r.output.seTax, c.tax) << c.name;
    EXPECT_DOUBLE_EQ(r.output.deductibleHalf, c.half) << c.name;
    EXPECT_EQ(lineIds(r.lineItems), c.lines) << c.name;
    EXPECT_EQ(r.output.persons.size(), c.persons.size()) << c.name;
  }
}

TEST(ScheduleSE, HouseholdRecordAndLines) {
  const SelfEmploymentTaxResult r =
      computeSelfEmploymentTax({{"primary", 40'000, 0, 0, 0}, {"spouse", 80'000, 0, 0, 0}}, rules(2025));
  ASSERT_EQ(r.output.persons.size(), 2u);
  EXPECT_EQ(r.output.persons[1].owner, "spouse");
  EXPECT_DOUBLE_EQ(r.output.persons[1].netProfit, 80'000);
  EXPECT_DOUBLE_EQ(r.output.persons[1].netSEIncome, 73'880);
  EXPECT_DOUBLE_EQ(r.output.persons[1].seTax, 11'303.64);
  EXPECT_DOUBLE_EQ(r.output.persons[1].deductibleHalf, 5'651.82);
  EXPECT_EQ(r.lineItems[0].description, "Net self-employment income (92.35% of net profit)");
  EXPECT_EQ(r.lineItems[1].description, "Self-employment tax");
  EXPECT_EQ(r.lineItems[2].description, "Deductible half of self-employment tax");
  EXPECT_DOUBLE_EQ(r.lineItems[2].value, 8'477.73);
}

}  // namespace
}  // namespace ombrel
