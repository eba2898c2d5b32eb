#include "host/native_config_host.h"

#include <chrono>
#include <ctime>

#include "frame/app_config.h"
#include "frame/workspace_store.h"
#include "host/config_folder.h"
#include "host/key_store.h"

namespace ombrel {

NativeConfigHost::NativeConfigHost(KeyStore& keyStore) : m_keyStore(keyStore) {}

Result<std::string> NativeConfigHost::userConfigPath() {
  return userConfigFilePath();
}
Status NativeConfigHost::resetUserConfig() {
  return ombrel::resetUserConfig();
}
Result<std::optional<std::string>> NativeConfigHost::getApiKey(const std::string& service) {
  return m_keyStore.get(service);
}
Status NativeConfigHost::storeApiKey(const std::string& service, const std::string& key) {
  return m_keyStore.store(service, key);
}
Status NativeConfigHost::deleteApiKey(const std::string& service) {
  return m_keyStore.remove(service);
}

namespace {
int currentCalendarYear() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}
}  // namespace

AppConfigStore& appConfig() {
  static NativeConfigHost host(defaultKeyStore());
  static AppConfigStore store(host, currentWorkspace(), currentCalendarYear());
  return store;
}

}  // namespace ombrel
