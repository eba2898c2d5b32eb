#pragma once
// Form 7206: the self-employed health insurance deduction, limited to the net profit of the
// business under which the plan was set up.

#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/line_item.h"

namespace ombrel {

struct Form7206Input {
  double premiumsPaid = 0;
  std::optional<int> planBusinessIndex;           // position (from 0) in businessNetProfits; 0 when absent
  std::vector<double> businessNetProfits;         // Schedule C net profits
  double deductibleHalfSETax = 0;                 // of the plan owner
  std::optional<double> retirementContributions;  // SEP, SIMPLE and qualified plan deductions
  std::optional<double> ptcOffset;                // premium tax credit for the same coverage, not deductible
  int ptcIterationCount = 0;                      // echoed; the federal computation counts its iterations
};

struct Form7206Record {
  double premiumsPaid = 0;  // after the premium tax credit offset
  int planBusinessIndex = 0;
  double planBusinessNetProfit = 0;
  double totalPositiveScheduleCNetProfit = 0;
  double allocationFraction = 0;  // plan profit ÷ total positive profit
  double allocatedDeductibleHalfSETax = 0;
  double allocatedRetirementContributions = 0;
  double netProfitLimit = 0;
  double deduction = 0;  // Schedule 1 line 17
  int ptcIterationCount = 0;
};

struct Form7206Result {
  Form7206Record output;
  // The printed lines "7206-1" to "7206-14" ("7206-9" only with retirement contributions), when
  // there are premiums and a profitable plan business.
  LineItems lineItems;
};

// Pure; uses no year amounts. The deduction is the premiums (less any premium tax credit for the
// same coverage) up to the plan business's profit less its share of the deductible half of SE
// tax and the retirement contributions. Nothing is deducted without premiums or a profitable
// plan business. Rounds to cents.
Form7206Result computeForm7206(const Form7206Input& input);

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, Form7206Record& r) {
  v.number("premiumsPaid", r.premiumsPaid);
  v.integer("planBusinessIndex", r.planBusinessIndex);
  v.number("planBusinessNetProfit", r.planBusinessNetProfit);
  v.number("totalPositiveScheduleCNetProfit", r.totalPositiveScheduleCNetProfit);
  v.number("allocationFraction", r.allocationFraction);
  v.number("allocatedDeductibleHalfSETax", r.allocatedDeductibleHalfSETax);
  v.number("allocatedRetirementContributions", r.allocatedRetirementContributions);
  v.number("netProfitLimit", r.netProfitLimit);
  v.number("deduction", r.deduction);
  v.integer("ptcIterationCount", r.ptcIterationCount);
}

// The record under the key names the result record uses.
Json toJson(const Form7206Record& record);

}  // namespace ombrel
