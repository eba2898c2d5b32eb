#pragma once
// The federal return: Form 1040 with its schedules and supporting forms, computed from one
// household's computation input and one year's tax rules.

#include "core/json.h"
#include "core/result.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"
#include "engine/tax_rules.h"

namespace ombrel {

// Validates the input, then computes the whole return. Pure: no workspace, clock or
// randomness; the same input and rules always give the same result. An input that breaks a
// validation rule fails with the validator's message ("primary.ssn: SSN must be XXX-XX-XXXX
// format") and nothing is computed. Callers pass rulesForYear(input taxYear). The only side
// effect is a warning logged under "[engine]" for a 1099-B sale whose adjusted basis comes out
// negative.
Result<TaxComputationResult> computeFederalReturn(const Json& input, const TaxRules& rules = defaultRules());

// The same for a typed record. The record is validated again (a record built in code can hold a
// negative wage); a record straight from parseComputationInput always passes.
Result<TaxComputationResult> computeFederalReturn(const TaxComputationInput& input, const TaxRules& rules = defaultRules());

// The computation alone, for a record that has passed validation (parseComputationInput).
TaxComputationResult computeValidatedFederalReturn(const TaxComputationInput& input, const TaxRules& rules = defaultRules());

// The traditional IRA deduction limit of a tax year: the year's contribution limit, plus the
// age-50 catch-up when the taxpayer turns 50 by the end of the year.
double iraContributionLimit(const TaxRules& rules, int taxYear, const std::string& primaryDateOfBirth);

}  // namespace ombrel
