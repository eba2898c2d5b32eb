#include "host/command_table.h"

#include <charconv>
#include <exception>

#include "host/fs_scope.h"

namespace ombrel {

namespace {

constexpr int kFirstYear = 1000;
constexpr int kLastYear = 9999;

const char* expectation(ArgKind kind) {
  switch (kind) {
    case ArgKind::Integer:
      return "expected a whole number";
    case ArgKind::Year:
      return "expected a year";
    case ArgKind::Boolean:
      return "expected true or false";
    case ArgKind::Object:
      return "expected an object";
    case ArgKind::Path:
    case ArgKind::Folder:
    case ArgKind::FolderMayBeMissing:
      return "expected a path";
    default:
      return "expected a string";
  }
}

std::optional<std::int64_t> wholeNumber(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    const auto whole = static_cast<std::int64_t>(number);
    if (static_cast<double>(whole) == number) return whole;
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& digits = value.get_ref<const std::string&>();
  std::int64_t parsed = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return parsed;
}

// The checked form of one argument that was given, or nothing when it is of the wrong kind.
// Paths are checked separately: their refusals carry their own messages.
std::optional<Json> checkedValue(ArgKind kind, const Json& value) {
  switch (kind) {
    case ArgKind::Text:
    case ArgKind::Path:
    case ArgKind::Folder:
    case ArgKind::FolderMayBeMissing:
      if (value.is_string()) return value;
      return std::nullopt;
    case ArgKind::Integer:
      if (const auto number = wholeNumber(value)) return Json(*number);
      return std::nullopt;
    case ArgKind::Year:
      if (const auto number = wholeNumber(value); number && *number >= kFirstYear && *number <= kLastYear) {
        return Json(static_cast<int>(*number));
      }
      return std::nullopt;
    case ArgKind::Boolean:
      if (value.is_boolean()) return value;
      if (value == "true") return Json(true);
      if (value == "false") return Json(false);
      return std::nullopt;
    case ArgKind::Object:
      if (value.is_object()) return value;
      return std::nullopt;
    default:
      return value;
  }
}

// A path argument resolved by the scope, or the refusal in words.
Result<std::string> checkedPath(const FsScope& scope, ArgKind kind, const std::string& given, bool create) {
  switch (kind) {
    case ArgKind::Folder:
      return scope.checkFolder(given, create ? FsScope::Missing::Create : FsScope::Missing::Refuse);
    case ArgKind::FolderMayBeMissing:
      return scope.checkFolder(given, FsScope::Missing::Allow);
    default:
      return scope.check(given);
  }
}

}  // namespace

ArgSpec::ArgSpec(std::string argName, ArgKind argKind, Presence presence)
    : name(std::move(argName)), kind(argKind), optional(presence == Presence::Optional) {
  if (kind == ArgKind::OptionalString) {
    kind = ArgKind::Text;
    optional = true;
  } else if (kind == ArgKind::OptionalAny) {
    kind = ArgKind::Any;
    optional = true;
  }
}

bool CommandArgs::has(const std::string& name) const {
  return m_values.contains(name) && !m_values.at(name).is_null();
}

const std::string& CommandArgs::text(const std::string& name) const {
  return m_values.at(name).get_ref<const std::string&>();
}

std::int64_t CommandArgs::integer(const std::string& name) const {
  return m_values.at(name).get<std::int64_t>();
}

int CommandArgs::year(const std::string& name) const {
  return m_values.at(name).get<int>();
}

bool CommandArgs::flag(const std::string& name) const {
  const auto it = m_values.find(name);
  return it != m_values.end() && it->is_boolean() && it->get<bool>();
}

const Json& CommandArgs::json(const std::string& name) const {
  return m_values.at(name);
}

std::string CommandArgs::textOr(const std::string& name, const std::string& fallback) const {
  return has(name) ? text(name) : fallback;
}

std::int64_t CommandArgs::integerOr(const std::string& name, std::int64_t fallback) const {
  return has(name) ? integer(name) : fallback;
}

int CommandArgs::yearOr(const std::string& name, int fallback) const {
  return has(name) ? year(name) : fallback;
}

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

std::vector<ArgSpec> CommandTable::arguments(const std::string& name) const {
  const auto it = m_entries.find(name);
  return it == m_entries.end() ? std::vector<ArgSpec>{} : it->second.args;
}

Result<Json> CommandTable::invoke(const std::string& name, const Json& args) const {
  const auto it = m_entries.find(name);
  if (it == m_entries.end()) return Result<Json>::failure("command " + name + " not found");
  if (!args.is_object() && !args.is_null()) {
    return Result<Json>::failure("invalid args for command `" + name + "`: arguments must be a JSON object");
  }
  Json checked = args.is_object() ? args : Json::object();
  const auto refuse = [&](const std::string& argument, const std::string& why) {
    return Result<Json>::failure("invalid args `" + argument + "` for command `" + name + "`: " + why);
  };

  // Plain kinds first, so a folder argument sees the checked "create" flag beside it.
  for (const auto& argument : it->second.args) {
    const auto found = checked.find(argument.name);
    if (found == checked.end() || found->is_null()) {
      if (!argument.optional) return refuse(argument.name, "command " + name + " missing required key " + argument.name);
      if (found != checked.end()) checked.erase(found);
      continue;
    }
    auto value = checkedValue(argument.kind, *found);
    if (!value) return refuse(argument.name, std::string("invalid type: ") + expectation(argument.kind));
    *found = std::move(*value);
  }

  // The scope is rebuilt per call: HOME does not change in a running application, and tests
  // that point HOME elsewhere get their own scope.
  std::optional<FsScope> scope;
  for (const auto& argument : it->second.args) {
    if (!isPathKind(argument.kind)) continue;
    const auto found = checked.find(argument.name);
    if (found == checked.end()) continue;
    if (!scope) scope = applicationFsScope();
    const std::string& given = found->get_ref<const std::string&>();
    const bool create = checked.contains("create") && checked.at("create") == true;
    const auto resolved = checkedPath(*scope, argument.kind, given, create);
    if (!resolved) return Result<Json>::failure(resolved.error());
    *found = *resolved;
  }

  try {
    return it->second.handler(CommandArgs(std::move(checked)));
  } catch (const std::exception& error) {
    return Result<Json>::failure(error.what());
  } catch (...) {
    return Result<Json>::failure("command " + name + " failed");
  }
}

}  // namespace ombrel
