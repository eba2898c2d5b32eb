#pragma once
// Form 8829: expenses for business use of the home, regular method. The simplified method
// (5 dollars a square foot) is in simplified_home_office.h; Schedule C chooses between them.

#include <optional>
#include <string>

#include "core/json.h"
#include "engine/computation_input.h"

namespace ombrel {

// What one business deducts for its home office, and what it carries to next year. The tier
// fields stay 0 for the simplified method.
struct HomeOfficeOutput {
  double deduction = 0;                                // Schedule C line 30
  double businessUsePercentage = 0;                    // a percentage with two decimals: 10.00 means 10 %
  std::string method = "regular";                      // "regular" or "simplified"
  double tier1Deduction = 0;                           // casualty losses, mortgage interest, real estate taxes (line 14)
  double line15Limit = 0;                              // profit left after tier 1
  double tier2TotalOperating = 0;                      // operating expenses including last year's carryover (line 27)
  double tier2Deduction = 0;                           // line 28
  double line28Limit = 0;                              // profit left after tiers 1 and 2 (line 29)
  double allowableDepreciation = 0;                    // line 42 (this year's business part)
  double tier3TotalCasualtyDepreciation = 0;           // line 33
  double tier3Deduction = 0;                           // line 34
  double operatingCarryoverToNextYear = 0;             // line 43
  double casualtyDepreciationCarryoverToNextYear = 0;  // line 44
};

// The regular method for one business. `tentativeProfit` is Schedule C line 29. The business
// area is `businessArea` when given (Schedule C passes the area it settled on), else the
// record's `businessUseSqFt`, else its `businessSqFt`. Casualty losses, mortgage interest and
// real estate taxes (tier 1) are allowed in full even beyond the profit; operating expenses
// (tier 2) and then excess casualty losses and depreciation (tier 3) only up to the profit
// left, the rest carried to next year. Without a known business area or total home area
// nothing is deducted and last year's carryovers pass through unchanged. Rounds to cents.
HomeOfficeOutput computeForm8829(const HomeOfficeRecord& record, double tentativeProfit,
                                 std::optional<double> businessArea = std::nullopt);

// The output under its record's key names; the tier fields only for the regular method.
Json toJson(const HomeOfficeOutput& output);

}  // namespace ombrel
