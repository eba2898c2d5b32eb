// `ombrel rules --check-update` runs this program: the rules-update check asks the network,
// and only programs that need the HTTP client load it.

#include <ostream>

#include "cli/subcommand.h"
#include "workflows/rules_update_check.h"

namespace {

int runRulesUpdate(const ombrel::cli::Arguments& args, std::ostream& out, std::ostream& err) {
  if (const auto unknown = args.unknown({"--check-update"})) {
    err << "ombrel rules: unknown option " << *unknown << "\n";
    return 2;
  }
  out << ombrel::toDocumentText(ombrel::toJson(ombrel::checkRulesUpdate())) << "\n";
  return 0;
}

}  // namespace

OMBREL_SUBCOMMAND(ombrel::cli::Subcommand{
    "rules-update", "rules-update             whether newer tax rules are published", {}, runRulesUpdate});
