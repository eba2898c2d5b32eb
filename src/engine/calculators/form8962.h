#pragma once
// Form 8962: the premium tax credit for marketplace coverage and its reconciliation with the
// advance payments.

#include <optional>
#include <string>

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
  // Two-letter state of residence: "AK" and "HI" have their own poverty guidelines, every other
  // code (and none) the contiguous states' one.
  std::string residentState;
};

struct PremiumTaxCreditOutput {
  double expectedContribution = 0;  // the household's annual contribution toward the benchmark plan
  double annualPTC = 0;             // the credit allowed
  double advancePTCReceived = 0;
  double netPTC = 0;         // credit minus advance; negative is a repayment
  bool isRepayment = false;  // net is negative
  double repaymentCap = 0;   // +infinity where no limit applies (from 400 %, or every year without limits)
};

// Pure. The poverty guidelines, the applicable percentage table and the repayment limits are
// the year's (rules.premiumTaxCredit).
PremiumTaxCreditOutput computePremiumTaxCredit(const PremiumTaxCreditInput& input, const TaxRules& rules = defaultRules());

// Poverty line for a household of `size` (a size below 1 counts as 1) in the state's table.
double povertyLine(double householdSize, const std::string& residentState, const TaxRules& rules = defaultRules());
// Applicable percentage of household income at `percentOfPovertyLine` (200 means 200 %);
// nothing where the year's table gives no credit (above 400 % from 2026).
std::optional<double> applicablePercentage(double percentOfPovertyLine, const TaxRules& rules = defaultRules());

}  // namespace ombrel
