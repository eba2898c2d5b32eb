#pragma once
// Form 8960: the net investment income tax.

#include "engine/tax_rules.h"

namespace ombrel {

struct NetInvestmentIncomeTaxInput {
  double modifiedAGI = 0;
  double interestIncome = 0;
  double dividendIncome = 0;
  double capitalGainIncome = 0;
  double rentalIncome = 0;  // may be negative and then lowers net investment income
  double otherInvestmentIncome = 0;
  double investmentExpenses = 0;
  FilingStatus filingStatus = FilingStatus::Single;
};

struct NetInvestmentIncomeTaxOutput {
  double netInvestmentIncome = 0;
  double threshold = 0;
  double excessAGI = 0;
  double taxableAmount = 0;  // the smaller of net investment income and the excess AGI
  double niitTax = 0;
};

// Pure. Rate and thresholds come from the rules.
NetInvestmentIncomeTaxOutput computeNetInvestmentIncomeTax(const NetInvestmentIncomeTaxInput& input,
                                                           const TaxRules& rules = defaultRules());

}  // namespace ombrel
