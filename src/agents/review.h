#pragma once
// A review run: every agent of the registry inspects the computation input and the computed
// return, their findings are merged (first finding per code), ordered, scored for audit risk
// and summed into a signed refund estimate. Agents are pure functions: a run reads its two
// records, writes nothing and calls no outside service.

#include <map>
#include <string>
#include <vector>

#include "agents/finding.h"
#include "core/json.h"

namespace ombrel {

struct TaxComputationInput;
struct TaxComputationResult;

using AgentFunction = std::vector<Finding> (*)(const TaxComputationInput&, const TaxComputationResult&);

struct AgentEntry {
  const char* name;
  AgentFunction fn;
};

// "accuracy", "deduction", "credit", "auditRisk", "compliance", "strategy",
// "retirement-strategy", in that order.
const std::vector<AgentEntry>& agentRegistry();

struct AgentResult {
  std::string agent;
  std::vector<Finding> findings;  // the agent's own list, before de-duplication
  double durationMs = 0;
};

struct AuditRiskFactor {
  std::string name;
  double weight = 0;
  double score = 0;
  std::string description;
};

struct AuditRiskScore {
  int overall = 1;  // 1 to 10
  std::vector<AuditRiskFactor> factors;
};

struct ReviewSummary {
  int criticalCount = 0;
  int warningCount = 0;
  int suggestionCount = 0;  // informational findings are not counted
  double estimatedRefundImpact = 0;
};

struct ReviewTiming {
  double totalMs = 0;
  std::map<std::string, double> agentTimings;  // registry name to duration
};

struct ReviewResult {
  std::vector<Finding> findings;  // merged and ordered
  AuditRiskScore auditRisk;
  ReviewSummary summary;
  std::vector<AgentResult> agentResults;  // registry order
  ReviewTiming timing;
};

// Keeps the first finding stored under each code; later findings with a stored code are
// dropped whichever agent produced them.
class FindingCollector {
 public:
  static const std::string& key(const Finding& finding) { return finding.code; }
  void add(Finding finding);
  void addMany(const std::vector<Finding>& findings);
  // By severity rank, then larger impact first; ties keep insertion order.
  std::vector<Finding> getFindings() const;

 private:
  std::vector<Finding> m_findings;  // insertion order
  std::map<std::string, std::size_t> m_indexByCode;
};

// Runs every registered agent in order and assembles the result. Never writes anything.
ReviewResult runReview(const TaxComputationInput& input, const TaxComputationResult& result);

AuditRiskScore computeAuditRisk(const TaxComputationInput& input, const TaxComputationResult& result);

// Signed sum over the findings of impact x confidence: compliance and math problems of
// severity critical or warning subtract, optimization and credit findings add, strategy
// findings add half, everything else counts nothing.
double estimateRefundImpact(const std::vector<Finding>& findings);

// Grades an opportunity by its size: above 5,000 a warning, from 500 a suggestion, else info.
Severity severityForImpact(double dollars);

Json toJson(const AgentResult& agentResult);
Json toJson(const AuditRiskScore& score);
Json toJson(const ReviewSummary& summary);
Json toJson(const ReviewResult& review);

}  // namespace ombrel
