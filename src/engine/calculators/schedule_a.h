#pragma once
// Schedule A: itemized deductions.

#include <optional>

#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct ScheduleAInput {
  double medicalExpenses = 0;
  double agi = 0;
  double stateTaxesPaid = 0;
  double localTaxesPaid = 0;
  double propertyTaxesPaid = 0;
  double mortgageInterest = 0;
  double investmentInterest = 0;
  std::optional<double> netInvestmentIncome{};  // limits investment interest; default: the interest itself
  double cashContributions = 0;
  double noncashContributions = 0;
  double casualtyLosses = 0;
  double otherDeductions = 0;
  FilingStatus filingStatus = FilingStatus::Single;
};

struct ScheduleAOutput {
  double medicalDeduction = 0;
  double saltDeduction = 0;
  double interestDeduction = 0;
  double charitableDeduction = 0;
  double otherDeductions = 0;
  double totalItemized = 0;
};

struct ScheduleAResult {
  ScheduleAOutput output;
  LineItems lineItems;  // "A-1", "A-3", "A-4", "A-5d", "A-10", "A-14", "A-16" (when positive), "A-17"
};

// Pure, unrounded. The SALT cap and its phase-down come from the rules.
ScheduleAResult computeScheduleA(const ScheduleAInput& input, const TaxRules& rules = defaultRules());

}  // namespace ombrel
