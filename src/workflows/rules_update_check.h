#pragma once
// The tax-rules update check: one plain GET of the published manifest through the program's
// HTTP client. It only informs the user; rules are never downloaded or replaced while the
// program runs.

#include <optional>
#include <string>

#include "core/json.h"

namespace ombrel {

struct RulesUpdateStatus {
  bool updateAvailable = false;
  std::string currentVersion;
  std::optional<std::string> latestVersion;  // set when the manifest was read
  std::optional<Json> changes;               // set only when an update is available and listed
};

// Reads "tax-rules/manifest.json" under the manifest base address (a build setting,
// OMBREL_RULES_MANIFEST_BASE_URL) with a plain GET and compares its `latestVersion` with
// `currentVersion` (default: currentRulesVersion()). It only informs: nothing is downloaded or
// replaced. Every failure (no base address, no network, a failed status, a body that is not
// JSON, no `latestVersion`) answers that no update is available, and is not reported.
RulesUpdateStatus checkRulesUpdate(std::optional<std::string> currentVersion = std::nullopt);
// The same against an explicit base address ("http://127.0.0.1:8080/cdn").
RulesUpdateStatus checkRulesUpdateAt(const std::string& baseUrl, std::optional<std::string> currentVersion = std::nullopt);
// The base address compiled in; empty when the build set none.
std::string rulesManifestBaseUrl();

Json toJson(const RulesUpdateStatus& status);

}  // namespace ombrel
