// The desktop-shell operations the front end relies on: files (fenced by the file-system
// scope), dialogs, opening addresses and files, child processes (fenced by the allow-list),
// well-known folders, the small settings store, the log file and host-event subscriptions.
// Names follow "plugin:<plug-in>|<operation>".
//
// Bytes travel as JSON: a text file as a string (invalid UTF-8 replaced, as the page's decoder
// would), a binary file as base64.

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/app_identity.h"
#include "core/app_log.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/event_bus.h"
#include "core/key_value_store.h"
#include "core/text.h"
#include "host/allow_list.h"
#include "host/command_table.h"
#include "host/commands/register.h"
#include "host/desktop_services.h"
#include "host/file_watcher.h"
#include "host/fs_scope.h"
#include "host/plugin_support.h"

namespace ombrel {

namespace {

namespace fs = std::filesystem;

// A file the page reads whole travels as one reply; a FIFO, a device or a folder is refused.
constexpr std::size_t kMaxReadBytes = 256u << 20;
constexpr std::uintmax_t kLogRotateBytes = appLog::kMaxLogFileBytes;

Result<Json> ok(Json value = nullptr) {
  return Result<Json>::success(std::move(value));
}
Result<Json> fail(const std::string& error) {
  return Result<Json>::failure(error);
}

std::string systemError(const std::error_code& ec) {
  return ec.message();
}

bool flag(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::string text(const Json& object, const char* key) {
  if (!object.is_object()) return "";
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

std::optional<std::int64_t> integer(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) return static_cast<std::int64_t>(value.get<std::uint64_t>());
  if (value.is_string()) {
    const std::string& digits = value.get_ref<const std::string&>();
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error == std::errc() && end == digits.data() + digits.size()) return parsed;
  }
  return std::nullopt;
}

// ---- fs ----

void registerFs(CommandTable& table) {
  table.add("plugin:fs|exists", {{"path", ArgKind::Path}}, [](const CommandArgs& args) {
    std::error_code ec;
    return ok(fs::exists(args.path("path"), ec));
  });

  table.add("plugin:fs|read_text_file", {{"path", ArgKind::Path}}, [](const CommandArgs& args) {
    const std::string& path = args.path("path");
    const auto bytes = readRegularFile(path, kMaxReadBytes);
    if (!bytes) return fail("Failed to read " + path + ": " + bytes.error());
    return ok(toValidUtf8(*bytes));
  });

  table.add("plugin:fs|read_file", {{"path", ArgKind::Path}}, [](const CommandArgs& args) {
    const std::string& path = args.path("path");
    const auto bytes = readRegularFile(path, kMaxReadBytes);
    if (!bytes) return fail("Failed to read " + path + ": " + bytes.error());
    return ok(encodeBase64(*bytes));
  });

  // Replaces the file whole (temporary file + rename), so a failure never leaves half of it.
  // With options.append the text is added to the end instead.
  table.add("plugin:fs|write_text_file", {{"path", ArgKind::Path}, {"data"}, {"options", ArgKind::OptionalAny}},
            [](const CommandArgs& args) {
              const std::string& path = args.path("path");
              if (const auto writable = applicationFsScope().checkWrite(path); !writable) return fail(writable.error());
              const std::string& data = args.text("data");
              const Json options = args.values().value("options", Json::object());
              if (flag(options, "append")) {
                std::ofstream out(path, std::ios::binary | std::ios::app);
                if (!(out << data) || !out.flush()) return fail("Failed to write " + path);
                return ok();
              }
              const Status written = writeFileAtomically(path, data, 0600);
              return written ? ok() : fail(written.error());
            });

  table.add("plugin:fs|mkdir", {{"path", ArgKind::Path}, {"options", ArgKind::OptionalAny}}, [](const CommandArgs& args) {
    const std::string& path = args.path("path");
    if (const auto writable = applicationFsScope().checkWrite(path); !writable) return fail(writable.error());
    std::error_code ec;
    if (flag(args.values().value("options", Json::object()), "recursive")) {
      fs::create_directories(path, ec);
    } else if (!fs::create_directory(path, ec) && !ec) {
      return fail("Failed to create " + path + ": File exists");
    }
    if (ec) return fail("Failed to create " + path + ": " + systemError(ec));
    return ok();
  });

  table.add("plugin:fs|read_dir", {{"path", ArgKind::Path}}, [](const CommandArgs& args) {
    const std::string& path = args.path("path");
    std::error_code ec;
    std::map<std::string, Json> sorted;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      const auto status = it->symlink_status(typeError);
      const std::string name = toValidUtf8(it->path().filename().string());
      sorted[name] = Json{{"name", name},
                          {"isFile", fs::is_regular_file(it->status(typeError))},
                          {"isDirectory", fs::is_directory(it->status(typeError))},
                          {"isSymlink", fs::is_symlink(status)}};
    }
    if (ec) return fail("Failed to read the folder " + path + ": " + systemError(ec));
    Json entries = Json::array();
    for (auto& [name, entry] : sorted) entries.push_back(std::move(entry));
    return ok(std::move(entries));
  });

