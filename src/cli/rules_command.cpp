// `ombrel rules [--year Y] [--check-update]`: the validated tax rules of a year as JSON, or the
// result of the rules-update check.

#include <charconv>
#include <ostream>
#include <string>

#include "cli/helper_programs.h"
#include "cli/subcommand.h"
#include "engine/tax_rules.h"

namespace {

int runRules(const ombrel::cli::Arguments& args, std::ostream& out, std::ostream& err) {
  if (const auto unknown = args.unknown({"--check-update"})) {
    err << "ombrel rules: unknown option " << *unknown << "\n";
    return 2;
  }
  if (!args.positional().empty()) {
    err << "ombrel rules: unexpected argument '" << args.positional().front() << "'\n";
    return 2;
  }
  // Asking the network needs the HTTP client, which this program does not load.
  if (args.flag("--check-update")) return ombrel::cli::runHelperProgram("rules-update", {}, err);
  int year = ombrel::kDefaultTaxYear;
  if (const auto text = args.option("--year")) {
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), year);
    if (ec != std::errc() || end != text->data() + text->size()) {
      err << "ombrel rules: --year needs a whole year such as 2025, not '" << *text << "'\n";
      return 2;
    }
  }
  const auto rules = ombrel::rulesForYear(year);
  if (!rules) {
    err << "ombrel rules: " << rules.error() << "\n";
    return 1;
  }
  // The open top bracket prints as the sentinel 1e308 it is stored as.
  out << ombrel::toDocumentText(ombrel::toJson(**rules)) << "\n";
  return 0;
}

}  // namespace

OMBREL_SUBCOMMAND(ombrel::cli::Subcommand{
    "rules", "rules [--year Y] [--check-update]  the validated tax rules of a year (default 2025)", {"--year"}, runRules});
