#pragma once
// The application configuration, config.json in the user configuration folder. The record is
// a JSON object so unknown keys survive a round trip; API keys live only in the key store:
// every save moves them there and every load brings them back.
//
// Loads never fail towards the caller (failures are logged with "[appConfig]"); a save reports
// only an API key that the key store refused, and a reset reports its failure.

#include <functional>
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
  // When `key` is an API key that the key store refuses, returns the failure (the key stays in
  // the cached record, for this session only); the rest of the record is saved either way. A
  // key kept for the session is not reported again by changes of other keys.
  Status setValue(const std::string& key, const std::optional<Json>& value);
  // Moves the keys to the key store and writes the rest; the record becomes the cached one.
  // Returns the key store's failure for any key in the record.
  Status save(const Json& record);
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
  // Returns the key store's failure for the first key field that `reportsKey` accepts.
  Status writeRecord(const Json& record, const std::function<bool(const std::string&)>& reportsKey);
  // Reads the record afresh, applies `change` and saves, under the process's update mutex and
  // the configuration file's lock, so concurrent changes of different keys all survive.
  template <class Change>
  Status update(Change change, const std::function<bool(const std::string&)>& reportsKey);

  ConfigHost& m_host;
  WorkspaceStore& m_workspace;
  int m_currentYear;
  std::mutex m_mutex;        // guards m_cached and m_loading
  std::mutex m_updateMutex;  // one read-modify-write at a time in this process
  std::optional<Json> m_cached;
  std::optional<std::shared_future<Json>> m_loading;
};

}  // namespace ombrel