  // Copies through a temporary file beside the target, so an interrupted copy leaves the old
  // target untouched.
  table.add("plugin:fs|copy_file", {{"fromPath", ArgKind::Path}, {"toPath", ArgKind::Path}}, [](const CommandArgs& args) {
    const std::string& from = args.path("fromPath");
    const std::string& to = args.path("toPath");
    if (const auto writable = applicationFsScope().checkWrite(to); !writable) return fail(writable.error());
    const std::string temporary = to + ".ombrel-copy-" + std::to_string(::getpid());
    std::error_code ec;
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temporary, to, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return fail("Failed to copy " + from + " to " + to + ": " + systemError(ec));
    }
    return ok();
  });

  table.add("plugin:fs|watch", {{"paths", ArgKind::Any}, {"options", ArgKind::OptionalAny}, {"onEvent"}}, [](const Json& args) {
    WatchRequest request;
    const Json& paths = args.at("paths");
    const Json list = paths.is_array() ? paths : Json::array({paths});
    const FsScope scope = applicationFsScope();
    for (const auto& path : list) {
      if (!path.is_string()) return fail("invalid args `paths` for command `plugin:fs|watch`: expected paths");
      const auto checked = scope.check(path.get<std::string>());
      if (!checked) return fail(checked.error());
      request.paths.push_back(*checked);
    }
    const Json options = args.value("options", Json::object());
    if (options.is_object()) {
      if (const auto delay = options.find("delayMs"); delay != options.end()) {
        if (const auto value = integer(*delay)) request.delayMs = static_cast<int>(*value);
      }
    }
    request.recursive = flag(options, "recursive");
    request.channel = args.at("onEvent").get<std::string>();
    return ok(startWatch(std::move(request)));
  });
  table.add("plugin:fs|unwatch", {{"rid", ArgKind::Integer}}, [](const CommandArgs& args) {
    if (!stopWatch(static_cast<std::uint32_t>(args.integer("rid")))) return fail("unknown watch resource");
    return ok();
  });
}

// ---- dialog ----

OpenDialogOptions dialogOptions(const Json& args) {
  OpenDialogOptions options;
  const Json given = args.value("options", Json::object());
  if (!given.is_object()) return options;
  options.directory = flag(given, "directory");
  options.multiple = flag(given, "multiple");
  options.title = text(given, "title");
  options.defaultPath = text(given, "defaultPath");
  if (const auto filters = given.find("filters"); filters != given.end() && filters->is_array()) {
    for (const auto& filter : *filters) {
      FileDialogFilter entry;
      entry.name = text(filter, "name");
      if (const auto extensions = filter.find("extensions"); extensions != filter.end() && extensions->is_array()) {
        for (const auto& extension : *extensions) {
          if (extension.is_string()) entry.extensions.push_back(extension.get<std::string>());
        }
      }
      options.filters.push_back(std::move(entry));
    }
  }
  return options;
}

