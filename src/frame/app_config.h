#pragma once
// The application configuration, config.json in the user configuration folder. The record is
// a JSON object so unknown keys survive a round trip; API keys live only in the key store:
// every save moves them there and every load brings them back.
//
// Loads and saves never fail towards the caller (failures are logged with "[appConfig]");
// a reset does.

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

class ConfigHost;
class WorkspaceStore;

// Key fields and their key-store services, in the order a save visits them.
const std::vector<std::pair<std::string, std::string>>& apiKeyServices();

class AppConfigStore {
 public:
  // `workspace` locates the legacy data/app-config.json; `currentYear` gives the default
  // `taxYear` (the year before it).
  AppConfigStore(ConfigHost& host, WorkspaceStore& workspace, int currentYear);

  static Json defaults(int currentYear);

  // The shared record. Concurrent callers during a load wait for the one read.
  Json load();
  // Sets one key (a null value removes it) and saves. The two OpenRouter spellings move together.
  void setValue(const std::string& key, const std::optional<Json>& value);
  // Moves the keys to the key store and writes the rest; the record becomes the cached one.
  void save(const Json& record);
  // Deletes the three stored keys and config.json; forgets the cached record.
  Status reset();

  bool isOnboarded();
  void completeOnboarding(const std::string& workingDirectory, const std::string& mode, int taxYear);
  void saveOnboardingDraft(const Json& step, const Json& data, const std::string& updatedAt);
  Json loadOnboardingDraft();
  void clearOnboardingDraft();

 private:
  Json readFromDisk(bool& cacheable);
  void fillKeysFromStore(Json& record);
  void writeRecord(const Json& record);

  ConfigHost& m_host;
  WorkspaceStore& m_workspace;
  int m_currentYear;
  std::mutex m_mutex;
  std::optional<Json> m_cached;
  std::optional<std::shared_future<Json>> m_loading;
};

}  // namespace ombrel
