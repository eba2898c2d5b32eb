#include "agents/review.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "agents/agent_support.h"
#include "agents/agents.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"
#include "engine/describe.h"

namespace ombrel {

using namespace agents;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

const std::vector<AgentEntry>& agentRegistry() {
  static const std::vector<AgentEntry> registry = {
      {kAccuracyAgent, &runAccuracyAgent},
      {kDeductionAgent, &runDeductionAgent},
      {kCreditAgent, &runCreditAgent},
      {kAuditRiskAgent, &runAuditRiskAgent},
      {kComplianceAgent, &runComplianceAgent},
      {kStrategyAgent, &runStrategyAgent},
      {kRetirementStrategyAgent, &runRetirementStrategyAgent},
  };
  return registry;
}

void FindingCollector::add(Finding finding) {
  if (m_indexByCode.contains(key(finding))) return;
  m_indexByCode.emplace(key(finding), m_findings.size());
  m_findings.push_back(std::move(finding));
}

void FindingCollector::addMany(const std::vector<Finding>& findings) {
  for (const auto& finding : findings) add(finding);
}

std::vector<Finding> FindingCollector::getFindings() const {
  std::vector<Finding> ordered = m_findings;
  std::stable_sort(ordered.begin(), ordered.end(), [](const Finding& a, const Finding& b) {
    const int rankA = severityRank(a.severity);
    const int rankB = severityRank(b.severity);
    if (rankA != rankB) return rankA < rankB;
    return a.impact > b.impact;
  });
  return ordered;
}

Severity severityForImpact(double dollars) {
  if (dollars > 5000) return Severity::Warning;
  if (dollars >= 500) return Severity::Suggestion;
  return Severity::Info;
}

double estimateRefundImpact(const std::vector<Finding>& findings) {
  double total = 0;
  for (const auto& finding : findings) {
    const double weighted = finding.impact * finding.confidence;
    const bool isProblem = finding.severity == Severity::Critical || finding.severity == Severity::Warning;
    switch (finding.category) {
      case FindingCategory::Compliance:
      case FindingCategory::Math:
        if (isProblem) total -= weighted;
        break;
      case FindingCategory::Optimization:
      case FindingCategory::Credit:
        total += weighted;
        break;
      case FindingCategory::Strategy:
        total += weighted / 2;
        break;
      case FindingCategory::AuditRisk:
        break;
    }
  }
  return total;
}

AuditRiskScore computeAuditRisk(const TaxComputationInput& input, const TaxComputationResult& result) {
  const double agi = result.agi;
  const auto& businesses = input.scheduleCBusinesses;
  AuditRiskScore score;

  {
    const double ratio = agi > 0 ? itemizedEstimate(input, agi) / agi : 0;
    score.factors.push_back({"deduction-to-income", 0.2, ratio > 0.35 ? std::min(10.0, 1 + (ratio - 0.35) * 30) : 1,
                             "Itemized deductions are " + percent1(ratio) + "% of AGI (threshold: 35%)"});
  }
  {
    const bool loss = std::any_of(businesses.begin(), businesses.end(), [](const auto& b) { return b.netProfit < 0; });
    score.factors.push_back({"schedule-c-loss", 0.15, loss ? 8.0 : 1.0,
                             loss ? "Schedule C shows net loss — potential hobby loss risk" : "No Schedule C net losses"});
  }
  {
    const RoundNumberCount count = countRoundDeductions(input);
    const double share = count.present > 0 ? static_cast<double>(count.round) / count.present : 0;
    score.factors.push_back(
        {"round-numbers", 0.1, share > 0.5 ? std::min(10.0, 1 + 8 * share) : 1,
         std::to_string(count.round) + "/" + std::to_string(count.present) + " deduction fields use round dollar amounts"});
  }
  {
    const bool office = std::any_of(businesses.begin(), businesses.end(), [](const auto& b) { return homeOfficeArea(b) > 0; });
    score.factors.push_back(
        {"home-office", 0.1, office ? 5.0 : 1.0, office ? "Home office claimed with Schedule C" : "No home office deduction"});
  }
  {
    const double ratio = agi > 0 ? totalCharity(input) / agi : 0;
    score.factors.push_back({"charity-ratio", 0.15, ratio > 0.2 ? std::min(10.0, 1 + (ratio - 0.2) * 25) : 1,
                             "Charitable contributions are " + percent1(ratio) + "% of AGI (threshold: 20%)"});
  }
  {
    const auto heavy = std::count_if(businesses.begin(), businesses.end(), [](const auto& b) {
      return b.grossReceipts > 0 && b.totalExpenses / b.grossReceipts > 0.6;
    });
    score.factors.push_back({"schedule-c-expenses", 0.1, heavy > 0 ? std::min(10.0, 1 + 3.0 * heavy) : 1,
                             heavy > 0 ? std::to_string(heavy) + " Schedule C business(es) have expenses >60% of receipts"
                                       : "Schedule C expense ratios within normal range"});
  }
  {
    const double rental = result.scheduleE ? result.scheduleE->totalNetIncome : 0;
    const bool large = rental < -25000;
    score.factors.push_back({"rental-losses", 0.1, large ? std::min(10.0, 1 + std::fabs(rental) / 5000) : 1,
                             large ? "Rental losses of $" + amount(std::fabs(rental)) + " exceed $25,000 threshold"
                                   : "Rental losses within normal range"});
  }
  score.factors.push_back({"year-over-year", 0.1, 0, "Year-over-year comparison not available"});

  // A factor scoring 0 has nothing to say (the year-over-year comparison) and
  // stays out of the mean.
  double weighted = 0;
  double weights = 0;
  for (const auto& factor : score.factors) {
    if (!(factor.score > 0)) continue;
    weighted += factor.score * factor.weight;
    weights += factor.weight;
  }
  const double mean = weighted / (weights > 0 ? weights : 1);
  score.overall = static_cast<int>(std::clamp(roundHalfUp(mean), 1.0, 10.0));
  return score;
}

ReviewResult runReview(const TaxComputationInput& input, const TaxComputationResult& result) {
  const auto start = Clock::now();
  ReviewResult review;

  for (const auto& entry : agentRegistry()) {
    const auto agentStart = Clock::now();
    AgentResult agentResult{entry.name, entry.fn(input, result), 0};
    agentResult.durationMs = millisecondsSince(agentStart);
    review.timing.agentTimings[entry.name] = agentResult.durationMs;
    review.agentResults.push_back(std::move(agentResult));
  }

  FindingCollector collector;
  for (const auto& agentResult : review.agentResults) collector.addMany(agentResult.findings);
  review.findings = collector.getFindings();

  review.auditRisk = computeAuditRisk(input, result);
  review.summary.estimatedRefundImpact = estimateRefundImpact(review.findings);
  for (const auto& finding : review.findings) {
    if (finding.severity == Severity::Critical) ++review.summary.criticalCount;
    if (finding.severity == Severity::Warning) ++review.summary.warningCount;
    if (finding.severity == Severity::Suggestion) ++review.summary.suggestionCount;
  }
  review.timing.totalMs = millisecondsSince(start);
  return review;
}

template <class V>
void describe(V& v, AgentResult& r) {
  v.text("agent", r.agent);
  v.list("findings", r.findings);
  v.number("durationMs", r.durationMs);
}

template <class V>
void describe(V& v, AuditRiskFactor& r) {
  v.text("name", r.name);
  v.number("weight", r.weight);
  v.number("score", r.score);
  v.text("description", r.description);
}

template <class V>
void describe(V& v, AuditRiskScore& r) {
  v.integer("overall", r.overall);
  v.list("factors", r.factors);
}

template <class V>
void describe(V& v, ReviewSummary& r) {
  v.integer("criticalCount", r.criticalCount);
  v.integer("warningCount", r.warningCount);
  v.integer("suggestionCount", r.suggestionCount);
  v.number("estimatedRefundImpact", r.estimatedRefundImpact);
}

template <class V>
void describe(V& v, ReviewResult& r) {
  v.list("findings", r.findings);
  v.record("auditRisk", r.auditRisk);
  v.record("summary", r.summary);
  v.list("agentResults", r.agentResults);
  v.record("timing", r.timing, [&r](auto& timing, ReviewTiming& t) {
    timing.number("totalMs", t.totalMs);
    // Registry order rather than the map's alphabetical order, so the timings read like the run.
    timing.record("agentTimings", r.agentResults, [&t](auto& agents, std::vector<AgentResult>& results) {
      for (const AgentResult& result : results) {
        if (const auto it = t.agentTimings.find(result.agent); it != t.agentTimings.end())
          agents.number(result.agent, it->second);
      }
    });
  });
}

Json toJson(const AgentResult& agentResult) {
  return described::JsonWriter::write(agentResult);
}

Json toJson(const AuditRiskScore& score) {
  return described::JsonWriter::write(score);
}

Json toJson(const ReviewSummary& summary) {
  return described::JsonWriter::write(summary);
}

Json toJson(const ReviewResult& review) {
  return described::JsonWriter::write(review);
}

}  // namespace ombrel
