#pragma once
// The seven rule sets of the review. Each is a pure function of the computation input and the
// computed return that returns its findings in rule order; runReview merges them.

#include <vector>

#include "agents/finding.h"

namespace ombrel {

struct TaxComputationInput;
struct TaxComputationResult;

// Arithmetic of the return: filing status against spouse data, AGI against gross income, a
// negative tax, the refund against payments less tax.
std::vector<Finding> runAccuracyAgent(const TaxComputationInput& input, const TaxComputationResult& result);
// Deductions left on the table: bunching, SALT cap, HSA, student loans, home office, mileage,
// the medical floor.
std::vector<Finding> runDeductionAgent(const TaxComputationInput& input, const TaxComputationResult& result);
// Credits that may apply: child tax credit, education, EITC, child care, saver's, energy.
std::vector<Finding> runCreditAgent(const TaxComputationInput& input, const TaxComputationResult& result);
// What draws an examiner's eye: thin Schedule C margins, home offices, large gifts, round
// figures, rental losses.
std::vector<Finding> runAuditRiskAgent(const TaxComputationInput& input, const TaxComputationResult& result);
// What blocks or endangers filing: SSNs, filing status requirements, missing schedules.
std::vector<Finding> runComplianceAgent(const TaxComputationInput& input, const TaxComputationResult& result);
// Planning opportunities graded by size: conversions, harvesting, exclusions, carryovers,
// estimated payments, retirement accounts.
std::vector<Finding> runStrategyAgent(const TaxComputationInput& input, const TaxComputationResult& result);
// Retirement-account planning: backdoor and mega backdoor Roth, HSA headroom, Solo 401(k).
std::vector<Finding> runRetirementStrategyAgent(const TaxComputationInput& input, const TaxComputationResult& result);

}  // namespace ombrel
