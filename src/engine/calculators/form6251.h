#pragma once
// Form 6251: the alternative minimum tax.

#include "engine/tax_rules.h"

namespace ombrel {

struct AlternativeMinimumTaxInput {
  double taxableIncome = 0;
  double regularTax = 0;
  // Line 2a, added back: the taxes deducted on Schedule A, or the standard deduction when the
  // return does not itemize.
  double saltDeduction = 0;
  FilingStatus filingStatus = FilingStatus::Single;
  double amtAdjustments = 0;  // other preferences and adjustments, added to AMT income
  double qualifiedDividends = 0;
  double netLTCG = 0;  // net long-term capital gain
};

struct AlternativeMinimumTaxOutput {
  double amtIncome = 0;
  double exemption = 0;  // after the phase-out
  double amtBase = 0;
  double tentativeMinimumTax = 0;
  double amt = 0;  // the excess of the tentative minimum tax over the regular tax
};

// Pure. Exemptions, phase-out thresholds and rates come from the rules.
AlternativeMinimumTaxOutput computeAlternativeMinimumTax(const AlternativeMinimumTaxInput& input,
                                                         const TaxRules& rules = defaultRules());

}  // namespace ombrel
