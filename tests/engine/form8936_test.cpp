#include "engine/calculators/form8936.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

CleanVehicle newCar(double price, bool minerals = true, bool battery = true) {
  CleanVehicle v;
  v.isNew = true;
  v.vehiclePrice = price;
  v.batteryCapacityKwh = 60;
  v.meetsNorthAmericaAssembly = true;
  v.meetsCriticalMineralRequirement = minerals;
  v.meetsBatteryComponentRequirement = battery;
  return v;
}

CleanVehicle usedCar(double price, std::optional<int> modelYear = 2021) {
  CleanVehicle v;
  v.vehiclePrice = price;
  v.batteryCapacityKwh = 40;
  v.modelYear = modelYear;
  return v;
}

struct ConsumerCase {
  const char* name;
  CleanVehicle vehicle;
  double magi;
  FilingStatus status;
  double credit;
  const char* reason;
  const char* line;  // empty when the vehicle has no line
};

TEST(CleanVehicleCredits, ConsumerVehicles) {
  const auto S = FilingStatus::Single;
  CleanVehicle suv = newCar(70'000);
  suv.isVanSuvTruck = true;
  CleanVehicle smallBattery = newCar(40'000);
  smallBattery.batteryCapacityKwh = 6.5;
  CleanVehicle imported = newCar(40'000);
  imported.meetsNorthAmericaAssembly = false;
  CleanVehicle secondOwner = usedCar(20'000);
  secondOwner.isNotOriginalOwner = false;

  const ConsumerCase cases[] = {
      {"new, both requirements met", newCar(50'000), 100'000, S, 7'500, "", "8936-1-new"},
      {"new, one requirement met", newCar(50'000, true, false), 100'000, S, 3'750, "", "8936-1-new"},
      {"new, no requirement met: a zero line", newCar(50'000, false, false), 100'000, S, 0, "", "8936-1-new"},
      {"battery below 7 kWh", smallBattery, 100'000, S, 0, "Battery capacity 6.5 kWh is below the 7 kWh minimum", ""},
      {"new, MAGI over the single limit", newCar(50'000), 150'001, S, 0, "MAGI $150,001 exceeds limit of $150,000", ""},
      {"new, MAGI at the single limit", newCar(50'000), 150'000, S, 7'500, "", "8936-1-new"},
      {"new, mfj limit", newCar(50'000), 300'001, FilingStatus::Mfj, 0, "MAGI $300,001 exceeds limit of $300,000", ""},
      // Head of household has its own 225,000 limit for new vehicles.
      {"new, head of household at 200,000", newCar(50'000), 200'000, FilingStatus::Hoh, 7'500, "", "8936-1-new"},
      {"new, head of household over 225,000", newCar(50'000), 225'001, FilingStatus::Hoh, 0,
       "MAGI $225,001 exceeds limit of $225,000", ""},
      {"sedan above 55,000", newCar(60'000), 100'000, S, 0, "Vehicle price $60,000 exceeds MSRP limit of $55,000", ""},
      {"SUV under 80,000", suv, 100'000, S, 7'500, "", "8936-1-new"},
      {"no North America final assembly", imported, 100'000, S, 0,
       "Vehicle does not meet North America final assembly requirement", ""},
      {"used: 30 % of 10,000", usedCar(10'000), 50'000, S, 3'000, "", "8936-1-used"},
      {"used: capped at 4,000", usedCar(20'000), 50'000, S, 4'000, "", "8936-1-used"},
      {"used: MAGI over the single limit", usedCar(20'000), 80'000, S, 0, "MAGI $80,000 exceeds used vehicle limit of $75,000",
       ""},
      {"used: head of household at its limit", usedCar(20'000), 112'500, FilingStatus::Hoh, 4'000, "", "8936-1-used"},
      {"used: price above 25,000", usedCar(25'000.5), 50'000, S, 0,
       "Used EV sales price $25,000.5 exceeds $25,000 limit (IRC §25E(b)(1)(B))", ""},
      {"used: model year one year old", usedCar(20'000, 2024), 50'000, S, 0,
       "Model year 2024 must be at least 2 years before acquisition year 2025 (IRC §25E(b)(1)(A))", ""},
      {"used: model year two years old", usedCar(20'000, 2023), 50'000, S, 4'000, "", "8936-1-used"},
      {"used: no model year given", usedCar(20'000, std::nullopt), 50'000, S, 4'000, "", "8936-1-used"},
      {"used: buyer was the original owner", secondOwner, 50'000, S, 0,
       "Used EV credit requires original use began with a person other than the buyer (IRC §25E(b)(1)(C))", ""},
  };
  for (const ConsumerCase& c : cases) {
    const CleanVehicleCreditResult r = computeCleanVehicleCredits({{{c.vehicle, c.magi, c.status}}, {}, 2025});
    ASSERT_EQ(r.output.vehicleCredits.size(), 1u) << c.name;
    EXPECT_EQ(r.output.vehicleCredits[0].description, "Vehicle 1") << c.name;
    EXPECT_DOUBLE_EQ(r.output.vehicleCredits[0].creditAmount, c.credit) << c.name;
    EXPECT_EQ(r.output.vehicleCredits[0].disqualifiedReason, c.reason) << c.name;
    EXPECT_DOUBLE_EQ(r.output.consumerCreditTotal, c.credit) << c.name;
    const std::string line = c.line;
    ASSERT_EQ(r.lineItems.size(), line.empty() ? 1u : 2u) << c.name;
    if (!line.empty()) {
      EXPECT_EQ(r.lineItems[0].line, line) << c.name;
      EXPECT_DOUBLE_EQ(r.lineItems[0].value, c.credit) << c.name;
    }
    EXPECT_EQ(r.lineItems.back().line, "8936-total") << c.name;
  }
}

CommercialCleanVehicle commercial(const char* propulsion, double pounds, double basis) {
  CommercialCleanVehicle v;
  v.propulsion = propulsion;
  v.weightClassPounds = pounds;
  v.basisOrIncrementalCost = basis;
  v.placedInService = "2025-05-01";
  return v;
}

TEST(CleanVehicleCredits, CommercialVehiclesAndTotals) {
  std::vector<CommercialCleanVehicle> fleet = {
      commercial("plug-in-hybrid", 10'000, 60'000),  // 15 % = 9,000, capped at 7,500
      commercial("all-electric", 20'000, 200'000),   // 30 % = 60,000, capped at 40,000
      commercial("fuel-cell", 20'000, 200'000),      // limited to the extra cost over a combustion truck
      commercial("all-electric", 5'000, 0),         commercial("all-electric", 5'000, 1'234.56),  // 370.368 rounds to cents
  };
  fleet[0].classification = "Class 2 van";
  fleet[1].vin = "1FT000TEST";
  fleet[2].incrementalCostOverICE = 25'000;
  CleanVehicle used = usedCar(10'000);
  const CleanVehicleCreditResult r = computeCleanVehicleCredits({{{used, 50'000, FilingStatus::Single}}, fleet, 2025});

  const auto& credits = r.output.commercialCredits;
  ASSERT_EQ(credits.size(), 5u);
  EXPECT_EQ(credits[0].description, "Commercial Vehicle 1 (Class 2 van)");
  EXPECT_DOUBLE_EQ(credits[0].creditAmount, 7'500);
  EXPECT_EQ(credits[1].description, "Commercial Vehicle 2 (VIN 1FT000TEST)");
  EXPECT_DOUBLE_EQ(credits[1].creditAmount, 40'000);
  EXPECT_EQ(credits[2].description, "Commercial Vehicle 3");
  EXPECT_DOUBLE_EQ(credits[2].creditAmount, 25'000);
  EXPECT_DOUBLE_EQ(credits[3].creditAmount, 0);
  EXPECT_EQ(credits[3].disqualifiedReason, "Basis or incremental cost must be positive");
  EXPECT_DOUBLE_EQ(credits[4].creditAmount, 370.37);
  EXPECT_DOUBLE_EQ(r.output.commercialCreditTotal, 72'870.37);
  EXPECT_DOUBLE_EQ(r.output.consumerCreditTotal, 3'000);
  EXPECT_DOUBLE_EQ(r.output.totalCredit, 75'870.37);

  const std::vector<std::string> lines = {"8936-1-used", "8936-comm-1",     "8936-comm-2", "8936-comm-3",
                                          "8936-comm-5", "8936-comm-total", "8936-total"};
  ASSERT_EQ(r.lineItems.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(r.lineItems[i].line, lines[i]);
  EXPECT_EQ(r.lineItems[0].description, "Form 8936: used clean vehicle credit (Vehicle 1)");
  EXPECT_EQ(r.lineItems[1].description, "Form 8936 §45W: commercial clean vehicle credit (Commercial Vehicle 1 (Class 2 van))");
  EXPECT_EQ(r.lineItems[5].description, "Form 8936 §45W: total commercial clean vehicle credit");
  EXPECT_EQ(r.lineItems[6].description, "Form 8936: total clean vehicle credit");
  EXPECT_DOUBLE_EQ(r.lineItems[6].value, 75'870.37);
}

TEST(CleanVehicleCredits, NothingToClaimStillGivesTheTotalLine) {
  const CleanVehicleCreditResult r = computeCleanVehicleCredits({});
  ASSERT_EQ(r.lineItems.size(), 1u);
  EXPECT_EQ(r.lineItems[0].line, "8936-total");
  EXPECT_DOUBLE_EQ(r.lineItems[0].value, 0);
}

TEST(CleanVehicleCredits, VehiclesAcquiredAfter2025GetNothing) {
  const CleanVehicleCreditResult r = computeCleanVehicleCredits(
      {{{newCar(40'000), 100'000, FilingStatus::Single}}, {commercial("all-electric", 20'000, 100'000)}, 2026});
  const char* reason = "Clean vehicle credits ended for vehicles acquired after September 30, 2025 (Public Law 119-21)";
  EXPECT_EQ(r.output.vehicleCredits[0].disqualifiedReason, reason);
  EXPECT_EQ(r.output.commercialCredits[0].disqualifiedReason, reason);
  EXPECT_DOUBLE_EQ(r.output.totalCredit, 0);
  ASSERT_EQ(r.lineItems.size(), 1u);
  EXPECT_EQ(r.lineItems[0].line, "8936-total");
}

TEST(CleanVehicleCredits, AmountsInReasonsHaveThousandsSeparators) {
  EXPECT_EQ(formatAmountForReason(150'000), "150,000");
  EXPECT_EQ(formatAmountForReason(1'234'567.5), "1,234,567.5");
  EXPECT_EQ(formatAmountForReason(25'000.25), "25,000.25");
  EXPECT_EQ(formatAmountForReason(999), "999");
  EXPECT_EQ(formatAmountForReason(1'000), "1,000");
  EXPECT_EQ(formatAmountForReason(-1'500), "-1,500");
  EXPECT_EQ(formatAmountForReason(0), "0");
}

}  // namespace
}  // namespace ombrel
