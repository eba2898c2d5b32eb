#pragma once
// The earned income credit (EIC worksheet A for the return).

#include <optional>
#include <string>

#include "engine/tax_rules.h"

namespace ombrel {

struct EicInput {
  double earnedIncome = 0;
  double agi = 0;
  int qualifyingChildren = 0;
  FilingStatus filingStatus = FilingStatus::Single;
  double investmentIncome = 0;
  // Ages at the end of the year by the IRS rule (see coerce::irsAgeAtYearEnd); the spouse's only
  // on a joint return. Unknown ages do not fail the age test.
  std::optional<int> primaryAge;
  std::optional<int> spouseAge;
};

struct EicOutput {
  double credit = 0;
  bool isEligible = false;
  std::string reason;  // why the credit is zero; empty when eligible
};

// Pure. The amount is read as the EIC Table prints it (50-dollar rows, whole dollars, the
// year's published phase-out thresholds). Ineligibility is a zero credit with one of the
// reasons "Investment income exceeds limit", "MFS not eligible for EITC", "No earned income",
// the age test without a qualifying child, or "Income exceeds limit".
EicOutput computeEarnedIncomeCredit(const EicInput& input, const TaxRules& rules = defaultRules());

}  // namespace ombrel
