#pragma once
// One review observation, as the review agents produce it and the review panel, the command
// line and the assistant show it.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace ombrel {

// Registry names of the seven agents, in registry order. A finding's `agent` is one of these.
inline constexpr const char* kAccuracyAgent = "accuracy";
inline constexpr const char* kDeductionAgent = "deduction";
inline constexpr const char* kCreditAgent = "credit";
inline constexpr const char* kAuditRiskAgent = "auditRisk";
inline constexpr const char* kComplianceAgent = "compliance";
inline constexpr const char* kStrategyAgent = "strategy";
inline constexpr const char* kRetirementStrategyAgent = "retirement-strategy";

// JSON spellings "critical", "warning", "suggestion", "info". Declared in rank order: the
// ordering of findings sorts on this rank, most severe first.
enum class Severity { Critical, Warning, Suggestion, Info };

// Independent of the agent: the accuracy agent reports both compliance and math findings.
// JSON spellings "compliance", "math", "optimization", "credit", "audit-risk", "strategy".
enum class FindingCategory { Compliance, Math, Optimization, Credit, AuditRisk, Strategy };

// JSON spellings "tax-saved", "income-deferred", "other".
enum class ImpactKind { TaxSaved, IncomeDeferred, Other };

const char* severityName(Severity severity);
const char* categoryName(FindingCategory category);
const char* impactKindName(ImpactKind kind);

// The rank used for ordering: critical 0, warning 1, suggestion 2, info 3, anything else 99.
int severityRank(std::string_view severity);
inline int severityRank(Severity severity) {
  return static_cast<int>(severity);
}

// What acting on a planning finding is worth; `dollars` equals the finding's impact.
struct EstimatedImpact {
  double dollars = 0;
  ImpactKind kind = ImpactKind::Other;
};

struct Finding {
  std::string agent;
  Severity severity = Severity::Info;
  FindingCategory category = FindingCategory::Compliance;
  std::string title;
  std::string description;
  double impact = 0;  // dollars at stake; 0 when the rule has no amount
  std::optional<EstimatedImpact> estimatedImpact;
  double confidence = 0;  // 0 to 1
  std::string code;       // unique per rule; the de-duplication key
  std::string recommendation;
  std::optional<std::string> irsReference;
  bool autoFixable = false;          // no rule offers an automatic fix
  std::optional<std::string> field;  // input field concerned: "filingStatus", "primary.ssn"
};

// The JSON forms of the enumerations are their names: "critical", "compliance", "tax-saved".
struct SeverityText {
  static Json write(Severity severity) { return severityName(severity); }
};
struct CategoryText {
  static Json write(FindingCategory category) { return categoryName(category); }
};
struct ImpactKindText {
  static Json write(ImpactKind kind) { return impactKindName(kind); }
};

// The JSON form of the records lists their fields in this order (engine/describe.h).
template <class V>
void describe(V& v, EstimatedImpact& r) {
  v.number("dollars", r.dollars);
  v.value("kind", r.kind, ImpactKindText{});
}

template <class V>
void describe(V& v, Finding& r) {
  v.text("agent", r.agent);
  v.value("severity", r.severity, SeverityText{});
  v.value("category", r.category, CategoryText{});
  v.text("title", r.title);
  v.text("description", r.description);
  v.number("impact", r.impact);
  v.record("estimatedImpact", r.estimatedImpact);
  v.number("confidence", r.confidence);
  v.text("code", r.code);
  v.text("recommendation", r.recommendation);
  v.text("irsReference", r.irsReference);
  v.boolean("autoFixable", r.autoFixable);
  v.text("field", r.field);
}

// Keys in the record's order; optional fields are left out when absent.
Json toJson(const Finding& finding);

}  // namespace ombrel
