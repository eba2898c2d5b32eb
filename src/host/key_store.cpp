#include "host/key_store.h"

#include <cstdlib>
#include <string_view>

#include "core/text.h"

namespace ombrel {

bool isValidServiceIdentifier(const std::string& service) {
  if (service.empty()) return false;
  for (const char c : service) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

Status KeyStore::store(const std::string& service, const std::string& key) {
  if (!isValidServiceIdentifier(service)) return errorStatus(kInvalidServiceMessage);
  if (key.empty()) return remove(service);
  return storeItem(service, key);
}

Result<std::optional<std::string>> KeyStore::get(const std::string& service) {
  using R = Result<std::optional<std::string>>;
  if (!isValidServiceIdentifier(service)) return R::failure(kInvalidServiceMessage);
  auto item = readItem(service);
  if (!item || !item.value()) return item;
  std::string key = trim(toValidUtf8(*item.value()));
  if (key.empty()) return R::success(std::nullopt);
  return R::success(std::move(key));
}

Status KeyStore::remove(const std::string& service) {
  if (!isValidServiceIdentifier(service)) return errorStatus(kInvalidServiceMessage);
  deleteItem(service);
  return okStatus();
}

KeyStore& defaultKeyStore() {
  static std::unique_ptr<KeyStore> store = []() -> std::unique_ptr<KeyStore> {
    const char* choice = std::getenv("OMBREL_KEY_STORE");
    const std::string_view form = choice ? choice : "";
#ifdef __APPLE__
    if (form != "secret-service") return std::make_unique<SecurityToolKeyStore>();
    return std::make_unique<SecretServiceKeyStore>();
#else
    if (form == "security") {
      const char* tool = std::getenv("OMBREL_SECURITY_TOOL");
      return std::make_unique<SecurityToolKeyStore>(tool && *tool ? tool : "/usr/bin/security");
    }
    return std::make_unique<SecretServiceKeyStore>();
#endif
  }();
  return *store;
}

}  // namespace ombrel
