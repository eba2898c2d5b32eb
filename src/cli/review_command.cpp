// `ombrel review --workspace DIR [--json]`: loads the workspace, computes the federal return
// with the rules of its tax year and runs the review agents. Prints the review as JSON, or as a
// list grouped by severity with the audit-risk score.

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "agents/agent_support.h"
#include "agents/review.h"
#include "cli/subcommand.h"
#include "core/json.h"
#include "engine/tax_rules.h"
#include "engine/workspace_return.h"
#include "frame/workspace_store.h"

namespace ombrel::cli {

namespace {

struct SeverityGroup {
  Severity severity;
  const char* heading;
};

constexpr SeverityGroup kGroups[] = {
    {Severity::Critical, "Critical"},
    {Severity::Warning, "Warnings"},
    {Severity::Suggestion, "Suggestions"},
    {Severity::Info, "Info"},
};

std::string dollars(double amount) {
  if (!std::isfinite(amount)) return "—";
  return (amount < 0 ? "-$" : "$") + agents::amount(std::fabs(amount));
}

void printReadable(const TaxComputationInput& input, const ReviewResult& review, std::ostream& out) {
  out << "Review of the " << input.taxYear << " return (" << filingStatusName(input.filingStatus) << ")\n";
  out << "Audit risk score: " << review.auditRisk.overall * 10 << "% (" << review.auditRisk.overall << " of 10)\n";
  out << "Critical: " << review.summary.criticalCount << " · Warnings: " << review.summary.warningCount
      << " · Suggestions: " << review.summary.suggestionCount
      << " · Est. refund impact: " << dollars(review.summary.estimatedRefundImpact) << "\n";

  if (review.findings.empty()) {
    out << "\nNo issues found. Your return looks clean.\n";
  }
  for (const auto& group : kGroups) {
    std::vector<const Finding*> members;
    for (const auto& finding : review.findings) {
      if (finding.severity == group.severity) members.push_back(&finding);
    }
    if (members.empty()) continue;
    out << "\n" << group.heading << " (" << members.size() << ")\n";
    for (const Finding* finding : members) {
      out << "  " << finding->title;
      if (finding->impact != 0) out << " — " << dollars(finding->impact);
      out << "  [" << finding->code << ", " << agents::whole(finding->confidence * 100) << "% confidence]\n";
      out << "      " << finding->description << "\n";
      out << "      Recommendation: " << finding->recommendation << "\n";
      if (finding->irsReference) out << "      Reference: " << *finding->irsReference << "\n";
    }
  }
  std::ostringstream total;
  total.precision(3);
  total << std::fixed << review.timing.totalMs;
  out << "\nRan " << review.agentResults.size() << " review agents in " << total.str() << " ms.\n";
}

int runReviewCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (const auto unknown = args.unknown({"--json"})) {
    err << "ombrel review: unknown option " << *unknown << "\n";
    return 2;
  }
  const auto workspace = args.option("--workspace");
  if (!workspace || workspace->empty()) {
    err << "ombrel review: --workspace DIR is required\n";
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(*workspace, error)) {
    err << "ombrel review: no such workspace folder: " << *workspace << "\n";
    return 1;
  }

  const WorkspaceStore store(*workspace);
  const auto computed = computeWorkspaceReturn(store);
  if (!computed) {
    err << "ombrel review: Review failed: " << computed.error() << "\n";
    return 1;
  }
  const TaxComputationInput& input = computed->input;
  const ReviewResult review = runReview(input, computed->federal);
  for (const auto& note : computed->unreadable) err << "warning: " << note.message << "\n";

  if (args.flag("--json")) {
    Json record = toJson(review);
    if (!computed->unreadable.empty()) record["unreadable"] = unreadableJson(computed->unreadable);
    out << toDocumentText(record) << "\n";
  } else {
    printReadable(input, review, out);
  }
  return 0;
}

OMBREL_SUBCOMMAND(Subcommand{"review",
                             "review --workspace DIR [--json]  review the return: findings by severity and the audit-risk score",
                             {"--workspace"},
                             runReviewCommand});

}  // namespace

}  // namespace ombrel::cli
