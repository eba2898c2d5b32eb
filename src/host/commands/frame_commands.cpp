// Workspace documents, the application configuration and the logger, for the front end.

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>

#include "assistant/checklist_file.h"
#include "core/app_log.h"
#include "frame/app_config.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "host/commands/register.h"
#include "host/crash_debris.h"
#include "host/native_config_host.h"

namespace ombrel {

namespace {

constexpr std::int64_t kRecentLogLines = 200;

Result<Json> ok(Json value = nullptr) {
  return Result<Json>::success(std::move(value));
}
Result<Json> fail(const std::string& error) {
  return Result<Json>::failure(error);
}

std::string isoTimestampNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[40];
  std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(millis));
  return out;
}

appLog::Level levelFrom(const std::string& name) {
  if (name == "debug") return appLog::Level::Debug;
  if (name == "warn") return appLog::Level::Warn;
  if (name == "error") return appLog::Level::Error;
  return appLog::Level::Info;
}
}  // namespace

void registerFrameCommands(CommandTable& table) {
  table.add("workspace_root", {}, [](const Json&) { return ok(currentWorkspace().root()); });
  // The tax folder must be a folder inside the file-system scope, like every path the page
  // names; with "create": true a missing one is made. The answer is the folder as resolved.
  table.add("set_workspace_root", {{"path", ArgKind::Folder}, {"create", ArgKind::Boolean, Presence::Optional}},
            [](const CommandArgs& args) {
              currentWorkspace().setRoot(args.path("path"));
              removeWorkspaceDebris(currentWorkspace().root());
              return ok(currentWorkspace().root());
            });
  table.add("read_document", {{"name"}}, [](const Json& args) {
    const auto document = currentWorkspace().readDocument(args.at("name").get<std::string>());
    if (!document) return fail(document.error());
    return ok(document.value() ? *document.value() : Json(nullptr));
  });
  table.add("write_document", {{"name"}, {"value", ArgKind::Any}}, [](const Json& args) {
    const Status written = currentWorkspace().writeDocument(args.at("name").get<std::string>(), args.at("value"));
    return written ? ok() : fail(written.error());
  });
  // A form's values merged into its document under the document's lock: the other keys of the
  // document, and anything written meanwhile, are kept. A document held as a list is refused.
  table.add("save_document_fields", {{"name"}, {"values", ArgKind::Object}}, [](const Json& args) {
    const std::string name = args.at("name").get<std::string>();
    const Status written = currentWorkspace().updateDocument(name, [&](const std::optional<Json>& current) {
      if (current && !current->is_object()) return Result<Json>::failure(name + " holds a list, not a single record");
      Json document = current.value_or(Json::object());
      for (const auto& [key, value] : args.at("values").items()) document[key] = value;
      return Result<Json>::success(std::move(document));
    });
    return written ? ok() : fail(written.error());
  });
  table.add("list_documents", {{"folder"}}, [](const Json& args) {
    const auto names = currentWorkspace().listDocuments(args.at("folder").get<std::string>());
    if (!names) return fail(names.error());
    return ok(Json(names.value()));
  });
  table.add("checklist_path", {{"year", ArgKind::Year, Presence::Optional}}, [](const CommandArgs& args) {
    return ok(currentWorkspace().checklistPath(args.yearOr("year", workspaceTaxYear(currentWorkspace()))));
  });

  table.add("load_app_config", {}, [](const Json&) { return ok(appConfig().load()); });
  table.add("set_app_config_value", {{"key"}, {"value", ArgKind::OptionalAny}}, [](const Json& args) {
    const auto it = args.find("value");
    const Status saved =
        appConfig().setValue(args.at("key").get<std::string>(), it == args.end() ? std::nullopt : std::optional<Json>(*it));
    if (!saved) return fail(saved.error());
    return ok(appConfig().load());
  });
  table.add("save_app_config", {{"config", ArgKind::Object}}, [](const CommandArgs& args) {
    const Status saved = appConfig().save(args.json("config"));
    return saved ? ok() : fail(saved.error());
  });
  table.add("reset_app_config", {}, [](const Json&) {
    const Status reset = appConfig().reset();
    return reset ? ok() : fail(reset.error());
  });
  table.add("is_onboarded", {}, [](const Json&) { return ok(appConfig().isOnboarded()); });
  // The chosen folder is checked like the tax folder above before anything is saved.
  table.add("complete_onboarding",
            {{"workingDirectory", ArgKind::Folder},
             {"mode"},
             {"taxYear", ArgKind::Year},
             {"create", ArgKind::Boolean, Presence::Optional}},
            [](const CommandArgs& args) {
              const std::string& dir = args.path("workingDirectory");
              appConfig().completeOnboarding(dir, args.text("mode"), args.year("taxYear"));
              currentWorkspace().setRoot(dir);
              return ok();
            });
  table.add("save_onboarding_draft", {{"step", ArgKind::Any}, {"data", ArgKind::OptionalAny}}, [](const Json& args) {
    const auto data = args.find("data");
    appConfig().saveOnboardingDraft(args.at("step"), data == args.end() ? Json::object() : *data, isoTimestampNow());
    return ok();
  });
  table.add("load_onboarding_draft", {}, [](const Json&) { return ok(appConfig().loadOnboardingDraft()); });
  table.add("clear_onboarding_draft", {}, [](const Json&) {
    appConfig().clearOnboardingDraft();
    return ok();
  });

  table.add("set_debug_logging", {{"enabled", ArgKind::Boolean}}, [](const CommandArgs& args) {
    if (const auto error = appLog::setDebugLogging(args.flag("enabled"))) return fail(*error);
    return ok();
  });
  table.add("is_debug_logging_enabled", {}, [](const Json&) { return ok(appLog::isDebugLoggingEnabled()); });
  table.add("get_log_dir_path", {}, [](const Json&) { return ok(appLog::getLogDirPath()); });
  table.add("read_recent_log_lines", {{"count", ArgKind::Integer, Presence::Optional}}, [](const CommandArgs& args) {
    const std::int64_t count = std::clamp<std::int64_t>(args.integerOr("count", kRecentLogLines), 0, INT_MAX);
    return ok(appLog::readRecentLogLines(static_cast<int>(count)));
  });
  table.add("app_log", {{"level"}, {"scope"}, {"message"}, {"data", ArgKind::OptionalAny}}, [](const Json& args) {
    const auto data = args.find("data");
    appLog::write(levelFrom(args.at("level").get<std::string>()), args.at("scope").get<std::string>(),
                  args.at("message").get<std::string>(), data == args.end() ? std::nullopt : std::optional<Json>(*data));
    return ok();
  });
}

}  // namespace ombrel
