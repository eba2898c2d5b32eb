#pragma once
// Form 4562: depreciation and the Section 179 expense deduction.

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct DepreciationAssetResult {
  std::string description;
  std::string method;
  double currentYearDepreciation = 0;  // Section 179 + MACRS or straight-line
  double section179Deduction = 0;
  double macrsDepreciation = 0;  // the depreciation other than Section 179
};

struct Form4562Output {
  std::vector<DepreciationAssetResult> assetResults;
  double totalSection179 = 0;         // line 12
  double totalMacrsDepreciation = 0;  // lines 17 to 20
  double totalDepreciation = 0;       // line 22
};

struct Form4562Result {
  Form4562Output output;
  LineItems lineItems;  // "4562-asset" per asset with depreciation, "4562-179", "4562-macrs", "4562-total"
};

// Section 179 amounts used when the input gives none.
inline constexpr double kDefaultSection179Limit = 1'220'000;
inline constexpr double kDefaultSection179PhaseoutThreshold = 3'050'000;

// Pure. The Section 179 limit is reduced dollar for dollar by elected cost above the phase-out
// threshold and by the business-income limit when one is given; it is handed to the assets
// elected in their first recovery year, in order, and what an asset cannot expense is
// depreciated by its method. An elected asset in a later recovery year is taken as fully
// expensed in its first year and gets nothing more. MACRS uses the
// half-year convention tables for 3-, 5-, 7-, 10-, 15- and 20-year property and straight line
// with half-year convention for any other recovery period; the recovery year is the tax year
// less the year acquired plus one (an acquisition date whose year cannot be read gives no
// depreciation). `convention` and `priorDepreciation` are not used. Does not round.
Form4562Result computeForm4562(const std::vector<DepreciableAsset>& assets, std::optional<double> section179Limit = std::nullopt,
                               std::optional<double> section179PhaseoutThreshold = std::nullopt,
                               std::optional<double> totalBusinessIncome = std::nullopt, int taxYear = kDefaultTaxYear);

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, DepreciationAssetResult& r) {
  v.text("description", r.description);
  v.text("method", r.method);
  v.number("currentYearDepreciation", r.currentYearDepreciation);
  v.number("section179Deduction", r.section179Deduction);
  v.number("macrsDepreciation", r.macrsDepreciation);
}

template <class V>
void describe(V& v, Form4562Output& r) {
  v.list("assetResults", r.assetResults);
  v.number("totalSection179", r.totalSection179);
  v.number("totalMacrsDepreciation", r.totalMacrsDepreciation);
  v.number("totalDepreciation", r.totalDepreciation);
}

// The output under its record's key names.
Json toJson(const Form4562Output& output);

}  // namespace ombrel
