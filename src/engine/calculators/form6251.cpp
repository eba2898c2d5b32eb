#include "engine/calculators/form6251.h"

#include <algorithm>

#include "core/money.h"

namespace ombrel {
namespace {

constexpr double kPreferentialRate = 0.15;  // qualified dividends and long-term gain inside AMT
// Married filing separately reaches the higher AMT rate at half the threshold of every other
// status, IRC §55(b)(1)(A)(iii).
constexpr double kMfsRateThresholdShare = 0.5;

}  // namespace

AlternativeMinimumTaxOutput computeAlternativeMinimumTax(const AlternativeMinimumTaxInput& input, const TaxRules& rules) {
  const Amt& amt = rules.amt;
  AlternativeMinimumTaxOutput out;
  out.amtIncome = input.taxableIncome + input.saltDeduction + input.amtAdjustments;

  const double excessOverPhaseout = std::max(0.0, out.amtIncome - amt.phaseoutThreshold.forStatus(input.filingStatus));
  out.exemption = std::max(0.0, amt.exemption.forStatus(input.filingStatus) - excessOverPhaseout * amt.exemptionPhaseoutRate);
  out.amtBase = std::max(0.0, out.amtIncome - out.exemption);

  const double preferential = std::min(out.amtBase, std::max(0.0, input.qualifiedDividends + input.netLTCG));
  const double ordinary = out.amtBase - preferential;
  const double rateThreshold =
      input.filingStatus == FilingStatus::Mfs ? amt.rates.threshold * kMfsRateThresholdShare : amt.rates.threshold;
  const double ordinaryTax =
      std::min(ordinary, rateThreshold) * amt.rates.low + std::max(0.0, ordinary - rateThreshold) * amt.rates.high;

  out.tentativeMinimumTax = cents(ordinaryTax + kPreferentialRate * preferential);
  out.amt = cents(std::max(0.0, out.tentativeMinimumTax - input.regularTax));
  return out;
}

}  // namespace ombrel
