// `ombrel export --workspace DIR --mode full-service|tax-pro --out DIR [--json]`: writes the
// return folder or the records folder for a tax professional, and prints what it wrote.

#include <cmath>
#include <iostream>

#include "cli/subcommand.h"
#include "frame/workspace_store.h"
#include "host/application_ai.h"
#include "workflows/filing_instructions.h"
#include "workflows/return_export.h"

namespace ombrel::cli {
namespace {

int runExport(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (const auto unknown = args.unknown({"--json"})) {
    err << "ombrel export: unknown option " << *unknown << "\n";
    return 2;
  }
  if (args.error()) {
    err << "ombrel export: " << *args.error() << "\n";
    return 2;
  }
  const auto workspace = args.option("--workspace");
  const auto mode = args.option("--mode");
  const auto outDir = args.option("--out");
  if (!workspace || !mode || !outDir) {
    err << "ombrel export: --workspace, --mode and --out are required\n";
    return 2;
  }
  if (*mode != "full-service" && *mode != "tax-pro") {
    err << "ombrel export: --mode must be full-service or tax-pro\n";
    return 2;
  }
  const bool json = args.flag("--json");
  WorkspaceStore store(*workspace);

  if (*mode == "tax-pro") {
    const Result<std::vector<std::string>> files = exportForTaxPro(store, *outDir, ExportOptions{.complete = runCompletion});
    if (!files) {
      err << "ombrel export: " << files.error() << "\n";
      return 1;
    }
    if (json) {
      out << Json{{"files", files.value()}}.dump(2) << "\n";
    } else {
      out << "Wrote the records for a tax professional:\n";
      for (const auto& file : files.value()) out << "  " << file << "\n";
      out << "  README.md\n";
    }
    return 0;
  }

  const Result<ExportResult> result = generateReturn(store, *outDir);
  if (!result) {
    err << "ombrel export: " << result.error() << "\n";
    return 1;
  }
  if (json) {
    out << toJson(result.value()).dump(2) << "\n";
  } else {
    out << "Wrote " << result->exportDir << ":\n";
    for (const auto& file : result->files) out << "  " << file << "\n";
    out << (result->isRefund ? "Refund: $" : "Owed: $") << formatDollars(std::abs(result->refundOrOwed)) << "\n";
    out << "Validation: " << result->validationErrors << " error(s), " << result->validationWarnings << " warning(s)\n";
  }
  // The folder is written either way, as the export dialog does; errors the IRS would reject
  // make the command fail so a script does not file such a return unnoticed.
  for (const auto& issue : result->validation.warnings) err << "warning [" << issue.code << "] " << issue.message << "\n";
  for (const auto& issue : result->validation.errors) err << "error [" << issue.code << "] " << issue.message << "\n";
  if (result->validationErrors > 0) {
    err << "ombrel export: the return has validation errors; fix them before filing (see summary.md)\n";
    return 1;
  }
  return 0;
}

OMBREL_SUBCOMMAND(Subcommand{
    "export",
    "export --workspace DIR --mode full-service|tax-pro --out DIR [--json]   write the return or tax-pro folder",
    {"--workspace", "--mode", "--out"},
    runExport});

}  // namespace
}  // namespace ombrel::cli
