#include "engine/calculators/form5695.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

struct Case {
  const char* name;
  int year;
  ResidentialEnergyInput input;
  double clean;
  double improvement;
  double carryforward;
};

EnergyCredits solar(double cost) {
  EnergyCredits c;
  c.solarElectric = cost;
  return c;
}

EnergyCredits envelope() {
  EnergyCredits c;
  c.windows = 3'000;          // 900 -> 600
  c.doors = 2'000;            // 600 -> 500
  c.homeEnergyAudit = 1'000;  // 300 -> 150
  c.insulation = 1'000;       // 300; together 1,550 -> 1,200
  return c;
}

TEST(ResidentialEnergyCredits, CategoryCapsAndCarryforward) {
  EnergyCredits heatPumps;
  heatPumps.heatPumps = 5'000;
  heatPumps.biomassStove = 5'000;  // 3,000 together -> 2,000
  EnergyCredits small;
  small.waterHeaters = 2'000;  // 600, no cap of its own
  small.windows = 1'000;       // 300
  EnergyCredits everything = envelope();
  everything.heatPumps = 10'000;
  everything.solarElectric = 10'000;
  everything.batteryStorage = 5'000;

  const Case cases[] = {
      {"solar beyond the tax limit carries forward", 2025, {solar(20'000), 0, 4'000.0}, 6'000, 0, 2'000},
      {"solar within the tax limit", 2025, {solar(20'000), 0, 10'000.0}, 6'000, 0, 0},
      {"no tax limit given: no carryforward", 2025, {solar(20'000), 0, std::nullopt}, 6'000, 0, 0},
      {"carryforward brought in joins the clean energy credit", 2025, {EnergyCredits{}, 1'000, 300.0}, 1'000, 0, 700},
      {"windows, doors, audit and insulation capped at 1,200", 2025, {envelope(), 0, std::nullopt}, 0, 1'200, 0},
      {"heat pumps and biomass stoves capped at 2,000", 2025, {heatPumps, 0, std::nullopt}, 0, 2'000, 0},
      {"below every cap", 2025, {small, 0, std::nullopt}, 0, 900, 0},
      {"both parts together", 2025, {everything, 0, 100'000.0}, 4'500, 3'200, 0},
      {"2024 follows the same rules", 2024, {solar(10'000), 0, 1'000.0}, 3'000, 0, 2'000},
      // The credits ended after 2025; a carryforward from earlier years is still used.
      {"2026: new property earns nothing, the carryforward remains", 2026, {everything, 500, 200.0}, 500, 0, 300},
  };
  for (const Case& c : cases) {
    const ResidentialEnergyOutput out = computeResidentialEnergyCredits(c.input, rules(c.year));
    EXPECT_DOUBLE_EQ(out.cleanEnergyCredit, c.clean) << c.name;
    EXPECT_DOUBLE_EQ(out.homeImprovementCredit, c.improvement) << c.name;
    EXPECT_DOUBLE_EQ(out.totalCredit, c.clean + c.improvement) << c.name;
    EXPECT_DOUBLE_EQ(out.unusedCleanEnergyCarryforward, c.carryforward) << c.name;
  }
}

}  // namespace
}  // namespace ombrel