void registerDialog(CommandTable& table) {
  table.add("plugin:dialog|open", {{"options", ArgKind::OptionalAny}},
            [](const Json& args) { return desktopServices().openDialog(dialogOptions(args)); });
  table.add("plugin:dialog|save", {{"options", ArgKind::OptionalAny}},
            [](const Json& args) { return desktopServices().saveDialog(dialogOptions(args)); });
  table.add("plugin:dialog|message", {{"message"}, {"title", ArgKind::OptionalString}}, [](const Json& args) {
    const Status shown =
        desktopServices().message(args.value("title", std::string(kProductName)), args.at("message").get<std::string>());
    return shown ? ok() : fail(shown.error());
  });
  table.add("plugin:dialog|confirm", {{"message"}, {"title", ArgKind::OptionalString}}, [](const Json& args) {
    const auto answer =
        desktopServices().confirm(args.value("title", std::string(kProductName)), args.at("message").get<std::string>());
    return answer ? ok(*answer) : fail(answer.error());
  });
}

// ---- shell: open ----

void registerShellOpen(CommandTable& table) {
  table.add("plugin:shell|open", {{"path"}, {"with", ArgKind::OptionalString}}, [](const Json& args) {
    const auto target = checkOpenTarget(args.at("path").get<std::string>(), applicationFsScope());
    if (!target) return fail(target.error());
    const Status opened = desktopServices().openExternally(*target);
    return opened ? ok() : fail(opened.error());
  });
}

// ---- shell: child processes, by allow-list entry only ----

Result<std::vector<std::string>> argumentList(const Json& args, const std::string& command) {
  std::vector<std::string> list;
  const auto it = args.find("args");
  if (it == args.end() || it->is_null()) return Result<std::vector<std::string>>::success(list);
  if (!it->is_array()) {
    return Result<std::vector<std::string>>::failure("invalid args `args` for command `" + command +
                                                     "`: expected a list of strings");
  }
  for (const auto& item : *it) {
    if (!item.is_string()) {
      return Result<std::vector<std::string>>::failure("invalid args `args` for command `" + command +
                                                       "`: expected a list of strings");
    }
    list.push_back(item.get<std::string>());
  }
  return Result<std::vector<std::string>>::success(list);
}

Json outcomeJson(const ProcessOutcome& outcome) {
  return Json{{"code", outcome.exitCode ? Json(*outcome.exitCode) : Json(nullptr)},
              {"signal", outcome.signal ? Json(*outcome.signal) : Json(nullptr)},
              {"stdout", toValidUtf8(outcome.standardOutput)},
              {"stderr", toValidUtf8(outcome.standardError)}};
}

void registerShellProcesses(CommandTable& table) {
  table.add("plugin:shell|execute", {{"program"}, {"args", ArgKind::OptionalAny}, {"options", ArgKind::OptionalAny}},
            [](const Json& args) {
              const auto list = argumentList(args, "plugin:shell|execute");
              if (!list) return fail(list.error());
              const auto outcome = executeAllowListed(args.at("program").get<std::string>(), *list);
              if (!outcome) return fail(outcome.error());
              return ok(outcomeJson(*outcome));
            });

  // The request is checked before anything starts, so a refusal rejects the call itself; the
  // child then runs on its own thread and reports on the caller's channel:
  //   {"event": "Stdout" | "Stderr", "payload": line}, {"event": "Terminated", "payload": {code,
  //   signal}}, or {"event": "Error", "payload": message}.
  // The answer is this run's id (not an operating-system process id).
  table.add("plugin:shell|spawn", {{"program"}, {"args", ArgKind::OptionalAny}, {"options", ArgKind::OptionalAny}, {"onEvent"}},
            [](const Json& args) {
              const auto list = argumentList(args, "plugin:shell|spawn");
              if (!list) return fail(list.error());
              const std::string program = args.at("program").get<std::string>();
              if (const auto checked = checkAllowListed(AllowListMode::Spawn, program, *list); !checked) {
                return fail(checked.error());
              }
              static std::atomic<std::uint32_t> nextRun{1};
              const std::uint32_t run = nextRun++;
              const std::string channel = args.at("onEvent").get<std::string>();
              std::thread([program, arguments = *list, channel] {
                const auto emit = [&channel](const char* event, Json payload) {
                  eventBus().emit(channel, Json{{"event", event}, {"payload", std::move(payload)}});
                };
                SpawnCallbacks callbacks;
                callbacks.onStdoutLine = [&](const std::string& line) { emit("Stdout", toValidUtf8(line)); };
                callbacks.onStderrLine = [&](const std::string& line) { emit("Stderr", toValidUtf8(line)); };
                const auto outcome = spawnAllowListed(program, arguments, callbacks);
                if (!outcome) {
                  emit("Error", outcome.error());
                  return;
                }
                const Json result = outcomeJson(*outcome);
                emit("Terminated", Json{{"code", result["code"]}, {"signal", result["signal"]}});
              }).detach();
              return ok(run);
            });
}

