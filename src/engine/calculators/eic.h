#pragma once
// The earned income credit (EIC worksheet A for the return).

#include <string>

#include "engine/tax_rules.h"

namespace ombrel {

struct EicInput {
  double earnedIncome = 0;
  double agi = 0;
  int qualifyingChildren = 0;
  FilingStatus filingStatus = FilingStatus::Single;
  double investmentIncome = 0;
};

struct EicOutput {
  double credit = 0;
  bool isEligible = false;
  std::string reason;  // why the credit is zero; empty when eligible
};

// Pure. Ineligibility is a zero credit with one of the reasons "Investment income exceeds
// limit", "MFS not eligible for EITC", "No earned income" or "Income exceeds limit".
EicOutput computeEarnedIncomeCredit(const EicInput& input, const TaxRules& rules = defaultRules());

}  // namespace ombrel
