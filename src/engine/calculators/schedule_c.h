#pragma once
// Schedule C: profit or loss of each sole-proprietor business, with its home office
// (Form 8829 or the simplified method) and business mileage.

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct ScheduleCBusinessResult {
  std::string name;
  bool isSpouse = false;
  double grossReceipts = 0;                            // line 1
  double returnsAndAllowances = 0;                     // line 2
  double netReceipts = 0;                              // line 3
  double grossIncome = 0;                              // line 7 (net receipts less cost of goods sold)
  double totalExpenses = 0;                            // expenses + cost of goods sold + home office (mileage not included)
  double tentativeProfit = 0;                          // line 29
  double homeOfficeDeduction = 0;                      // line 30
  double netProfit = 0;                                // line 31
  double operatingCarryoverToNextYear = 0;             // Form 8829 line 43
  double casualtyDepreciationCarryoverToNextYear = 0;  // Form 8829 line 44
};

struct ScheduleCOutput {
  std::vector<ScheduleCBusinessResult> businesses;  // in input order
  double totalNetProfit = 0;
  double totalHomeOfficeDeduction = 0;
};

struct ScheduleCResult {
  ScheduleCOutput output;
  LineItems lineItems;  // per business "C-1" [, "C-2", "C-3"], "C-28" [, "C-9"] [, "C-30"], "C-31"; then "C-total"
  double totalNetProfit = 0;
};

// Pure. Business mileage is priced at the rules' business mileage rate. A business with no
// amounts at all (no receipts, returns, expenses, cost of goods sold or miles) keeps the net
// profit it was given. The simplified method's 300 square feet are shared by the businesses in
// input order. Rounds to cents.
ScheduleCResult computeScheduleC(const std::vector<ScheduleCBusiness>& businesses, const TaxRules& rules = defaultRules());

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, ScheduleCBusinessResult& r) {
  v.text("name", r.name);
  v.boolean("isSpouse", r.isSpouse);
  v.number("grossReceipts", r.grossReceipts);
  v.number("returnsAndAllowances", r.returnsAndAllowances);
  v.number("netReceipts", r.netReceipts);
  v.number("grossIncome", r.grossIncome);
  v.number("totalExpenses", r.totalExpenses);
  v.number("tentativeProfit", r.tentativeProfit);
  v.number("homeOfficeDeduction", r.homeOfficeDeduction);
  v.number("netProfit", r.netProfit);
  v.number("operatingCarryoverToNextYear", r.operatingCarryoverToNextYear);
  v.number("casualtyDepreciationCarryoverToNextYear", r.casualtyDepreciationCarryoverToNextYear);
}

template <class V>
void describe(V& v, ScheduleCOutput& r) {
  v.list("businesses", r.businesses);
  v.number("totalNetProfit", r.totalNetProfit);
  v.number("totalHomeOfficeDeduction", r.totalHomeOfficeDeduction);
}

// The output under the key names the result record uses.
Json toJson(const ScheduleCOutput& output);

}  // namespace ombrel
