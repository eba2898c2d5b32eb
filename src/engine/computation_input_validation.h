#pragma once
// What the computation input's one description (describe() in computation_input.cpp) also
// answers besides reading and writing JSON: the checks on a record already in memory, and the
// order of its keys.

#include <string>
#include <vector>

#include "core/result.h"
#include "engine/computation_input.h"

namespace ombrel {

// The checks parseComputationInput makes, on a record already in memory, without turning it
// into JSON: the same failure text ("primary.ssn: SSN must be XXX-XX-XXXX format") for the
// first field that breaks a rule.
Status validateComputationInput(const TaxComputationInput& input);

// The record's top-level keys in the order the record is written ("taxYear", "filingStatus",
// "primary", ...).
const std::vector<std::string>& computationInputKeys();

}  // namespace ombrel
