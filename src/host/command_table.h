#pragma once
// The one table of operations the front end may call. The Qt bridge and the browser-mode
// server are only transports for it: a call is a name plus a JSON object of arguments, and the
// answer is a JSON value or a plain error string that the front end shows unchanged.
//
// Declared arguments are checked here, before any handler runs: a missing argument, or one of
// the wrong kind, is refused with a message naming the command and the argument.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

enum class ArgKind {
  String,          // required JSON string
  OptionalString,  // string or absent/null
  Any,             // any JSON value, required
  OptionalAny,     // any JSON value or absent
};

struct ArgSpec {
  std::string name;
  ArgKind kind = ArgKind::String;
};

using CommandHandler = std::function<Result<Json>(const Json& args)>;

class CommandTable {
 public:
  // Registers `name`; a second registration of the same name replaces the first.
  void add(const std::string& name, std::vector<ArgSpec> args, CommandHandler handler);
  bool has(const std::string& name) const;
  std::vector<std::string> names() const;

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
