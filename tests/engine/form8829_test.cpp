#include "engine/calculators/form8829.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

HomeOfficeRecord office(double businessSqFt, std::optional<double> totalSqFt) {
  HomeOfficeRecord r;
  r.method = "regular";
  r.businessSqFt = businessSqFt;
  r.totalHomeSqFt = totalSqFt;
  return r;
}

struct Expected {
  double percentage;
  double tier1;
  double line15;
  double tier2Total;
  double tier2;
  double line28;
  double depreciation;
  double tier3Total;
  double tier3;
  double deduction;
  double operatingCarryover;
  double casualtyDepreciationCarryover;
};

void expectOutput(const HomeOfficeOutput& o, const Expected& e, const char* name) {
  EXPECT_DOUBLE_EQ(o.businessUsePercentage, e.percentage) << name;
  EXPECT_DOUBLE_EQ(o.tier1Deduction, e.tier1) << name;
  EXPECT_DOUBLE_EQ(o.line15Limit, e.line15) << name;
  EXPECT_DOUBLE_EQ(o.tier2TotalOperating, e.tier2Total) << name;
  EXPECT_DOUBLE_EQ(o.tier2Deduction, e.tier2) << name;
  EXPECT_DOUBLE_EQ(o.line28Limit, e.line28) << name;
  EXPECT_DOUBLE_EQ(o.allowableDepreciation, e.depreciation) << name;
  EXPECT_DOUBLE_EQ(o.tier3TotalCasualtyDepreciation, e.tier3Total) << name;
  EXPECT_DOUBLE_EQ(o.tier3Deduction, e.tier3) << name;
  EXPECT_DOUBLE_EQ(o.deduction, e.deduction) << name;
  EXPECT_DOUBLE_EQ(o.operatingCarryoverToNextYear, e.operatingCarryover) << name;
  EXPECT_DOUBLE_EQ(o.casualtyDepreciationCarryoverToNextYear, e.casualtyDepreciationCarryover) << name;
  EXPECT_EQ(o.method, "regular") << name;
}

