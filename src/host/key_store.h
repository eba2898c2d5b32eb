#pragma once
// The store of the user's AI API keys, one item per service under the account "ombrel".
// Keys never touch a file and never appear in a process's argument list.
//
// Two forms sit behind one interface: the macOS `security` tool (key handed over on its
// standard input) and the Linux Secret Service (libsecret). defaultKeyStore() picks the
// platform's form; the OMBREL_KEY_STORE setting ("security" or "secret-service") overrides it.

#include <memory>
#include <optional>
#include <string>

#include "core/result.h"

namespace ombrel {

inline constexpr const char* kKeyStoreAccount = "ombrel";
inline constexpr const char* kInvalidServiceMessage = "Invalid keychain service identifier";

// Not empty, and only ASCII letters, digits, ".", "_" and "-".
bool isValidServiceIdentifier(const std::string& service);

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // The public operations check the identifier, then call the form's primitive.
  // An empty key deletes the item.
  Status store(const std::string& service, const std::string& key);
  // The stored key with white space trimmed at both ends; nothing when none is stored or it
  // cannot be read.
  Result<std::optional<std::string>> get(const std::string& service);
  // Succeeds whether or not an item existed; only the identifier check can fail.
  Status remove(const std::string& service);

 protected:
  virtual Status storeItem(const std::string& service, const std::string& key) = 0;
  virtual Result<std::optional<std::string>> readItem(const std::string& service) = 0;
  virtual void deleteItem(const std::string& service) = 0;
};

// The `security` command-line tool (default /usr/bin/security).
class SecurityToolKeyStore : public KeyStore {
 public:
  explicit SecurityToolKeyStore(std::string toolPath = "/usr/bin/security");

 protected:
  Status storeItem(const std::string& service, const std::string& key) override;
  Result<std::optional<std::string>> readItem(const std::string& service) override;
  void deleteItem(const std::string& service) override;

 private:
  std::string m_toolPath;
};

// The freedesktop Secret Service (GNOME Keyring, KWallet) through libsecret.
class SecretServiceKeyStore : public KeyStore {
 protected:
  Status storeItem(const std::string& service, const std::string& key) override;
  Result<std::optional<std::string>> readItem(const std::string& service) override;
  void deleteItem(const std::string& service) override;
};

// The process's key store (created on first use).
KeyStore& defaultKeyStore();

}  // namespace ombrel
