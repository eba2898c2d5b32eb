#pragma once
// Form 8962: the premium tax credit for marketplace coverage and its reconciliation with the
// advance payments.

#include "engine/tax_rules.h"

namespace ombrel {

struct PremiumTaxCreditInput {
  double householdIncome = 0;
  double householdSize = 1;
  // Premiums, benchmark (second-lowest-cost silver plan) premiums and advance credit paid,
  // each totalled over the months of coverage, as a Form 1095-A reports them.
  double annualPremium = 0;
  double annualSLCSP = 0;
  double annualAdvancePTC = 0;
  FilingStatus filingStatus = FilingStatus::Single;
  double monthsCovered = 12;
};

struct PremiumTaxCreditOutput {
  double expectedContribution = 0;  // the household's annual contribution toward the benchmark plan
  double annualPTC = 0;             // the credit allowed
  double advancePTCReceived = 0;
  double netPTC = 0;         // credit minus advance; negative is a repayment
  bool isRepayment = false;  // net is negative
  double repaymentCap = 0;   // +infinity from 400 % of the poverty line
};

// Pure. The poverty lines, applicable percentages and repayment caps are statutory tables of
// the calculator, the same for every year the product supports.
PremiumTaxCreditOutput computePremiumTaxCredit(const PremiumTaxCreditInput& input);

// Poverty line for a household of `size` (a size below 1 counts as 1).
double povertyLine(double householdSize);
// Applicable percentage of household income at `percentOfPovertyLine` (200 means 200 %).
double applicablePercentage(double percentOfPovertyLine);

}  // namespace ombrel
