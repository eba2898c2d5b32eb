#pragma once
// The configuration's view of the host: the configuration folder and a key store.

#include "frame/config_host.h"

namespace ombrel {

class AppConfigStore;
class KeyStore;

class NativeConfigHost : public ConfigHost {
 public:
  explicit NativeConfigHost(KeyStore& keyStore);
  Result<std::string> userConfigPath() override;
  Status resetUserConfig() override;
  Result<std::optional<std::string>> getApiKey(const std::string& service) override;
  Status storeApiKey(const std::string& service, const std::string& key) override;
  Status deleteApiKey(const std::string& service) override;

 private:
  KeyStore& m_keyStore;
};

// The application's configuration, over the default key store and the current workspace.
AppConfigStore& appConfig();

}  // namespace ombrel
