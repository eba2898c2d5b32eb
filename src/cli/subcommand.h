#pragma once
// `ombrel <subcommand>`: each subcommand lives in its own file in this folder and registers
// itself with OMBREL_SUBCOMMAND, so adding one touches no shared file.

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::cli {

// The words after the subcommand: flags ("--json"), options with a value ("--workspace DIR"
// or "--workspace=DIR") and positional words, in order.
class Arguments {
 public:
  Arguments(std::vector<std::string> words, std::vector<std::string> optionsWithValue);
  bool flag(const std::string& name) const;                          // "--json"
  std::optional<std::string> option(const std::string& name) const;  // "--workspace"
  const std::vector<std::string>& positional() const { return m_positional; }
  // The first word that is neither a known option nor a flag the subcommand accepts.
  std::optional<std::string> unknown(const std::vector<std::string>& knownFlags) const;
  // Set when an option was given without its value.
  const std::optional<std::string>& error() const { return m_error; }

 private:
  std::map<std::string, std::string> m_options;
  std::vector<std::string> m_flags;
  std::vector<std::string> m_positional;
  std::optional<std::string> m_error;
};

struct Subcommand {
  std::string name;
  std::string usage;  // one line, shown by `ombrel --help`
  std::vector<std::string> optionsWithValue;
  std::function<int(const Arguments& args, std::ostream& out, std::ostream& err)> run;
};

bool registerSubcommand(Subcommand subcommand);
const std::map<std::string, Subcommand>& subcommands();

}  // namespace ombrel::cli

#define OMBREL_CONCAT_INNER(a, b) a##b
#define OMBREL_CONCAT(a, b) OMBREL_CONCAT_INNER(a, b)
#define OMBREL_SUBCOMMAND(...) \
  static const bool OMBREL_CONCAT(ombrelSubcommand_, __LINE__) = ::ombrel::cli::registerSubcommand(__VA_ARGS__)
