// The audit-risk agent: features of the return that draw an examiner's
// attention.

#include <cmath>

#include "agents/agent_support.h"
#include "agents/agents.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"

namespace ombrel {

using namespace agents;

std::vector<Finding> runAuditRiskAgent(const TaxComputationInput& input, const TaxComputationResult& result) {
  std::vector<Finding> out;

  for (const auto& business : input.scheduleCBusinesses) {
    if (business.grossReceipts > 10000 && business.netProfit / business.grossReceipts < 0.15) {
      const double ratio = business.netProfit / business.grossReceipts;
      out.push_back({.agent = kAuditRiskAgent,
                     .severity = Severity::Warning,
                     .category = FindingCategory::AuditRisk,
                     .title = "Low Schedule C profit ratio: " + business.name,
                     .description = "\"" + business.name + "\" shows a " + percent1(ratio) + "% profit ratio ($" +
                                    amount(business.netProfit) + " profit on $" + amount(business.grossReceipts) +
                                    " gross receipts). The IRS DIF system flags "
                                    "unusually low profit margins. Ensure all "
                                    "expenses are documented.",
                     .impact = 0.05 * business.grossReceipts,
                     .confidence = 0.8,
                     .code = "AUDIT-SCHC-PROFIT-001",
                     .recommendation = "Retain receipts and documentation for all "
                                       "business expenses. Be prepared to "
                                       "substantiate deductions.",
                     .irsReference = "IRS Pub 334",
                     .field = "scheduleCBusinesses"});
    }
    if (homeOfficeArea(business) > 0) {
      out.push_back({.agent = kAuditRiskAgent,
                     .severity = Severity::Warning,
                     .category = FindingCategory::AuditRisk,
                     .title = "Home office deduction claimed",
                     .description = "A home office deduction is claimed for \"" + business.name +
                                    "\". This is a known audit trigger. Ensure the space "
                                    "is used regularly and exclusively "
                                    "for business.",
                     .impact = 500,
                     .confidence = 0.75,
                     .code = "AUDIT-HOME-OFFICE-001",
                     .recommendation = "Document the square footage used exclusively for "
                                       "business and maintain records to "
                                       "support the deduction.",
                     .irsReference = "IRS Pub 587",
                     .field = "scheduleCBusinesses"});
    }
  }

  if (const auto shared = sharedHomeOffices(input)) {
    out.push_back({.agent = kAuditRiskAgent,
                   .severity = Severity::Warning,
                   .category = FindingCategory::AuditRisk,
                   .title = "Multiple businesses claiming home-office space",
                   .description = "Multiple Schedule C businesses claim a home office (" + shared->list + "; " +
                                  amount(shared->totalSqFt) +
                                  " sq ft total). Under IRC §280A(c)(1) and IRS Pub 587, "
                                  "each business must satisfy the "
                                  "regular-and-exclusive-use test, and under Rev. Proc. "
                                  "2013-13 §4.08(4) the 300 sq ft "
                                  "($1,500) simplified-method cap is shared across all "
                                  "businesses in the same home.",
                   .impact = 500,
                   .confidence = 0.85,
                   .code = "AUDIT-HOME-OFFICE-SHARED-001",
                   .recommendation = "Verify whether each business uses a distinct "
                                     "exclusive area or shares the 300 sq ft "
                                     "simplified cap across businesses.",
                   .irsReference = "IRC §280A(c)(1); Rev. Proc. 2013-13 §4.08(4); IRS Pub 587",
                   .field = "scheduleCBusinesses"});
  }

  {
    const double charity = totalCharity(input);
    if (result.agi > 0 && charity > 0 && charity / result.agi > 0.15) {
      out.push_back({.agent = kAuditRiskAgent,
                     .severity = Severity::Warning,
                     .category = FindingCategory::AuditRisk,
                     .title = "Large charitable contributions relative to income",
                     .description = "Charitable contributions of $" + amount(charity) + " represent " +
                                    percent1(charity / result.agi) + "% of AGI ($" + amount(result.agi) +
                                    "). Contributions exceeding ~15% of AGI are a known "
                                    "IRS audit trigger. Ensure receipts "
                                    "are retained for all donations.",
                     .impact = 0.1 * charity,
                     .confidence = 0.85,
                     .code = "AUDIT-CHARITY-001",
                     .recommendation = "Retain written acknowledgment from charities for "
                                       "all donations over $250. Non-cash "
                                       "donations require additional documentation.",
                     .irsReference = "IRS Pub 526",
                     .field = "charitableContributions"});
    }
  }

  if (const RoundNumberCount count = countRoundDeductions(input); count.round >= 3) {
    out.push_back({.agent = kAuditRiskAgent,
                   .severity = Severity::Warning,
                   .category = FindingCategory::AuditRisk,
                   .title = "Multiple round dollar amounts",
                   .description = std::to_string(count.round) + " deduction line items use round numbers (multiples of "
                                                                "$1,000). The IRS DIF system may "
                                                                "flag returns with many estimated/rounded figures. Use "
                                                                "actual amounts from receipts and "
                                                                "statements.",
                   .impact = 0,
                   .confidence = 0.7,
                   .code = "AUDIT-ROUND-NUMS-001",
                   .recommendation = "Use exact amounts from official statements (1098, "
                                     "receipts) rather than estimates."});
  }

  if (result.scheduleE && result.scheduleE->totalNetIncome < -10000) {
    const double loss = std::fabs(result.scheduleE->totalNetIncome);
    out.push_back({.agent = kAuditRiskAgent,
                   .severity = Severity::Info,
                   .category = FindingCategory::AuditRisk,
                   .title = "Significant rental losses claimed",
                   .description = "Net rental loss of $" + amount(loss) +
                                  " may be subject to passive activity loss limitations "
                                  "and could attract IRS scrutiny. "
                                  "Ensure passive activity rules are applied correctly.",
                   .impact = 0.05 * loss,
                   .confidence = 0.7,
                   .code = "AUDIT-RENTAL-LOSS-001",
                   .recommendation = "Review passive activity loss rules (Form 8582). "
                                     "Retain all rental income/expense "
                                     "records.",
                   .irsReference = "IRS Pub 527",
                   .field = "scheduleEProperties"});
  }

  return out;
}

}  // namespace ombrel
