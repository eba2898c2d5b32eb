#pragma once
// Form 8959: the Additional Medicare Tax on wages and self-employment income.

#include "core/json.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct AdditionalMedicareTaxInput {
  double wages = 0;                 // Medicare wages and tips, W-2 box 5
  double selfEmploymentIncome = 0;  // net earnings from self-employment
  FilingStatus filingStatus = FilingStatus::Single;
  double medicareTaxWithheld = 0;  // Σ W-2 box 6 (Part V, line 19)
};

struct AdditionalMedicareTaxOutput {
  double totalWagesAndSEIncome = 0;
  double threshold = 0;
  double excessIncome = 0;
  double additionalMedicareTax = 0;
  // Part V, lines 22 and 24: what the employers withheld beyond the regular 1.45 % Medicare
  // tax; it is a payment (Form 1040 line 25c).
  double additionalMedicareWithholding = 0;
};

struct AdditionalMedicareTaxResult {
  AdditionalMedicareTaxOutput output;
  LineItems lineItems;  // "8959-1", "8959-8", "8959-10", "8959-11", "8959-12", "8959-18", and "8959-24" when positive
};

// Pure. Rate and thresholds come from the rules. A self-employment loss does not reduce wages.
AdditionalMedicareTaxResult computeAdditionalMedicareTax(const AdditionalMedicareTaxInput& input,
                                                         const TaxRules& rules = defaultRules());

// The part the result record carries: `additionalMedicareTax`.
Json toJson(const AdditionalMedicareTaxOutput& output);

}  // namespace ombrel
