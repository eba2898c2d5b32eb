#include "engine/calculators/form7206.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"
#include "engine/describe.h"

namespace ombrel {

Form7206Result computeForm7206(const Form7206Input& input) {
  Form7206Result result;
  Form7206Record& out = result.output;
  out.ptcIterationCount = input.ptcIterationCount;
  const int index = input.planBusinessIndex.value_or(0);
  out.planBusinessIndex = index;
  // Premiums paid with the premium tax credit are not deductible (IRC §36B(f), §162(l)).
  out.premiumsPaid = std::max(0.0, cents(std::max(0.0, input.premiumsPaid) - std::max(0.0, input.ptcOffset.value_or(0.0))));
  const bool indexInRange = index >= 0 && static_cast<std::size_t>(index) < input.businessNetProfits.size();
  out.planBusinessNetProfit = indexInRange ? cents(input.businessNetProfits[static_cast<std::size_t>(index)]) : 0.0;
  double positive = 0;
  for (double profit : input.businessNetProfits) positive += std::max(0.0, profit);
  out.totalPositiveScheduleCNetProfit = cents(positive);

  if (out.premiumsPaid <= 0 || out.planBusinessNetProfit <= 0 || out.totalPositiveScheduleCNetProfit <= 0) return result;

  // The deductible half of SE tax is shared among the profitable businesses; only the plan
  // business's part reduces its limit (Form 7206 line 5).
  out.allocationFraction = out.planBusinessNetProfit / out.totalPositiveScheduleCNetProfit;
  out.allocatedDeductibleHalfSETax = cents(std::max(0.0, input.deductibleHalfSETax) * out.allocationFraction);
  const double profitAfterHalf = std::max(0.0, cents(out.planBusinessNetProfit - out.allocatedDeductibleHalfSETax));
  out.allocatedRetirementContributions = cents(std::max(0.0, input.retirementContributions.value_or(0.0)));
  out.netProfitLimit = std::max(0.0, cents(profitAfterHalf - out.allocatedRetirementContributions));
  out.deduction = cents(std::min(out.premiumsPaid, out.netProfitLimit));

  // The form's lines as printed. Line 2 (long-term care) and lines 11 and 12 (S corporation
  // wages, foreign earned income) have no source, so line 3 repeats line 1 and line 13 line 10.
  // Line 6 prints to four decimal places; lines 7 and 8 use the exact ratio.
  LineItems& lines = result.lineItems;
  lines.push_back({"7206-1", "Form 7206 line 1: health insurance premiums paid under the business", out.premiumsPaid});
  lines.push_back({"7206-3", "Form 7206 line 3: premiums (lines 1 and 2)", out.premiumsPaid});
  lines.push_back(
      {"7206-4", "Form 7206 line 4: net profit of the business under which the plan is set up", out.planBusinessNetProfit});
  lines.push_back(
      {"7206-5", "Form 7206 line 5: total net profits of the profitable businesses", out.totalPositiveScheduleCNetProfit});
  lines.push_back({"7206-6", "Form 7206 line 6: line 4 divided by line 5", std::round(out.allocationFraction * 10'000) / 10'000});
  lines.push_back(
      {"7206-7", "Form 7206 line 7: its share of the deductible part of self-employment tax", out.allocatedDeductibleHalfSETax});
  lines.push_back({"7206-8", "Form 7206 line 8: line 4 less line 7", profitAfterHalf});
  if (out.allocatedRetirementContributions > 0) {
    lines.push_back(
        {"7206-9", "Form 7206 line 9: retirement plan deduction of the same business", out.allocatedRetirementContributions});
  }
  lines.push_back({"7206-10", "Form 7206 line 10: line 8 less line 9", out.netProfitLimit});
  lines.push_back({"7206-13", "Form 7206 line 13: earned income limit", out.netProfitLimit});
  lines.push_back({"7206-14", "Form 7206 line 14: self-employed health insurance deduction (Schedule 1 line 17)", out.deduction});
  return result;
}

Json toJson(const Form7206Record& record) {
  return described::JsonWriter::write(record);
}

}  // namespace ombrel
