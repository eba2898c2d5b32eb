#pragma once
// Form 8936: the new and used clean vehicle credits (IRC §30D, §25E) and the commercial clean
// vehicle credit (IRC §45W).

#include <string>
#include <vector>

#include "engine/computation_input.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

// A vehicle bought for personal use, with the buyer's modified AGI and filing status.
struct ConsumerCleanVehicle {
  CleanVehicle vehicle;
  double magi = 0;
  FilingStatus filingStatus = FilingStatus::Single;
};

struct CleanVehicleCreditInput {
  std::vector<ConsumerCleanVehicle> vehicles;
  std::vector<CommercialCleanVehicle> commercialCleanVehicles;
  int acquisitionYear = 2025;
};

struct VehicleCredit {
  std::string description;  // "Vehicle 1", "Commercial Vehicle 2 (Class 8 truck)"
  double creditAmount = 0;
  std::string disqualifiedReason;  // set when the credit is 0 for a reason
};

struct CleanVehicleCreditOutput {
  std::vector<VehicleCredit> vehicleCredits;
  std::vector<VehicleCredit> commercialCredits;
  double totalCredit = 0;
  double consumerCreditTotal = 0;
  double commercialCreditTotal = 0;
};

struct CleanVehicleCreditResult {
  CleanVehicleCreditOutput output;
  // "8936-{p}-new" / "8936-{p}-used" per vehicle that passes the tests, "8936-comm-{p}" per
  // commercial vehicle with a positive basis, "8936-comm-total" when positive, "8936-total".
  LineItems lineItems;
};

// Pure; every limit is statutory. The year rules are not read: the acquisition year decides,
// and vehicles acquired after 2025 get no credit (the credits ended on September 30, 2025).
CleanVehicleCreditResult computeCleanVehicleCredits(const CleanVehicleCreditInput& input);

// Whole-dollar amounts with thousands separators and up to two decimals, as the reasons show
// them: 150000 → "150,000", 25000.5 → "25,000.5". Independent of the locale.
std::string formatAmountForReason(double amount);

}  // namespace ombrel
