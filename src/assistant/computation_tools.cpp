// The computation and review tools: a quick estimate, which areas hold data, the full return
// computed and explained line by line, and the review agents' findings in a few sentences.

#include <algorithm>
#include <stdexcept>

#include "agents/review.h"
#include "assistant/tool_handlers.h"
#include "engine/tax_rules.h"
#include "engine/workspace_return.h"
#include "frame/workspace_store.h"

namespace ombrel::tools {

namespace {

constexpr const char* kNoTaxpayer = "No taxpayer data found — please complete the taxpayer profile first.";

std::optional<Json> readOrThrow(const WorkspaceStore& workspace, const std::string& name) {
  auto document = workspace.readDocument(name);
  if (!document) throw std::runtime_error(document.error());
  return *document;
}

double amount(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    try {
      std::size_t used = 0;
      const std::string text = value.get<std::string>();
      const double number = std::stod(text, &used);
      return used == text.size() ? number : 0;
    } catch (const std::exception&) {
      return 0;
    }
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return 0;
}

bool truthy(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return !value.get<std::string>().empty();
  return true;
}

std::string plural(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The workspace's return; a missing taxpayer gives nothing, a failing computation throws.
std::optional<WorkspaceReturn> computedReturn(const AssistantToolContext& context) {
  if (!readOrThrow(context.workspace, "taxpayer")) return std::nullopt;
  auto computed = computeWorkspaceReturn(context.workspace);
  if (!computed) throw std::runtime_error(computed.error());
  return std::move(computed).value();
}

Json returnSummary(const TaxComputationResult& federal) {
  return Json{{"agi", federal.agi},
              {"taxableIncome", federal.taxableIncome},
              {"totalTax", federal.totalTax},
              {"refundOrOwed", federal.refundOrOwed}};
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

ToolResult calculateSummary(const AssistantToolContext& context, const Json&) {
  const auto taxpayer = readOrThrow(context.workspace, "taxpayer");
  const auto names = context.workspace.listDocuments("income");
  if (!names) throw std::runtime_error(names.error());
  double income = 0;
  double withholding = 0;
  for (const std::string& name : *names) {
    const auto document = readOrThrow(context.workspace, "income/" + name);
    if (!document) continue;
    const Json records = document->is_array() ? *document : Json::array({*document});
    for (const Json& record : records) {
      if (!record.is_object()) continue;
      if (truthy(record.value("wages", Json()))) income += amount(record["wages"]);
      if (truthy(record.value("fedWithholding", Json()))) withholding += amount(record["fedWithholding"]);
    }
  }
  std::string status = "single";
  if (taxpayer && taxpayer->is_object() && (*taxpayer)["filingStatus"].is_string()) status = (*taxpayer)["filingStatus"];
  const double deduction = standardDeductionFor(status);
  const double taxable = std::max(0.0, income - deduction);
  return ok("Income: $" + formatToolNumber(income) + ", Deduction: $" + formatToolNumber(deduction) + ", Taxable: $" +
                formatToolNumber(taxable) + ", Withholding: $" + formatToolNumber(withholding),
            Json{{"totalIncome", income},
                 {"stdDeduction", deduction},
                 {"taxableIncome", taxable},
                 {"totalWithholding", withholding},
                 {"filingStatus", status}});
}

ToolResult sectionStatus(const AssistantToolContext& context, const Json&) {
  const auto hasKeys = [&](const std::string& name) {
    const auto document = readOrThrow(context.workspace, name);
    return document && document->is_object() && !document->empty();
  };
  const auto incomeNames = context.workspace.listDocuments("income");
  if (!incomeNames) throw std::runtime_error(incomeNames.error());
  const std::vector<std::pair<std::string, bool>> areas = {
      {"Personal", hasKeys("taxpayer")},     {"Income", !incomeNames->empty()}, {"Adjustments", hasKeys("adjustments")},
      {"Deductions", hasKeys("deductions")}, {"Credits", hasKeys("credits")},   {"Payments", hasKeys("payments")},
  };
  Json lines = Json::array();
  std::string message;
  for (const auto& [area, started] : areas) {
    const std::string line = area + (started ? ": has data" : ": not started");
    message += (message.empty() ? "" : ", ") + line;
    lines.push_back(line);
  }
  return ok(message, lines);
}

ToolResult reviewReturn(const AssistantToolContext& context, const Json&) {
  const auto computed = computedReturn(context);
  if (!computed) return refused(kNoTaxpayer);
  const ReviewResult review = runReview(computed->input, computed->federal);
  const ReviewSummary& s = review.summary;
  std::string message = "Audit risk score: " + std::to_string(review.auditRisk.overall * 10) + "/100. Found " +
                        plural(s.criticalCount, "critical issue", "critical issues") + ", " +
                        plural(s.warningCount, "warning", "warnings") + ", " +
                        plural(s.suggestionCount, "suggestion", "suggestions") + ".";
  if (s.estimatedRefundImpact > 0)
    message += " Estimated refund improvement: $" + formatToolNumber(s.estimatedRefundImpact) + ".";
  int shown = 0;
  for (const Severity severity : {Severity::Critical, Severity::Warning, Severity::Suggestion}) {
    for (const Finding& finding : review.findings) {
      if (finding.severity != severity || shown == 5) continue;
      message += " [" + upper(severityName(severity)) + "] " + finding.title + ": " + finding.recommendation;
      ++shown;
    }
  }
  return ok(message, toJson(review));
}

ToolResult computeAndExplain(const AssistantToolContext& context, const Json& args) {
  const auto computed = computedReturn(context);
  if (!computed) return refused(kNoTaxpayer);
  const TaxComputationResult& federal = computed->federal;
  const std::string line = text(args, "line");
  const Json summary = returnSummary(federal);
  for (const LineItem& item : federal.lineItems) {
    if (item.line != line) continue;
    return ok("Line " + item.line + " (" + item.description + "): $" + formatToolNumber(item.value) +
                  ". Please explain this line item to the user — what it represents, how it was calculated, and any relevant "
                  "tax rules.",
              Json{{"lineItem", toJson(item)}, {"summary", summary}});
  }
  std::string lines;
  Json items = Json::array();
  for (const LineItem& item : federal.lineItems) {
    lines += (lines.empty() ? "" : ", ") + item.line;
    items.push_back(toJson(item));
  }
  return ok("No line item \"" + line + "\" found. Available lines: " + lines + ". AGI: $" + formatToolNumber(federal.agi) +
                ", Total tax: $" + formatToolNumber(federal.totalTax) + ", Refund/owed: $" +
                formatToolNumber(federal.refundOrOwed) + ".",
            Json{{"summary", summary}, {"lineItems", items}});
}

}  // namespace ombrel::tools
