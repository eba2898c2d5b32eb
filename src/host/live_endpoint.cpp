#include "host/live_endpoint.h"

#include <cctype>
#include <cstdlib>

#include "core/app_log.h"

namespace ombrel {

namespace {

bool hostNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool validHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (const char c : host.substr(1, host.size() - 2)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    return true;
  }
  if (host.front() == '.' || host.front() == '-' || host.back() == '.' || host.back() == '-') return false;
  for (const char c : host) {
    if (!hostNameCharacter(c)) return false;
  }
  return true;
}

bool validPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (const char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// A source ends at a space, a semicolon, a quote (the end of a meta tag's content) or the end.
bool sourceBoundary(const std::string& text, std::size_t at) {
  return at == text.size() || text[at] == ' ' || text[at] == ';' || text[at] == '"' || text[at] == '\'';
}

}  // namespace

std::optional<std::string> parseLiveEndpoint(std::string_view address) {
  std::string_view scheme;
  for (const std::string_view candidate : {std::string_view("wss://"), std::string_view("ws://")}) {
    if (address.substr(0, candidate.size()) == candidate) scheme = candidate;
  }
  if (scheme.empty()) return std::nullopt;
  std::string_view rest = address.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view host = rest;
  std::string_view port;
  const auto bracketEnd = rest.find(']');
  const auto colon = rest.find(':', bracketEnd == std::string_view::npos ? 0 : bracketEnd);
  if (colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (!validPort(port)) return std::nullopt;
  }
  if (!validHost(host)) return std::nullopt;
  std::string endpoint(scheme);
  for (const char c : host) endpoint += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!port.empty()) endpoint += ":" + std::string(port);
  return endpoint;
}

std::string geminiLiveEndpoint() {
  const char* value = std::getenv("OMBREL_GEMINI_LIVE_URL");
  if (!value || !*value) return std::string(kDefaultGeminiLiveEndpoint);
  if (auto endpoint = parseLiveEndpoint(value)) return *endpoint;
  appLog::warn("voice",
               "OMBREL_GEMINI_LIVE_URL is not a ws:// or wss:// address with a host and an optional port; "
               "the default is used");
  return std::string(kDefaultGeminiLiveEndpoint);
}

std::string withLiveEndpoint(std::string text, std::string_view endpoint) {
  if (endpoint == kDefaultGeminiLiveEndpoint) return text;
  std::size_t at = 0;
  while ((at = text.find(kDefaultGeminiLiveEndpoint, at)) != std::string::npos) {
    const std::size_t end = at + kDefaultGeminiLiveEndpoint.size();
    if ((at == 0 || text[at - 1] == ' ') && sourceBoundary(text, end)) {
      text.replace(at, kDefaultGeminiLiveEndpoint.size(), endpoint);
      at += endpoint.size();
    } else {
      at = end;
    }
  }
  return text;
}

}  // namespace ombrel

namespace ombrel {

std::string maskAddressSecrets(std::string text) {
  for (const std::string_view name : {std::string_view("key="), std::string_view("access_token=")}) {
    std::size_t at = 0;
    while ((at = text.find(name, at)) != std::string::npos) {
      const bool parameter = at > 0 && (text[at - 1] == '?' || text[at - 1] == '&');
      at += name.size();
      if (!parameter) continue;
      std::size_t end = at;
      while (end < text.size() && text[end] != '&' && text[end] != '#' && text[end] != '\'' && text[end] != '"' &&
             !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
      if (end > at) text.replace(at, end - at, "***");
      at += 3;
    }
  }
  return text;
}

}  // namespace ombrel
