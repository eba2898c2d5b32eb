#include "workflows/export_documents.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/text.h"
#include "forms/field_maps.h"
#include "workflows/filing_instructions.h"

namespace ombrel {
namespace {

double number(const Json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return 0;
  const double value = found->get<double>();
  return std::isfinite(value) ? value : 0;
}

const Json& lineItems(const Json& federal) {
  static const Json empty = Json::array();
  if (!federal.is_object()) return empty;
  const auto found = federal.find("lineItems");
  return found != federal.end() && found->is_array() ? *found : empty;
}

std::string lineOf(const Json& item) {
  const auto found = item.find("line");
  return found != item.end() && found->is_string() ? found->get<std::string>() : std::string();
}

double valueOf(const Json& item) {
  return number(item, "value");
}

bool nonZeroLine(const LineItems& items, const std::string& line) {
  for (const LineItem& item : items) {
    if (item.line == line && item.value != 0 && std::isfinite(item.value)) return true;
  }
  return false;
}

// Whether any row of a form that is filled from line items would print a non-zero amount. A
// schedule carrying such an amount belongs in the packet whatever its inclusion rule says, so
// no computed amount (an education credit on Schedule 3, say) is left off every form.
bool printsAnAmount(const std::string& formKey, const LineItems& items) {
  // Form 8949 lists every sale of its boxes, a sale without gain or loss among them.
  if (formKey == "f8949") {
    for (const LineItem& item : items) {
      for (const std::string_view listed : form8949ScheduleDLines()) {
        if (item.line == listed) return true;
      }
    }
    return false;
  }
  for (const auto& row : formFieldMap(formKey)) {
    if (row.source == RowSource::LineItem && nonZeroLine(items, row.lineNumber)) return true;
  }
  return false;
}

std::string dollars(double amount) {
  return amount < 0 ? "-$" + formatDollars(-amount) : "$" + formatDollars(amount);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const char* const kTaxProSummaryInstructions =
    "You are a tax document summary writer. Given the structured tax data (JSON files for income, deductions, credits, "
    "etc.) and the checklist status, generate a clear narrative summary suitable for a tax professional.\n"
    "\n"
    "The summary should include:\n"
    "- Filing status and dependents\n"
    "- Total income by source (W-2, 1099, Schedule C, Schedule E)\n"
    "- Key deductions (mortgage interest, property taxes, business expenses)\n"
    "- Credits claimed (child tax, premium tax, etc.)\n"
    "- Estimated tax liability or refund\n"
    "- List of attached documents\n"
    "- Any items that are incomplete or need attention\n"
    "- Notes about changes from prior year (if known)\n"
    "\n"
    "Write in clear, professional language. Use dollar amounts formatted with commas. Organize by section matching the "
    "tax return structure.";

std::vector<std::string> selectPacketForms(const TaxComputationResult& federal) {
  // Form 1040 always; every other form exactly when it prints an amount: a schedule whose
  // amounts are all zero (an empty Schedule 1 beside a child credit, a Schedule B under the
  // threshold) is not part of a return, and no computed amount is left off every form.
  std::vector<std::string> forms;
  for (const PacketForm& form : packetForms()) {
    if (form.key == "f1040" || printsAnAmount(form.key, federal.lineItems)) forms.push_back(form.key);
  }
  return forms;
}

std::string isoTimestamp(std::chrono::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis < 0 ? 0 : millis));
  return buffer;
}

std::string renderFreeFileGuide(int taxYear, const Json& federal) {
  std::vector<std::string> lines;
  lines.push_back("# Ombrel " + std::to_string(taxYear) + " Free E-File Copy Companion");
  lines.push_back("");
  lines.push_back(std::string("Use this line-by-line cheat sheet to copy your locally computed return into IRS Direct File (`") +
                  kIrsDirectFileUrl + "`) or IRS Free File / FreeTaxUSA in under 3 minutes, or hand this folder to your CPA.");
  lines.push_back("");
  lines.push_back("## Form 1040 Line-by-Line Values");
  lines.push_back("");
  lines.push_back("| Line | Description | Computed Amount |");
  lines.push_back("|------|-------------|-----------------|");
  for (const auto& item : lineItems(federal)) {
    if (!item.is_object()) continue;
    std::string description = item.value("description", std::string());
    // A table cell cannot hold a bar or a line break.
    for (char& c : description) {
      if (c == '|' || c == '\n' || c == '\r') c = ' ';
    }
    lines.push_back("| **" + lineOf(item) + "** | " + description + " | " + dollars(valueOf(item)) + " |");
  }
  lines.push_back("");
  lines.push_back("## Summary Totals");
  lines.push_back("");
  lines.push_back("- **Adjusted Gross Income (Line 11):** " + dollars(number(federal, "agi")));
  lines.push_back("- **Taxable Income (Line 15):** " + dollars(number(federal, "taxableIncome")));
  lines.push_back("- **Total Tax (Line 24):** " + dollars(number(federal, "totalTax")));
  lines.push_back("- **Total Payments (Line 33):** " + dollars(number(federal, "totalPayments")));
  const double refundOrOwed = number(federal, "refundOrOwed");
  if (refundOrOwed >= 0) {
    lines.push_back("- **Federal Refund (Line 34):** " + dollars(refundOrOwed));
  } else {
    lines.push_back("- **Federal Balance Due (Line 37):** " + dollars(std::fabs(refundOrOwed)));
  }
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

std::string renderReturnSummary(const ReturnSummaryFacts& facts) {
  const Json& federal = facts.federal;
  std::string md = "# Ombrel " + std::to_string(facts.taxYear) + " Tax Return Summary\n\n";
  md += "Generated: " + facts.generatedAt + "\n";
  md += "Taxpayer: " + facts.taxpayerName + "\n";
  md += "Filing Status: " + upper(facts.filingStatus) + "\n";
  md += "Tax Year: " + std::to_string(facts.taxYear) + "\n\n";
  md += "## Key Figures\n\n";
  md += "- **AGI:** " + dollars(number(federal, "agi")) + "\n";
  md += "- **Taxable Income:** " + dollars(number(federal, "taxableIncome")) + "\n";
  md += "- **Total Tax:** " + dollars(number(federal, "totalTax")) + "\n";
  md += "- **Total Payments:** " + dollars(number(federal, "totalPayments")) + "\n";
  const double refundOrOwed = number(federal, "refundOrOwed");
  md += refundOrOwed >= 0 ? "- **Refund:** " + dollars(refundOrOwed) + "\n"
                          : "- **Amount Owed:** " + dollars(std::fabs(refundOrOwed)) + "\n";
  md += "\n## Validation\n\n";
  md += "- Errors: " + std::to_string(facts.validation.errors.size()) + "\n";
  md += "- Warnings: " + std::to_string(facts.validation.warnings.size()) + "\n";

  md += "\n## State Return\n\n";
  const Json& state = facts.stateReturn;
  const bool southCarolina = state.is_object() && state.value("state", std::string()) == "SC";
  if (southCarolina && !state.contains("output")) {
    // South Carolina, but the year's figures are not known yet.
    md += "- **No state return was computed.** " + state.value("reason", std::string()) + "\n";
    md += "- Your state liability is **unknown, not zero**. You must still file a SC return.\n";
  } else if (!southCarolina) {
    std::string code = state.is_object() ? state.value("stateCode", std::string()) : std::string();
    if (code.empty()) code = facts.residentState;
    if (!code.empty()) {
      md += "- **No state return was computed.** Ombrel supports South Carolina only; your resident state is **" + code + "**.\n";
      md += "- Your state liability is **unknown, not zero**. You must still file a " + code +
            " return if that state requires one.\n";
    } else {
      md += "- **No state return was computed.** No resident state is recorded on this return.\n";
      md += "- Your state liability is **unknown, not zero**. You must still file a state return if that state requires one.\n";
    }
  } else {
    const Json output = state.contains("output") ? state.at("output") : Json::object();
    md += "**South Carolina (SC1040)** — worksheet only, not filing-ready.\n\n";
    md += "- **SC Taxable Income:** " + dollars(number(output, "scTaxableIncome")) + "\n";
    md += "- **SC Income Tax:** " + dollars(number(output, "scTax")) + "\n";
    md += "- **SC Credits:** " + dollars(number(output, "scCredits")) + "\n";
    md += "- **SC Tax After Credits:** " + dollars(number(output, "scTaxAfterCredits")) + "\n";
    md += "- **SC Withholding (W-2 box 17):** " + dollars(number(output, "scWithholding")) + "\n";
    const double scBalance = number(output, "scRefundOrOwed");
    md += scBalance >= 0 ? "- **SC Refund:** " + dollars(scBalance) + "\n"
                         : "- **SC Amount Owed:** " + dollars(std::fabs(scBalance)) + "\n";
    md += "\n";
    md += "These figures are computed from the federal return above for your own reference\n";
    md += "and to hand to whoever files. This is not an SC1040 form facsimile. South Carolina\n";
    md += "requires prior approval before software-produced forms may be filed.\n";
  }
  if (!facts.validation.errors.empty()) {
    md += "\n### Errors (must fix before filing)\n\n";
    for (const auto& issue : facts.validation.errors) md += "- [" + issue.code + "] " + issue.message + "\n";
  }
  if (!facts.validation.warnings.empty()) {
    md += "\n### Warnings (review before filing)\n\n";
    for (const auto& issue : facts.validation.warnings) md += "- [" + issue.code + "] " + issue.message + "\n";
  }
  return md;
}

std::string renderReturnReadme(int taxYear, const std::string& generatedAt, const std::vector<std::string>& files) {
  std::string md = "# Ombrel " + std::to_string(taxYear) + " Return\n\n";
  md += "Generated: " + generatedAt + "\n\n";
  md += "## Contents\n\n";
  for (const auto& file : files) md += "- " + file + "\n";
  md += "\n## Next Steps\n\n";
  md += "See `filing-instructions.md` for step-by-step filing instructions.\n";
  md += "Review `summary.md` for key figures and any validation issues.\n";
  return md;
}

ChecklistProgress countChecklist(const std::string& checklist) {
  ChecklistProgress progress;
  for (const std::string& line : splitLines(checklist)) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '-') continue;
    ++i;
    const std::size_t spaces = i;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == spaces || i + 2 >= line.size() || line[i] != '[' || line[i + 2] != ']') continue;
    const char box = line[i + 1];
    if (box != ' ' && box != 'x' && box != 'X') continue;
    ++progress.total;
    if (box != ' ') ++progress.checked;
  }
  if (progress.total > 0) {
    progress.percent = static_cast<int>(std::floor(100.0 * progress.checked / progress.total + 0.5));
  }
  return progress;
}

std::string renderTaxProReadme(int taxYear, const std::string& generatedAt, const ChecklistProgress& progress,
                               const std::vector<std::string>& files, const std::vector<std::string>& leftOut) {
  std::string md = "# Ombrel " + std::to_string(taxYear) + " Export\n\n";
  md += "Generated: " + generatedAt + "\n";
  md += "Completion: " + std::to_string(progress.checked) + "/" + std::to_string(progress.total) + " (" +
        std::to_string(progress.percent) + "%)\n\n";
  md += "## Contents\n";
  for (const auto& file : files) md += "- " + file + "\n";
  if (!leftOut.empty()) {
    md += "\n## Left out\n";
    for (const auto& message : leftOut) md += "- " + message + "\n";
  }
  return md;
}

}  // namespace ombrel
