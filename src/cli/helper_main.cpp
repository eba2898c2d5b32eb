// The main function of every `ombrel-<subcommand>` program: it holds exactly one subcommand
// and runs it with the words after the program's name, answering as `ombrel <subcommand>` would.

#include <iostream>
#include <string>
#include <vector>

#include "cli/subcommand.h"

int main(int argc, char** argv) {
  const auto& table = ombrel::cli::subcommands();
  if (table.size() != 1) {
    std::cerr << "ombrel: a helper program must hold exactly one subcommand\n";
    return 2;
  }
  const ombrel::cli::Subcommand& subcommand = table.begin()->second;
  const ombrel::cli::Arguments args(std::vector<std::string>(argv + 1, argv + argc), subcommand.optionsWithValue);
  if (args.error()) {
    std::cerr << "ombrel " << subcommand.name << ": " << *args.error() << "\n";
    return 2;
  }
  return subcommand.run(args, std::cout, std::cerr);
}
