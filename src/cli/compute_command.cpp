// `ombrel compute --workspace DIR [--json]`: the federal return of a tax workspace, computed
// with the rules of its own tax year, and the resident state's return. With --json it prints
// {"federal": ..., "residentState": ..., "stateReturn": ...}; without, a table of every line
// (identifier, description, amount) followed by the totals and the refund or amount owed. An
// input that fails validation, or a year without rules, ends with status 1 and the message.

#include <charconv>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "cli/subcommand.h"
#include "engine/workspace_return.h"
#include "frame/workspace_store.h"

namespace {

// "1,234.56" and "-71.50": two decimals, thousands separators, independent of the locale.
std::string formatAmount(double amount) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "?";
  std::string text(buffer, end);
  if (text == "-0.00") text = "0.00";
  const bool negative = !text.empty() && text.front() == '-';
  std::string digits = negative ? text.substr(1) : text;
  const auto point = digits.find('.');
  std::string grouped;
  for (std::size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (negative ? "-" : "") + grouped + digits.substr(point);
}

// Width on a terminal: one column per UTF-8 character ("§" and "—" are one each).
std::size_t displayWidth(const std::string& text) {
  std::size_t width = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++width;
  }
  return width;
}

std::string padRight(const std::string& text, std::size_t width) {
  const std::size_t w = displayWidth(text);
  return text + std::string(w < width ? width - w : 1, ' ');
}

std::string padLeft(const std::string& text, std::size_t width) {
  const std::size_t w = displayWidth(text);
  return std::string(w < width ? width - w : 0, ' ') + text;
}

void printLines(std::ostream& out, const ombrel::LineItems& lines) {
  constexpr std::size_t kLineWidth = 20, kDescriptionWidth = 84, kAmountWidth = 16;
  out << padRight("Line", kLineWidth) << padRight("Description", kDescriptionWidth) << padLeft("Amount", kAmountWidth) << "\n";
  for (const ombrel::LineItem& item : lines) {
    out << padRight(item.line, kLineWidth) << padRight(item.description, kDescriptionWidth)
        << padLeft(formatAmount(item.value), kAmountWidth) << "\n";
  }
}

void printTable(std::ostream& out, const ombrel::WorkspaceReturn& computed) {
  const ombrel::TaxComputationResult& federal = computed.federal;
  out << "Federal return (" << federal.form << "), tax year " << computed.input.taxYear << ", rules " << federal.rulesVersion
      << "\n\n";
  printLines(out, federal.lineItems);
  out << "\n"
      << padRight("Adjusted gross income", 24) << padLeft(formatAmount(federal.agi), 16) << "\n"
      << padRight("Taxable income", 24) << padLeft(formatAmount(federal.taxableIncome), 16) << "\n"
      << padRight("Total tax", 24) << padLeft(formatAmount(federal.totalTax), 16) << "\n"
      << padRight("Total payments", 24) << padLeft(formatAmount(federal.totalPayments), 16) << "\n";
  if (federal.refundOrOwed >= 0) {
    out << padRight("Refund", 24) << padLeft(formatAmount(federal.refundOrOwed), 16) << "\n";
  } else {
    out << padRight("Amount you owe", 24) << padLeft(formatAmount(-federal.refundOrOwed), 16) << "\n";
  }

  out << "\n";
  const ombrel::StateReturnResult& state = computed.stateReturn;
  if (state.output) {
    out << "State return: " << state.state
        << " worksheet, for reference only: not an SC1040 facsimile and not ready for filing.\n\n";
    printLines(out, state.output->lineItems);
  } else if (state.stateCode.empty()) {
    out << "State return: none computed. No resident state is recorded; South Carolina is the only state "
           "supported. The state liability is unknown, not zero.\n";
  } else {
    out << "State return: none computed for " << state.stateCode
        << ". South Carolina is the only state supported; the state liability is unknown, not zero, and a " << state.stateCode
        << " return may still be due.\n";
  }
}

int runCompute(const ombrel::cli::Arguments& args, std::ostream& out, std::ostream& err) {
  if (const auto unknown = args.unknown({"--json"})) {
    err << "ombrel compute: unknown option " << *unknown << "\n";
    return 2;
  }
  const auto folder = args.option("--workspace");
  if (!folder || !args.positional().empty()) {
    err << "Usage: ombrel compute --workspace DIR [--json]\n";
    return 2;
  }
  // Loading writes the marshaller notes into the workspace: refuse a mistyped folder rather
  // than create it.
  std::error_code ec;
  if (!std::filesystem::is_directory(*folder, ec)) {
    err << "ombrel compute: workspace folder not found: " << *folder << "\n";
    return 1;
  }
  const ombrel::WorkspaceStore store(*folder);
  const auto computed = ombrel::computeWorkspaceReturn(store);
  if (!computed) {
    err << computed.error() << "\n";
    return 1;
  }
  // A document that could not be read is left out of the return: never silently.
  for (const auto& note : computed->unreadable) err << "warning: " << note.message << "\n";
  if (args.flag("--json")) {
    out << ombrel::workspaceReturnText(*computed) << "\n";
  } else {
    printTable(out, *computed);
  }
  return 0;
}

}  // namespace

OMBREL_SUBCOMMAND(ombrel::cli::Subcommand{
    "compute", "compute --workspace DIR [--json]  the federal and state return of a workspace", {"--workspace"}, runCompute});
