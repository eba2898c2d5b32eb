#include "engine/calculators/form5695.h"

#include <algorithm>

namespace ombrel {
namespace {

constexpr double kCreditRate = 0.30;  // IRC §25C(a), §25D(a)(6)
// Per-item and annual limits of the home improvement credit, IRC §25C(b).
constexpr double kWindowsLimit = 600;
constexpr double kDoorsLimit = 500;
constexpr double kHomeEnergyAuditLimit = 150;
constexpr double kEnvelopeAndEquipmentLimit = 1'200;
constexpr double kHeatPumpAndBiomassLimit = 2'000;
// Both credits were ended for property placed in service after December 31, 2025 by Public
// Law 119-21 (termination dates added to IRC §25C and §25D); an unused clean energy credit
// still carries forward.
constexpr int kLastCreditYear = 2025;

double cost(const std::optional<double>& amount) {
  return std::max(0.0, amount.value_or(0));
}

}  // namespace

ResidentialEnergyOutput computeResidentialEnergyCredits(const ResidentialEnergyInput& input, const TaxRules& rules) {
  const EnergyCredits& c = input.costs;
  const bool newPropertyQualifies = rules.taxYear <= kLastCreditYear;
  const double carryforwardIn = std::max(0.0, input.priorYearResidentialEnergyCarryforward);

  ResidentialEnergyOutput out;
  const double cleanProperty = cost(c.solarElectric) + cost(c.solarWaterHeating) + cost(c.smallWindEnergy) +
                               cost(c.geothermalHeatPump) + cost(c.batteryStorage);
  out.cleanEnergyCredit = (newPropertyQualifies ? kCreditRate * cleanProperty : 0) + carryforwardIn;

  if (newPropertyQualifies) {
    const double envelope = std::min(kCreditRate * cost(c.windows), kWindowsLimit) +
                            std::min(kCreditRate * cost(c.doors), kDoorsLimit) +
                            std::min(kCreditRate * cost(c.homeEnergyAudit), kHomeEnergyAuditLimit) +
                            kCreditRate * cost(c.insulation) + kCreditRate * cost(c.waterHeaters);
    const double heatPumps = std::min(kCreditRate * (cost(c.heatPumps) + cost(c.biomassStove)), kHeatPumpAndBiomassLimit);
    out.homeImprovementCredit = std::min(envelope, kEnvelopeAndEquipmentLimit) + heatPumps;
  }

  out.totalCredit = out.cleanEnergyCredit + out.homeImprovementCredit;
  if (input.taxLimit) out.unusedCleanEnergyCarryforward = std::max(0.0, out.cleanEnergyCredit - std::max(0.0, *input.taxLimit));
  return out;
}

}  // namespace ombrel
