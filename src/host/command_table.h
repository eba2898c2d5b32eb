#pragma once
// The one table of operations the front end may call. The Qt bridge and the browser-mode
// server are only transports for it: a call is a name plus a JSON object of arguments, and the
// answer is a JSON value or a plain error string that the front end shows unchanged.
//
// Each command declares its arguments with a kind, and the table owns what a kind means: a
// missing argument, one of the wrong kind, or a path that leaves the file-system scope is
// refused here, with a message naming the command and the argument, before any handler runs.
// Handlers receive the checked values (a year as a number, a path resolved and inside the
// scope) and do no parsing of their own.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

enum class ArgKind {
  Text,     // a JSON string
  Integer,  // a whole number, or a string of digits ("200")
  Year,     // a four-digit year, as a number or a string ("2025")
  Boolean,  // true or false, or the strings "true" and "false"
  Object,   // a JSON object
  Any,      // any JSON value
  Path,     // a file or folder inside the file-system scope; need not exist yet
  Folder,   // an existing folder inside the scope; created when the call also says "create": true
  // A folder inside the scope that need not exist yet: a missing one is accepted and not created
  // (the first write into it makes it); a file, or a path below a file, is refused.
  FolderMayBeMissing,
  // Spellings from before arguments could be marked optional; registrations may still use them.
  String = Text,
  OptionalString = 100,
  OptionalAny = 101,
};

enum class Presence { Required, Optional };

// Path, Folder and FolderMayBeMissing: the kinds the file-system scope checks.
constexpr bool isPathKind(ArgKind kind) {
  return kind == ArgKind::Path || kind == ArgKind::Folder || kind == ArgKind::FolderMayBeMissing;
}

struct ArgSpec {
  ArgSpec(std::string argName, ArgKind argKind = ArgKind::Text, Presence presence = Presence::Required);
  ArgSpec(const char* argName, ArgKind argKind = ArgKind::Text, Presence presence = Presence::Required)
      : ArgSpec(std::string(argName), argKind, presence) {}

  std::string name;
  ArgKind kind = ArgKind::Text;
  bool optional = false;
};

// The checked arguments of one call. Every declared argument that was given is present in its
// checked form (absent and null optional arguments are left out); undeclared arguments pass
// through unchanged. It converts to the JSON object itself for handlers written against JSON.
class CommandArgs {
 public:
  explicit CommandArgs(Json values) : m_values(std::move(values)) {}

  bool has(const std::string& name) const;
  const std::string& text(const std::string& name) const;
  std::int64_t integer(const std::string& name) const;
  int year(const std::string& name) const;
  bool flag(const std::string& name) const;
  // A path argument (any of the path kinds): absolute, "~" expanded, symbolic links resolved,
  // inside the scope.
  const std::string& path(const std::string& name) const { return text(name); }
  const Json& json(const std::string& name) const;

  // The optional argument, or `fallback` when the call left it out.
  std::string textOr(const std::string& name, const std::string& fallback) const;
  std::int64_t integerOr(const std::string& name, std::int64_t fallback) const;
  int yearOr(const std::string& name, int fallback) const;

  const Json& values() const { return m_values; }
  operator const Json&() const { return m_values; }

 private:
  Json m_values;
};

using CommandHandler = std::function<Result<Json>(const CommandArgs& args)>;

class CommandTable {
 public:
  // Registers `name`; a second registration of the same name replaces the first.
  void add(const std::string& name, std::vector<ArgSpec> args, CommandHandler handler);
  bool has(const std::string& name) const;
  std::vector<std::string> names() const;
  // The declared arguments of a registered command (empty for an unknown name).
  std::vector<ArgSpec> arguments(const std::string& name) const;

  // Never throws: an exception escaping a handler becomes its error text.
  Result<Json> invoke(const std::string& name, const Json& args) const;

 private:
  struct Entry {
    std::vector<ArgSpec> args;
    CommandHandler handler;
  };
  std::map<std::string, Entry> m_entries;
};

// The application's table with every subsystem's commands registered (built on first use).
const CommandTable& commandTable();

}  // namespace ombrel
