#include "engine/calculators/form7206.h"

#include <algorithm>

#include "core/money.h"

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
  if (out.deduction > 0) {
    result.lineItems.push_back(
        {"7206-14", "Form 7206 line 14: self-employed health insurance deduction (Schedule 1 line 17)", out.deduction});
  }
  return result;
}

Json toJson(const Form7206Record& record) {
  return {{"premiumsPaid", record.premiumsPaid},
          {"planBusinessIndex", record.planBusinessIndex},
          {"planBusinessNetProfit", record.planBusinessNetProfit},
          {"totalPositiveScheduleCNetProfit", record.totalPositiveScheduleCNetProfit},
          {"allocationFraction", record.allocationFraction},
          {"allocatedDeductibleHalfSETax", record.allocatedDeductibleHalfSETax},
          {"allocatedRetirementContributions", record.allocatedRetirementContributions},
          {"netProfitLimit", record.netProfitLimit},
          {"deduction", record.deduction},
          {"ptcIterationCount", record.ptcIterationCount}};
}

}  // namespace ombrel
