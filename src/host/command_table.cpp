#include "host/command_table.h"

#include <exception>

namespace ombrel {

void CommandTable::add(const std::string& name, std::vector<ArgSpec> args, CommandHandler handler) {
  m_entries[name] = Entry{std::move(args), std::move(handler)};
}

bool CommandTable::has(const std::string& name) const {
  return m_entries.count(name) > 0;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : m_entries) out.push_back(name);
  return out;
}

Result<Json> CommandTable::invoke(const std::string& name, const Json& args) const {
  const auto it = m_entries.find(name);
  if (it == m_entries.end()) return Result<Json>::failure("command " + name + " not found");
  if (!args.is_object() && !args.is_null()) {
    return Result<Json>::failure("invalid args for command `" + name + "`: arguments must be a JSON object");
  }
  const Json empty = Json::object();
  const Json& given = args.is_object() ? args : empty;
  for (const auto& spec : it->second.args) {
    const auto found = given.find(spec.name);
    const bool present = found != given.end() && !found->is_null();
    const bool required = spec.kind == ArgKind::String || spec.kind == ArgKind::Any;
    if (!present) {
      if (required) {
        return Result<Json>::failure("invalid args `" + spec.name + "` for command `" + name + "`: command " + name +
                                     " missing required key " + spec.name);
      }
      continue;
    }
    const bool wantsString = spec.kind == ArgKind::String || spec.kind == ArgKind::OptionalString;
    if (wantsString && !found->is_string()) {
      return Result<Json>::failure("invalid args `" + spec.name + "` for command `" + name +
                                   "`: invalid type: expected a string");
    }
  }
  try {
    return it->second.handler(given);
  } catch (const std::exception& error) {
    return Result<Json>::failure(error.what());
  } catch (...) {
    return Result<Json>::failure("command " + name + " failed");
  }
}

}  // namespace ombrel
