#pragma once
// Form 5695: the residential clean energy credit (Part I, with its carryforward) and the
// energy efficient home improvement credit (Part II).

#include <optional>

#include "engine/computation_input.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct ResidentialEnergyInput {
  EnergyCredits costs;  // costs by category; absent counts as 0
  double priorYearResidentialEnergyCarryforward = 0;
  // The tax the credits can offset; without one, no carryforward is computed.
  std::optional<double> taxLimit{};
};

struct ResidentialEnergyOutput {
  double cleanEnergyCredit = 0;      // Part I, including the carryforward brought in
  double homeImprovementCredit = 0;  // Part II
  double totalCredit = 0;
  double unusedCleanEnergyCarryforward = 0;  // Part I credit the tax limit left over
};

// Pure, unrounded. Only the year is read from the rules: both credits end for property placed
// in service after 2025, when a carryforward of the clean energy credit is all that is left.
ResidentialEnergyOutput computeResidentialEnergyCredits(const ResidentialEnergyInput& input,
                                                        const TaxRules& rules = defaultRules());

}  // namespace ombrel
