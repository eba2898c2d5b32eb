// The host's native commands: the user configuration folder, the key store, the project root
// and the recognition probe and installer. Argument names and result shapes are fixed because the front end relies on them.

#include <filesystem>

#include "core/event_bus.h"
#include "core/text.h"
#include "host/command_table.h"
#include "host/commands/register.h"
#include "host/config_folder.h"
#include "host/key_store.h"
#include "host/ocr_support.h"
#include "intake/text_recognition.h"

namespace ombrel {

namespace {
#if defined(__APPLE__)
constexpr const char* kPlatformName = "macos";
#else
constexpr const char* kPlatformName = "linux";
#endif

Result<Json> fromPath(const Result<std::string>& path) {
  if (!path) return Result<Json>::failure(path.error());
  return Result<Json>::success(Json(toValidUtf8(*path)));
}

Result<Json> fromStatus(const Status& status) {
  if (!status) return Result<Json>::failure(status.error());
  return Result<Json>::success(Json(nullptr));
}
}  // namespace

std::string currentProjectRoot() {
  std::error_code ec;
  const auto path = std::filesystem::current_path(ec);
  if (ec) return ".";
  return toValidUtf8(path.string());
}

void registerHostCommands(CommandTable& table) {
  // Both take seconds to minutes; the window runs every command on a worker thread, and the
  // installer's lines reach the page as "ocr-install-log" events while it runs.
  // The outside programs, then the built-in engine (builtin_ok, builtin_version) and the platform,
  // so the dialog can show what this system's own packages offer.
  table.add("probe_ocr_capability", {}, [](const Json&) {
    Json status = toJson(probeOcrCapability());
    const RecognitionEngineStatus& builtIn = recognitionEngineStatus();
    status["builtin_ok"] = builtIn.ready;
    status["builtin_version"] = builtIn.version;
    status["platform"] = kPlatformName;
    return Result<Json>::success(std::move(status));
  });
  table.add("install_ocr_support", {}, [](const Json&) {
    const Status installed =
        installOcrSupport([](const std::string& line) { eventBus().emit(events::kOcrInstallLog, Json(line)); });
    if (!installed) return Result<Json>::failure(installed.error());
    return Result<Json>::success(Json(true));
  });
  table.add("get_user_config_dir", {}, [](const Json&) { return fromPath(ensureSecureConfigDir()); });
  table.add("get_user_config_path", {}, [](const Json&) { return fromPath(userConfigFilePath()); });
  table.add("reset_user_config", {}, [](const Json&) { return fromStatus(resetUserConfig()); });

  table.add("store_api_key", {{"service"}, {"key"}}, [](const Json& args) {
    return fromStatus(defaultKeyStore().store(args.at("service").get<std::string>(), args.at("key").get<std::string>()));
  });
  table.add("get_api_key", {{"service"}}, [](const Json& args) {
    const auto key = defaultKeyStore().get(args.at("service").get<std::string>());
    if (!key) return Result<Json>::failure(key.error());
    return Result<Json>::success(key.value() ? Json(*key.value()) : Json(nullptr));
  });
  table.add("delete_api_key", {{"service"}},
            [](const Json& args) { return fromStatus(defaultKeyStore().remove(args.at("service").get<std::string>())); });

  table.add("get_project_root", {}, [](const Json&) { return Result<Json>::success(Json(currentProjectRoot())); });
}

}  // namespace ombrel
