// The accuracy agent: checks that the computed return holds together.

#include <cmath>

#include "agents/agent_support.h"
#include "agents/agents.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"

namespace ombrel {

using namespace agents;

namespace {

// Gross income as the income documents add it up, to compare with the computed
// AGI. Two amounts are taken the way the return takes them, so a plain return
// does not look wrong: 1099-NEC pay already sits in the Schedule C total when
// the return has a Schedule C (it is filed as its own business there), and a
// net capital loss counts only up to the deductible loss of Schedule D.
double estimatedGrossIncome(const TaxComputationInput& input, const TaxComputationResult& result) {
  double estimate = totalWages(input) + totalInterest(input) + totalOrdinaryDividends(input);
  if (result.scheduleC) {
    estimate += result.scheduleC->totalNetProfit;
  } else {
    estimate += totalNec(input);
  }
  if (result.scheduleE) estimate += result.scheduleE->totalNetIncome;
  for (const auto& distribution : input.form1099RDistributions) {
    estimate += distribution.taxableAmount.value_or(distribution.grossDistribution);
  }
  if (result.scheduleD) {
    const double net = result.scheduleD->netCapitalGainOrLoss;
    estimate += net >= 0 ? net : -result.scheduleD->deductibleLoss;
  }
  estimate += totalCapitalGainDistributions(input);
  return estimate;
}

}  // namespace

std::vector<Finding> runAccuracyAgent(const TaxComputationInput& input, const TaxComputationResult& result) {
  std::vector<Finding> out;

  if (input.filingStatus == FilingStatus::Mfj && !input.spouse) {
    out.push_back({.agent = kAccuracyAgent,
                   .severity = Severity::Warning,
                   .category = FindingCategory::Compliance,
                   .title = "MFJ filing status without spouse data",
                   .description = "Filing status is Married Filing Jointly but no spouse "
                                  "information was provided. Verify "
                                  "filing status.",
                   .impact = 0,
                   .confidence = 0.95,
                   .code = "ACC-MFJ-SPOUSE-001",
                   .recommendation = "Add spouse information or change filing status.",
                   .field = "filingStatus"});
  }

  {
    const double estimate = estimatedGrossIncome(input, result);
    const double gap = std::fabs(result.agi - estimate);
    if (estimate > 0 && gap > estimate / 2 && gap > 5000) {
      out.push_back({.agent = kAccuracyAgent,
                     .severity = Severity::Warning,
                     .category = FindingCategory::Math,
                     .title = "AGI deviates significantly from gross income",
                     .description = "Computed AGI ($" + amount(result.agi) + ") differs from estimated gross income ($" +
                                    amount(estimate) + ") by $" + amount(gap) + ". Verify above-the-line deductions.",
                     .impact = gap,
                     .confidence = 0.7,
                     .code = "ACC-AGI-MISMATCH-001",
                     .recommendation = "Review Schedule 1 above-the-line "
                                       "deductions to confirm AGI calculation.",
                     .irsReference = "IRS Pub 17",
                     .field = "agi"});
    }
  }

  if (result.totalTax < 0) {
    out.push_back({.agent = kAccuracyAgent,
                   .severity = Severity::Critical,
                   .category = FindingCategory::Math,
                   .title = "Negative total tax computed",
                   .description = "Total tax is " + plain(result.totalTax) +
                                  ", which should not be negative. Review tax "
                                  "computation.",
                   .impact = std::fabs(result.totalTax),
                   .confidence = 0.99,
                   .code = "ACC-NEGATIVE-TAX-001",
                   .recommendation = "Review the tax computation. Total tax "
                                     "should be zero or positive.",
                   .field = "totalTax"});
  }

  {
    const double expected = result.totalPayments - result.totalTax;
    const double difference = std::fabs(result.refundOrOwed - expected);
    if (difference > 1) {
      out.push_back({.agent = kAccuracyAgent,
                     .severity = Severity::Critical,
                     .category = FindingCategory::Math,
                     .title = "Refund/balance-due calculation mismatch",
                     .description = "Expected refund/owed of $" + fixed(expected, 2) + " but got $" +
                                    fixed(result.refundOrOwed, 2) + ". Difference of $" + fixed(difference, 2) + ".",
                     .impact = difference,
                     .confidence = 0.99,
                     .code = "ACC-REFUND-MISMATCH-001",
                     .recommendation = "Recompute: refund/owed = total payments − total tax.",
                     .field = "refundOrOwed"});
    }
  }

  return out;
}

}  // namespace ombrel
