#include "cli/subcommand.h"

#include <algorithm>

namespace ombrel::cli {

namespace {
std::map<std::string, Subcommand>& registry() {
  static std::map<std::string, Subcommand> entries;
  return entries;
}
}  // namespace

bool registerSubcommand(Subcommand subcommand) {
  std::string name = subcommand.name;
  registry()[name] = std::move(subcommand);
  return true;
}

const std::map<std::string, Subcommand>& subcommands() {
  return registry();
}

Arguments::Arguments(std::vector<std::string> words, std::vector<std::string> optionsWithValue) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.rfind("--", 0) == 0 && word.size() > 2) {
      const auto equals = word.find('=');
      const std::string name = word.substr(0, equals);
      const bool takesValue = std::find(optionsWithValue.begin(), optionsWithValue.end(), name) != optionsWithValue.end();
      if (takesValue) {
        if (equals != std::string::npos) {
          m_options[name] = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
          m_options[name] = words[++i];
        } else {
          m_error = "option " + name + " needs a value";
        }
      } else {
        m_flags.push_back(word);
      }
    } else {
      m_positional.push_back(word);
    }
  }
}

bool Arguments::flag(const std::string& name) const {
  return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
}

std::optional<std::string> Arguments::option(const std::string& name) const {
  const auto it = m_options.find(name);
  if (it == m_options.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Arguments::unknown(const std::vector<std::string>& knownFlags) const {
  for (const auto& flag : m_flags) {
    if (std::find(knownFlags.begin(), knownFlags.end(), flag) == knownFlags.end()) return flag;
  }
  return std::nullopt;
}

}  // namespace ombrel::cli
