#include "agents/finding.h"

#include "engine/describe.h"

namespace ombrel {

const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::Critical:
      return "critical";
    case Severity::Warning:
      return "warning";
    case Severity::Suggestion:
      return "suggestion";
    case Severity::Info:
      return "info";
  }
  return "info";
}

const char* categoryName(FindingCategory category) {
  switch (category) {
    case FindingCategory::Compliance:
      return "compliance";
    case FindingCategory::Math:
      return "math";
    case FindingCategory::Optimization:
      return "optimization";
    case FindingCategory::Credit:
      return "credit";
    case FindingCategory::AuditRisk:
      return "audit-risk";
    case FindingCategory::Strategy:
      return "strategy";
  }
  return "compliance";
}

const char* impactKindName(ImpactKind kind) {
  switch (kind) {
    case ImpactKind::TaxSaved:
      return "tax-saved";
    case ImpactKind::IncomeDeferred:
      return "income-deferred";
    case ImpactKind::Other:
      return "other";
  }
  return "other";
}

int severityRank(std::string_view severity) {
  if (severity == "critical") return 0;
  if (severity == "warning") return 1;
  if (severity == "suggestion") return 2;
  if (severity == "info") return 3;
  return 99;
}

Json toJson(const Finding& finding) {
  return described::JsonWriter::write(finding);
}

}  // namespace ombrel