// ---- path ----

void registerPath(CommandTable& table) {
  table.add("plugin:path|resolve_directory", {{"directory", ArgKind::Any}, {"path", ArgKind::OptionalString}},
            [](const Json& args) {
              const auto folder = knownDirectory(args.at("directory"));
              if (!folder) return fail(folder.error());
              const std::string relative = args.value("path", "");
              if (relative.empty()) return ok(*folder);
              if (relative.front() == '/' || relative.find("..") != std::string::npos) {
                return fail("Invalid path: " + relative);
              }
              return ok(*folder + "/" + relative);
            });
}

// ---- store ----

struct StoreRegistry {
  std::mutex mutex;
  std::map<std::uint32_t, std::shared_ptr<KeyValueStore>> byId;
  std::map<std::string, std::uint32_t> idByPath;
  std::uint32_t nextId = 1;
};

StoreRegistry& stores() {
  static auto* registry = new StoreRegistry();
  return *registry;
}

Result<std::shared_ptr<KeyValueStore>> storeFor(std::int64_t id) {
  auto& registry = stores();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.byId.find(static_cast<std::uint32_t>(id));
  if (it == registry.byId.end()) return Result<std::shared_ptr<KeyValueStore>>::failure("unknown store resource");
  return Result<std::shared_ptr<KeyValueStore>>::success(it->second);
}

void registerStore(CommandTable& table) {
  // One store object per file: loading "settings.json" twice shares the same values.
  table.add("plugin:store|load", {{"path"}}, [](const Json& args) {
    const auto file = storeFilePath(args.at("path").get<std::string>());
    if (!file) return fail(file.error());
    auto& registry = stores();
    std::lock_guard lock(registry.mutex);
    if (const auto known = registry.idByPath.find(*file); known != registry.idByPath.end()) return ok(known->second);
    auto store = std::make_shared<KeyValueStore>(*file);
    if (const Status loaded = store->load(); !loaded) return fail(loaded.error());
    const std::uint32_t id = registry.nextId++;
    registry.byId[id] = store;
    registry.idByPath[*file] = id;
    return ok(id);
  });
  table.add("plugin:store|get", {{"rid", ArgKind::Integer}, {"key"}}, [](const CommandArgs& args) {
    const auto store = storeFor(args.integer("rid"));
    if (!store) return fail(store.error());
    return ok((*store)->get(args.text("key")).value_or(Json(nullptr)));
  });
  table.add("plugin:store|set", {{"rid", ArgKind::Integer}, {"key"}, {"value", ArgKind::OptionalAny}},
            [](const CommandArgs& args) {
              const auto store = storeFor(args.integer("rid"));
              if (!store) return fail(store.error());
              (*store)->set(args.text("key"), args.values().value("value", Json(nullptr)));
              return ok();
            });
  table.add("plugin:store|delete", {{"rid", ArgKind::Integer}, {"key"}}, [](const CommandArgs& args) {
    const auto store = storeFor(args.integer("rid"));
    if (!store) return fail(store.error());
    return ok((*store)->remove(args.text("key")));
  });
  table.add("plugin:store|save", {{"rid", ArgKind::Integer}}, [](const CommandArgs& args) {
    const auto store = storeFor(args.integer("rid"));
    if (!store) return fail(store.error());
    if (const Status saved = (*store)->save(); !saved) return fail(saved.error());
    // The logger reads the debug switch from this file once per run; keep it in step when the
    // page changes it here.
    if ((*store)->path() == settingsStorePath()) {
      const auto debug = (*store)->get("debugLogging");
      if (debug && debug->is_boolean() && debug->get<bool>() != appLog::isDebugLoggingEnabled()) {
        appLog::setDebugLogging(debug->get<bool>());
      }
    }
    return ok();
  });
}

