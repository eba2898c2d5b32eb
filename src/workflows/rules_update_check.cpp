#include "workflows/rules_update_check.h"

#include <chrono>
#include <string>

#include "core/json_parse.h"
#include "engine/tax_rules.h"
#include "net/http_client.h"

#ifndef OMBREL_RULES_MANIFEST_BASE_URL
#define OMBREL_RULES_MANIFEST_BASE_URL ""
#endif

namespace ombrel {

namespace {

// A manifest is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kMaxManifestBytes = 1 << 20;
constexpr long kConnectTimeoutSeconds = 5;
constexpr long kTotalTimeoutSeconds = 10;

// The manifest's body, or nothing for any failure (network, status, size). Content-delivery
// services redirect, so a few redirects are followed.
std::optional<std::string> fetch(const std::string& url) {
  HttpOptions options;
  options.connectTimeout = std::chrono::seconds(kConnectTimeoutSeconds);
  options.totalTimeout = std::chrono::seconds(kTotalTimeoutSeconds);
  options.maxRedirects = 3;
  options.maxBodyBytes = kMaxManifestBytes;
  auto reply = httpGet(url, options);
  if (!reply || !reply->isSuccess()) return std::nullopt;
  return std::move(reply.value().body);
}

}  // namespace

std::string rulesManifestBaseUrl() {
  return OMBREL_RULES_MANIFEST_BASE_URL;
}

RulesUpdateStatus checkRulesUpdate(std::optional<std::string> currentVersion) {
  return checkRulesUpdateAt(rulesManifestBaseUrl(), std::move(currentVersion));
}

RulesUpdateStatus checkRulesUpdateAt(const std::string& baseUrl, std::optional<std::string> currentVersion) {
  RulesUpdateStatus status;
  status.currentVersion = currentVersion ? std::move(*currentVersion) : currentRulesVersion();
  if (baseUrl.empty()) return status;
  std::string base = baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const auto body = fetch(base + "/tax-rules/manifest.json");
  if (!body) return status;
  const auto parsedManifest = parseJson(*body);
  if (!parsedManifest || !parsedManifest->is_object()) return status;
  const Json& manifest = *parsedManifest;
  const auto latest = manifest.find("latestVersion");
  if (latest == manifest.end() || !latest->is_string()) return status;
  status.latestVersion = latest->get<std::string>();
  status.updateAvailable = compareRulesVersions(*status.latestVersion, status.currentVersion) > 0;
  if (status.updateAvailable) {
    if (const auto changes = manifest.find("changes"); changes != manifest.end()) status.changes = *changes;
  }
  return status;
}

Json toJson(const RulesUpdateStatus& status) {
  Json out = Json::object();
  out["updateAvailable"] = status.updateAvailable;
  out["currentVersion"] = status.currentVersion;
  if (status.latestVersion) out["latestVersion"] = *status.latestVersion;
  if (status.changes) out["changes"] = *status.changes;
  return out;
}

}  // namespace ombrel
