#include "engine/calculators/form8960.h"

#include <algorithm>

#include "core/money.h"

namespace ombrel {

NetInvestmentIncomeTaxOutput computeNetInvestmentIncomeTax(const NetInvestmentIncomeTaxInput& input, const TaxRules& rules) {
  NetInvestmentIncomeTaxOutput out;
  out.netInvestmentIncome = input.interestIncome + input.dividendIncome + input.capitalGainIncome + input.rentalIncome +
                            input.otherInvestmentIncome - input.investmentExpenses;
  out.threshold = rules.niit.threshold.forStatus(input.filingStatus);
  out.excessAGI = std::max(0.0, input.modifiedAGI - out.threshold);
  out.taxableAmount = std::min(std::max(0.0, out.netInvestmentIncome), out.excessAGI);
  out.niitTax = cents(out.taxableAmount * rules.niit.rate);
  return out;
}

}  // namespace ombrel
