// `ombrel input --workspace DIR [--validate]`: the computation input assembled from a tax
// workspace, as JSON. With --validate the input is checked as the computation checks it, and an
// invalid one ends the command with status 1 and the validator's message.

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "cli/subcommand.h"
#include "engine/computation_input.h"
#include "engine/computation_input_loader.h"
#include "frame/workspace_store.h"

namespace {

int runInput(const ombrel::cli::Arguments& args, std::ostream& out, std::ostream& err) {
  if (const auto unknown = args.unknown({"--validate"})) {
    err << "ombrel input: unknown option " << *unknown << "\n";
    return 2;
  }
  const auto folder = args.option("--workspace");
  if (!folder || !args.positional().empty()) {
    err << "Usage: ombrel input --workspace DIR [--validate]\n";
    return 2;
  }
  // Assembling writes the marshaller notes into the workspace: refuse a mistyped folder rather
  // than create it.
  std::error_code ec;
  if (!std::filesystem::is_directory(*folder, ec)) {
    err << "ombrel input: workspace folder not found: " << *folder << "\n";
    return 1;
  }
  const ombrel::WorkspaceStore store(*folder);
  const ombrel::Json input = ombrel::loadComputationInput(store);
  if (args.flag("--validate")) {
    const auto validated = ombrel::parseComputationInput(input);
    if (!validated) {
      err << validated.error() << "\n";
      return 1;
    }
    out << ombrel::toDocumentText(ombrel::toJson(*validated)) << "\n";
    return 0;
  }
  out << ombrel::toDocumentText(input) << "\n";
  return 0;
}

}  // namespace

OMBREL_SUBCOMMAND(ombrel::cli::Subcommand{
    "input", "input --workspace DIR [--validate]  the computation input assembled from a workspace", {"--workspace"}, runInput});
