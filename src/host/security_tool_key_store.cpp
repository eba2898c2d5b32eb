// The macOS form of the key store: the `security` tool. The key travels on the tool's
// standard input (the tool prompts for the password and its confirmation when "-w" comes
// last without a value), so it never appears in an argument list that `ps` could show.

#include "core/process.h"
#include "host/key_store.h"

namespace ombrel {

SecurityToolKeyStore::SecurityToolKeyStore(std::string toolPath) : m_toolPath(std::move(toolPath)) {}

Status SecurityToolKeyStore::storeItem(const std::string& service, const std::string& key) {
  ProcessOptions options;
  options.standardInput = key + "\n" + key + "\n";
  options.captureOutput = false;
  const auto outcome =
      runProcess(m_toolPath, {"add-generic-password", "-U", "-a", kKeyStoreAccount, "-s", service, "-w"}, options);
  if (!outcome) return errorStatus("Failed to run " + m_toolPath + ": " + outcome.error());
  if (outcome->exitCode && *outcome->exitCode == 0) return okStatus();
  const std::string code = outcome->exitCode ? "Some(" + std::to_string(*outcome->exitCode) + ")" : "None";
  return errorStatus("Keychain store failed with exit code " + code);
}

Result<std::optional<std::string>> SecurityToolKeyStore::readItem(const std::string& service) {
  using R = Result<std::optional<std::string>>;
  const auto outcome = runProcess(m_toolPath, {"find-generic-password", "-a", kKeyStoreAccount, "-s", service, "-w"});
  if (!outcome) return R::failure("Failed to run " + m_toolPath + ": " + outcome.error());
  if (!outcome->exitCode || *outcome->exitCode != 0) return R::success(std::nullopt);
  return R::success(outcome->standardOutput);
}

void SecurityToolKeyStore::deleteItem(const std::string& service) {
  ProcessOptions options;
  options.captureOutput = false;
  (void)runProcess(m_toolPath, {"delete-generic-password", "-a", kKeyStoreAccount, "-s", service}, options);
}

}  // namespace ombrel
