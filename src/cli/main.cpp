// `ombrel`: with a subcommand, the core from a terminal; without one, the application.
// Subcommands compiled in here need only the core; the others run as helper programs beside
// this one (see cli/helper_programs.h).

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli/helper_programs.h"
#include "cli/subcommand.h"
#include "cli/window_launcher.h"
#include "core/app_identity.h"

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: ombrel [subcommand] [options]\n\n"
      << "Without a subcommand, opens the Ombrel window (browser mode when there is no display).\n\n"
      << "Subcommands:\n";
  std::map<std::string, std::string> usages;
  for (const auto& [name, subcommand] : ombrel::cli::subcommands()) usages[name] = subcommand.usage;
  for (const auto& helper : ombrel::cli::helperSubcommands()) usages.emplace(helper.name, helper.usage);
  for (const auto& [name, usage] : usages) out << "  " << usage << "\n";
  out << "  --version                print the version\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) return ombrel::cli::launchApplication(argv[0]);

  const std::string& first = words.front();
  if (first == "--version" || first == "-V") {
    std::cout << ombrel::kProductName << " " << ombrel::kProductVersion << "\n";
    return 0;
  }
  if (first == "--help" || first == "-h" || first == "help") {
    printUsage(std::cout);
    return 0;
  }
  const auto& table = ombrel::cli::subcommands();
  const auto it = table.find(first);
  if (it == table.end() && !ombrel::cli::helperProgram(first).empty()) {
    return ombrel::cli::runHelperProgram(first, std::vector<std::string>(words.begin() + 1, words.end()), std::cerr);
  }
  if (it == table.end()) {
    std::cerr << "ombrel: unknown subcommand '" << first << "'\n\n";
    printUsage(std::cerr);
    return 2;
  }
  const ombrel::cli::Arguments args(std::vector<std::string>(words.begin() + 1, words.end()), it->second.optionsWithValue);
  if (args.error()) {
    std::cerr << "ombrel " << first << ": " << *args.error() << "\n";
    return 2;
  }
  return it->second.run(args, std::cout, std::cerr);
}
