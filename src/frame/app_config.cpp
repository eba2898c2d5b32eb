#include "frame/app_config.h"

#include <filesystem>
#include <functional>

#include "core/app_log.h"
#include "core/atomic_file.h"
#include "core/file_lock.h"
#include "core/json_parse.h"
#include "frame/config_host.h"
#include "frame/workspace_store.h"

namespace ombrel {

namespace fs = std::filesystem;

namespace {
constexpr const char* kScope = "appConfig";

// Changes that set no API key report no key-store failure.
bool noApiKey(const std::string&) {
  return false;
}

// What the user can do when the key store refuses a key; the settings page shows it in place.
std::string keyStoreFailure(const std::string& field, const std::string& reason) {
  return "The API key (" + field + ") could not be saved in the system key store: " + reason +
         ". Start the keyring (GNOME Keyring or another Secret Service) and save again, or keep the key for this "
         "session only: it is not written anywhere and is gone when Ombrel closes.";
}
// On load only these three fields are filled from the store (the camel-case OpenRouter
// spelling follows through setValue).
const std::vector<std::pair<std::string, std::string>> kKeysFilledOnLoad = {
    {"anthropicApiKey", "anthropic"}, {"openrouterApiKey", "openrouter"}, {"geminiApiKey", "gemini"}};
}  // namespace

const std::vector<std::pair<std::string, std::string>>& apiKeyServices() {
  static const std::vector<std::pair<std::string, std::string>> services = {{"anthropicApiKey", "anthropic"},
                                                                            {"openrouterApiKey", "openrouter"},
                                                                            {"openRouterApiKey", "openrouter"},
                                                                            {"geminiApiKey", "gemini"}};
  return services;
}

AppConfigStore::AppConfigStore(ConfigHost& host, WorkspaceStore& workspace, int currentYear)
    : m_host(host), m_workspace(workspace), m_currentYear(currentYear) {}

Json AppConfigStore::defaults(int currentYear) {
  Json record = Json::object();
  record["onboarded"] = false;
  record["workingDirectory"] = "";
  record["mode"] = "document-prep";
  record["taxYear"] = currentYear - 1;
  record["voiceEnabled"] = true;
  record["theme"] = "system";
  record["geminiModel"] = "gemini-3.1-flash-live-preview";
  record["geminiVoice"] = "Zephyr";
  record["onboardingDraft"] = nullptr;
  return record;
}

void AppConfigStore::fillKeysFromStore(Json& record) {
  for (const auto& [field, service] : kKeysFilledOnLoad) {
    const auto key = m_host.getApiKey(service);
    if (key.ok() && key.value() && !key.value()->empty()) record[field] = *key.value();
  }
}

Json AppConfigStore::readFromDisk(bool& cacheable) {
  cacheable = false;
  const auto path = m_host.userConfigPath();
  if (!path) {
    appLog::error(kScope, "Failed to read config:", Json(path.error()));
    return defaults(m_currentYear);
  }
  std::error_code ec;
  if (!fs::exists(*path, ec)) {
    const std::string legacy = m_workspace.root() + "/data/app-config.json";
    if (fs::exists(legacy, ec)) {
      const auto text = readWholeFile(legacy);
      const Status copied = text ? writeFileAtomically(*path, *text, 0600) : errorStatus("Failed to read " + legacy);
      if (copied)
        appLog::info(kScope, "Migrated legacy config from " + legacy + " \xE2\x86\x92 " + *path);
      else
        appLog::warn(kScope, "Legacy migration skipped:", Json(copied.error()));
    }
  }
  if (!fs::exists(*path, ec)) {
    appLog::info(kScope, "No config file found at " + *path + " \xE2\x80\x94 using defaults");
    Json record = defaults(m_currentYear);
    fillKeysFromStore(record);
    cacheable = true;
    return record;
  }
  const auto text = readRegularFile(*path);
  const auto parsed = text ? parseJson(*text) : Result<Json>::failure("cannot read " + *path + ": " + text.error());
  if (!parsed || !parsed->is_object()) {
    appLog::error(kScope, "Failed to read config:", Json(parsed ? "config.json is not a JSON object" : parsed.error()));
    return defaults(m_currentYear);
  }
  Json record = defaults(m_currentYear);
  for (const auto& [key, value] : parsed->items()) record[key] = value;
  fillKeysFromStore(record);
  cacheable = true;
  appLog::info(kScope, "Config loaded from " + *path);
  return record;
}

Json AppConfigStore::load() {
  std::promise<Json> promise;
  std::shared_future<Json> running;
  {
    std::lock_guard lock(m_mutex);
    if (m_cached) return *m_cached;
    if (m_loading) {
      running = *m_loading;
    } else {
      m_loading = promise.get_future().share();
    }
  }
  // One file read serves every caller that arrives while it runs.
  if (running.valid()) return running.get();

  bool cacheable = false;
  Json record = readFromDisk(cacheable);
  {
    std::lock_guard lock(m_mutex);
    if (cacheable) m_cached = record;
    m_loading.reset();
  }
  promise.set_value(record);
  return record;
}

Status AppConfigStore::writeRecord(const Json& record, const std::function<bool(const std::string&)>& reportsKey) {
  Status keyStored = okStatus();
  const auto path = m_host.userConfigPath();
  if (!path) {
    appLog::error(kScope, "Failed to save config:", Json(path.error()));
    return keyStored;
  }
  Json copy = record.is_object() ? record : Json::object();
  for (const auto& [field, service] : apiKeyServices()) {
    const auto it = copy.find(field);
    if (it == copy.end()) continue;
    if (it->is_string()) {
      const std::string key = it->get<std::string>();
      const Status stored = key.empty() ? m_host.deleteApiKey(service) : m_host.storeApiKey(service, key);
      if (!stored) {
        appLog::error(kScope, "Failed to store " + field + " in the key store:", Json(stored.error()));
        // Only a key this save is about is reported: a key already kept for this session alone
        // must not turn every later change (the theme, say) into an error.
        if (keyStored && reportsKey(field)) keyStored = errorStatus(keyStoreFailure(field, stored.error()));
      }
    }
    copy.erase(field);  // a key never reaches the file, whatever the key store said
  }
  const Status written = writeFileAtomically(*path, toDocumentText(copy), 0600);
  if (!written) {
    appLog::error(kScope, "Failed to save config:", Json(written.error()));
    return keyStored;
  }
  appLog::info(kScope, "Config saved to " + *path);
  return keyStored;
}

template <class Change>
Status AppConfigStore::update(Change change, const std::function<bool(const std::string&)>& reportsKey) {
  std::lock_guard sequence(m_updateMutex);
  const auto path = m_host.userConfigPath();
  std::optional<FileLock> fileLock;
  if (path) fileLock.emplace(*path + ".lock");
  // Another process may have written since this one cached the record: start from the file.
  bool cacheable = false;
  Json record = readFromDisk(cacheable);
  {
    // Keys kept for this session only (the key store refused them) are not on disk.
    std::lock_guard lock(m_mutex);
    if (m_cached)
      for (const auto& [field, service] : apiKeyServices())
        if (const auto it = m_cached->find(field); it != m_cached->end() && !record.contains(field)) record[field] = *it;
  }
  change(record);
  {
    std::lock_guard lock(m_mutex);
    m_cached = record;
  }
  return writeRecord(record, reportsKey);
}

Status AppConfigStore::save(const Json& record) {
  std::lock_guard sequence(m_updateMutex);
  const auto path = m_host.userConfigPath();
  std::optional<FileLock> fileLock;
  if (path) fileLock.emplace(*path + ".lock");
  {
    std::lock_guard lock(m_mutex);
    m_cached = record;
  }
  return writeRecord(record, [](const std::string&) { return true; });
}

Status AppConfigStore::setValue(const std::string& key, const std::optional<Json>& value) {
  const auto isThisKey = [&](const std::string& field) {
    const bool openRouter = (key == "openrouterApiKey" || key == "openRouterApiKey");
    return field == key || (openRouter && (field == "openrouterApiKey" || field == "openRouterApiKey"));
  };
  return update(
      [&](Json& record) {
        if (!value || value->is_null()) {
          record.erase(key);
        } else {
          record[key] = *value;
          if (value->is_string() && key == "openRouterApiKey") record["openrouterApiKey"] = *value;
          if (value->is_string() && key == "openrouterApiKey") record["openRouterApiKey"] = *value;
        }
      },
      isThisKey);
}

Status AppConfigStore::reset() {
  for (const char* service : {"anthropic", "openrouter", "gemini"}) (void)m_host.deleteApiKey(service);
  const Status removed = m_host.resetUserConfig();
  if (!removed) {
    appLog::error(kScope, "Failed to reset config:", Json(removed.error()));
    return removed;
  }
  {
    std::lock_guard lock(m_mutex);
    m_cached.reset();
  }
  appLog::info(kScope, "Config reset");
  return okStatus();
}

bool AppConfigStore::isOnboarded() {
  const Json record = load();
  const auto it = record.find("onboarded");
  const bool onboarded = it != record.end() && it->is_boolean() && it->get<bool>();
  appLog::info(kScope, "isOnboarded:", Json(onboarded));
  return onboarded;
}

void AppConfigStore::completeOnboarding(const std::string& workingDirectory, const std::string& mode, int taxYear) {
  (void)update(
      [&](Json& record) {
        record["onboarded"] = true;
        record["workingDirectory"] = workingDirectory;
        record["mode"] = mode;
        record["taxYear"] = taxYear;
        record["onboardingDraft"] = nullptr;
      },
      noApiKey);
  appLog::info(kScope, "Onboarding complete:", Json{{"workingDir", workingDirectory}, {"mode", mode}, {"taxYear", taxYear}});
}

void AppConfigStore::saveOnboardingDraft(const Json& step, const Json& data, const std::string& updatedAt) {
  (void)update(
      [&](Json& record) {
        record["onboardingDraft"] = Json{{"step", step}, {"data", data}, {"updatedAt", updatedAt}};
      },
      noApiKey);
}

Json AppConfigStore::loadOnboardingDraft() {
  const Json record = load();
  const auto it = record.find("onboardingDraft");
  return it == record.end() ? Json(nullptr) : *it;
}

void AppConfigStore::clearOnboardingDraft() {
  (void)update([&](Json& record) { record["onboardingDraft"] = nullptr; }, noApiKey);
}

}  // namespace ombrel