TEST(Form8829, Tiers) {
  HomeOfficeRecord tier1Beyond = office(200, 2'000);
  tier1Beyond.indirectMortgageInterest = 10'000;
  tier1Beyond.indirectUtilities = 3'000;

  // 20 % office: tier 1 of 15,000 × 20 %; tier 2 400 direct + 3,000 × 20 %; depreciation from
  // the smaller of basis and value less land: 250,000 × 20 % × 2.564 %.
  HomeOfficeRecord allTiers = office(300, 1'500);
  allTiers.direct = HomeOfficeExpenseGroup{};
  allTiers.direct->repairs = 400;
  allTiers.indirect = HomeOfficeExpenseGroup{};
  allTiers.indirect->mortgageInterest = 12'000;
  allTiers.indirect->realEstateTaxes = 3'000;
  allTiers.indirect->insurance = 1'000;
  allTiers.indirect->utilities = 2'000;
  allTiers.adjustedBasis = 300'000;
  allTiers.fairMarketValue = 350'000;
  allTiers.land = 50'000;

  HomeOfficeRecord tier3Limited = office(100, 1'000);
  tier3Limited.indirectUtilities = 5'000;
  tier3Limited.depreciation = 3'000;  // the year's depreciation given outright is not re-apportioned
  tier3Limited.priorYearOperatingCarryover = 100;
  tier3Limited.priorYearCasualtyDepreciationCarryover = 200;

  HomeOfficeRecord loss = office(500, 2'000);
  loss.indirectRealEstateTaxes = 4'000;
  loss.indirectUtilities = 1'000;

  HomeOfficeRecord third = office(1, 3);
  third.indirectUtilities = 900;

  HomeOfficeRecord tooLarge = office(3'000, 2'000);
  tooLarge.indirectUtilities = 1'000;

  HomeOfficeRecord noTotal = office(200, std::nullopt);
  noTotal.indirectUtilities = 3'000;
  noTotal.priorYearOperatingCarryover = 150;
  noTotal.priorYearCasualtyDepreciationCarryover = 75;

  HomeOfficeRecord excessCasualty = office(100, 1'000);
  excessCasualty.directExcessCasualtyLosses = 300;
  excessCasualty.indirectExcessCasualtyLosses = 1'000;

  const struct {
    const char* name;
    HomeOfficeRecord record;
    double tentativeProfit;
    Expected expected;
  } cases[] = {
      {"tier 1 is allowed beyond the profit, tier 2 carries forward",
       tier1Beyond,
       500,
       {10, 1'000, 0, 300, 0, 0, 0, 0, 0, 1'000, 300, 0}},
      {"profit covers all three tiers",
       allTiers,
       20'000,
       {20, 3'000, 17'000, 1'000, 1'000, 16'000, 1'282, 1'282, 1'282, 5'282, 0, 0}},
      {"depreciation limited to the profit left",
       tier3Limited,
       1'000,
       {10, 0, 1'000, 600, 600, 400, 3'000, 3'200, 400, 1'000, 0, 2'800}},
      {"a loss allows tier 1 only", loss, -2'000, {25, 1'000, 0, 250, 0, 0, 0, 0, 0, 1'000, 250, 0}},
      {"percentage with two decimals", third, 10'000, {33.33, 0, 10'000, 299.97, 299.97, 9'700.03, 0, 0, 0, 299.97, 0, 0}},
      {"an office larger than the home counts as the whole home",
       tooLarge,
       5'000,
       {100, 0, 5'000, 1'000, 1'000, 4'000, 0, 0, 0, 1'000, 0, 0}},
      {"without the total area nothing is deducted and carryovers wait",
       noTotal,
       800,
       {0, 0, 800, 0, 0, 800, 0, 0, 0, 0, 150, 75}},
      {"excess casualty losses are tier 3", excessCasualty, 10'000, {10, 0, 10'000, 0, 0, 10'000, 0, 400, 400, 400, 0, 0}},
  };
  for (const auto& c : cases) expectOutput(computeForm8829(c.record, c.tentativeProfit), c.expected, c.name);
}

TEST(Form8829, EverySpellingOfAnExpenseCounts) {
  HomeOfficeRecord r = office(100, 1'000);
  r.direct = HomeOfficeExpenseGroup{};
  r.direct->mortgageInterest = 50;
  r.direct->other = 10;
  r.direct->otherExpenses = 10;
  r.directMortgageInterest = 100;
  r.directOtherExpenses = 10;
  r.indirect = HomeOfficeExpenseGroup{};
  r.indirect->mortgageInterest = 1'000;
  r.indirect->repairs = 100;
  r.indirect->repairsAndMaintenance = 100;
  r.indirect->other = 100;
  r.indirect->otherExpenses = 100;
  r.indirectMortgageInterest = 1'000;
  r.mortgageInterest = 1'000;
  r.indirectRepairsAndMaintenance = 100;
  r.repairs = 100;
  r.repairsAndMaintenance = 100;
  r.indirectOtherExpenses = 100;
  r.otherExpenses = 100;
  const HomeOfficeOutput o = computeForm8829(r, 10'000);
  EXPECT_DOUBLE_EQ(o.tier1Deduction, 450);       // 150 direct + 3,000 indirect × 10 %
  EXPECT_DOUBLE_EQ(o.tier2TotalOperating, 120);  // 30 direct + (500 repairs + 400 other) × 10 %
  EXPECT_DOUBLE_EQ(o.deduction, 570);
}

TEST(Form8829, HomeDepreciation) {
  const struct {
    const char* name;
    std::optional<double> basis;
    std::optional<double> value;
    std::optional<double> percentage;
    std::optional<int> month;
    double expected;
  } cases[] = {
      {"placed in service in July", 200'000, std::nullopt, std::nullopt, 7, 235.4},      // 20,000 × 1.177 %
      {"placed in service in January", 200'000, std::nullopt, std::nullopt, 1, 492.2},   // 20,000 × 2.461 %
      {"placed in service in December", 200'000, std::nullopt, std::nullopt, 12, 21.4},  // 20,000 × 0.107 %
      {"a later full year", 200'000, std::nullopt, std::nullopt, std::nullopt, 512.8},   // 20,000 × 2.564 %
      {"the user's own percentage", 200'000, std::nullopt, 3.0, 7, 600},
      {"value lower than basis", 300'000, 200'000, std::nullopt, std::nullopt, 512.8},
      {"value alone", std::nullopt, 200'000, std::nullopt, std::nullopt, 512.8},
      {"neither basis nor value", std::nullopt, std::nullopt, 3.0, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    HomeOfficeRecord r = office(100, 1'000);
    r.adjustedBasis = c.basis;
    r.fairMarketValue = c.value;
    r.depreciationPercentage = c.percentage;
    r.monthPlacedInService = c.month;
    EXPECT_DOUBLE_EQ(computeForm8829(r, 100'000).allowableDepreciation, c.expected) << c.name;
  }
}

TEST(Form8829, BusinessAreaArgumentWins) {
  HomeOfficeRecord r = office(100, 1'000);
  r.indirectUtilities = 1'000;
  EXPECT_DOUBLE_EQ(computeForm8829(r, 10'000, 250).businessUsePercentage, 25);
  EXPECT_DOUBLE_EQ(computeForm8829(r, 10'000, 0).deduction, 0);
}

}  // namespace
}  // namespace ombrel
