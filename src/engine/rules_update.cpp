// The tax-rules update check: one plain GET of the published manifest. It only informs the
// user; rules are never downloaded or replaced while the program runs.

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "core/json_parse.h"
#include "engine/tax_rules.h"

#ifndef OMBREL_RULES_MANIFEST_BASE_URL
#define OMBREL_RULES_MANIFEST_BASE_URL ""
#endif

namespace ombrel {

namespace {

// A manifest is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kMaxManifestBytes = 1 << 20;
constexpr long kConnectTimeoutSeconds = 5;
constexpr long kTotalTimeoutSeconds = 10;

struct Body {
  std::string text;
  bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t bytes = size * count;
  if (body->text.size() + bytes > kMaxManifestBytes) {
    body->tooLarge = true;
    return 0;  // stops the transfer
  }
  body->text.append(data, bytes);
  return bytes;
}

// The manifest's body, or nothing for any failure (network, status, size).
std::optional<std::string> fetch(const std::string& url) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return std::nullopt;
  Body body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
  // Content-delivery services redirect; follow a few, but only over HTTP(S).
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK || body.tooLarge || status < 200 || status > 299) return std::nullopt;
  return body.text;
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

}  // namespace ombrel
