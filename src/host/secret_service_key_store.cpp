// The Linux form of the key store: the freedesktop Secret Service through libsecret. Items
// carry the attributes account = "ombrel" and service = <service>, like the macOS items.

#include <libsecret/secret.h>

#include "host/key_store.h"

namespace ombrel {

namespace {
const SecretSchema* ombrelSchema() {
  static const SecretSchema schema = {"com.quillon.desktop.ApiKey",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

std::string takeErrorMessage(GError* error) {
  std::string message = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return message;
}
}  // namespace

Status SecretServiceKeyStore::storeItem(const std::string& service, const std::string& key) {
  GError* error = nullptr;
  const std::string label = "Ombrel API key (" + service + ")";
  const gboolean stored =
      secret_password_store_sync(ombrelSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), key.c_str(), nullptr, &error,
                                 "account", kKeyStoreAccount, "service", service.c_str(), nullptr);
  if (error) return errorStatus("Failed to reach the Secret Service: " + takeErrorMessage(error));
  if (!stored) return errorStatus("Keychain store failed: the Secret Service refused the item");
  return okStatus();
}

Result<std::optional<std::string>> SecretServiceKeyStore::readItem(const std::string& service) {
  using R = Result<std::optional<std::string>>;
  GError* error = nullptr;
  gchar* password = secret_password_lookup_sync(ombrelSchema(), nullptr, &error, "account", kKeyStoreAccount, "service",
                                                service.c_str(), nullptr);
  // Like a locked keychain on macOS, an unreachable or locked store reads as no key.
  if (error) {
    g_error_free(error);
    return R::success(std::nullopt);
  }
  if (!password) return R::success(std::nullopt);
  std::string key = password;
  secret_password_free(password);
  return R::success(std::move(key));
}

void SecretServiceKeyStore::deleteItem(const std::string& service) {
  GError* error = nullptr;
  (void)secret_password_clear_sync(ombrelSchema(), nullptr, &error, "account", kKeyStoreAccount, "service", service.c_str(),
                                   nullptr);
  if (error) g_error_free(error);
}

}  // namespace ombrel
