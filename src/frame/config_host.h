#pragma once
// What the application configuration needs from the host: the configuration file's path and
// the key store. The host implements it over its native commands; tests may point it at a
// temporary HOME and a real key store.

#include <optional>
#include <string>

#include "core/result.h"

namespace ombrel {

class ConfigHost {
 public:
  virtual ~ConfigHost() = default;
  virtual Result<std::string> userConfigPath() = 0;  // creates and tightens the folder
  virtual Status resetUserConfig() = 0;              // deletes config.json
  virtual Result<std::optional<std::string>> getApiKey(const std::string& service) = 0;
  virtual Status storeApiKey(const std::string& service, const std::string& key) = 0;
  virtual Status deleteApiKey(const std::string& service) = 0;
};

}  // namespace ombrel