// ---- log ----

void registerLog(CommandTable& table) {
  table.add("plugin:log|log", {{"level", ArgKind::Any}, {"message"}, {"location", ArgKind::OptionalString}},
            [](const Json& args) {
              const Status written = appendToLogFile(logLevelName(args.at("level")), args.value("location", ""),
                                                     args.at("message").get<std::string>(), kLogRotateBytes);
              return written ? ok() : fail(written.error());
            });
}

// ---- event ----

struct ListenerRegistry {
  std::mutex mutex;
  std::map<std::uint32_t, std::string> events;
  std::uint32_t nextId = 1;
};

ListenerRegistry& listeners() {
  static auto* registry = new ListenerRegistry();
  return *registry;
}

// Every host event already reaches the page through the transport; the page's bridge hands it
// to its own listeners. The ids here let the page pair listen and unlisten the usual way.
void registerEvent(CommandTable& table) {
  table.add("plugin:event|listen", {{"event"}, {"handler", ArgKind::OptionalAny}}, [](const Json& args) {
    auto& registry = listeners();
    std::lock_guard lock(registry.mutex);
    const std::uint32_t id = registry.nextId++;
    registry.events[id] = args.at("event").get<std::string>();
    return ok(id);
  });
  table.add("plugin:event|unlisten", {{"event"}, {"eventId", ArgKind::Integer}}, [](const CommandArgs& args) {
    auto& registry = listeners();
    std::lock_guard lock(registry.mutex);
    registry.events.erase(static_cast<std::uint32_t>(args.integer("eventId")));
    return ok();
  });  // The page publishes the screens' requests on the shared bus, where the host's own parts and
  // every connected page see them. Events that announce what the core did (a saved document,
  // installer output, reply pieces) come only from the core, so the page cannot fake them.
  table.add("plugin:event|emit", {{"event"}, {"payload", ArgKind::OptionalAny}}, [](const Json& args) {
    static const std::set<std::string> kPagePublished = {events::kNavigateTo, events::kRenderView,   events::kDismissView,
                                                         events::kFillField,  events::kItemSelected, events::kSectionComplete,
                                                         events::kExportOpen};
    const std::string event = args.at("event").get<std::string>();
    if (!kPagePublished.count(event)) return fail("event `" + event + "` cannot be emitted by the page");
    eventBus().emit(event, args.value("payload", Json()));
    return ok();
  });
}

// ---- process ----

void registerProcess(CommandTable& table) {
  table.add("plugin:process|exit", {{"code", ArgKind::Integer, Presence::Optional}}, [](const CommandArgs& args) {
    desktopServices().exitApplication(static_cast<int>(args.integerOr("code", 0)));
    return ok();
  });
  table.add("plugin:process|restart", {}, [](const Json&) {
    const Status restarted = desktopServices().restartApplication();
    return restarted ? ok() : fail(restarted.error());
  });
}

}  // namespace

void registerPluginCommands(CommandTable& table) {
  registerStore(table);
  registerFs(table);
  registerShellOpen(table);
  registerShellProcesses(table);
  registerDialog(table);
  registerProcess(table);
  registerLog(table);
  registerPath(table);
  registerEvent(table);
}

}  // namespace ombrel
