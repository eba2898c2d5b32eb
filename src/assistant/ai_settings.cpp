#include "assistant/ai_settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace ombrel {

namespace {

constexpr const char* kOpenRouterBaseUrl = "https://openrouter.ai";
constexpr const char* kAnthropicBaseUrl = "https://api.anthropic.com";
constexpr const char* kProductWebAddress = "https://ombrel.app";
constexpr std::chrono::seconds kConnectTimeout{30};
constexpr std::chrono::seconds kIdleTimeout{300};

void overrideText(const char* name, std::string& target) {
  const char* value = std::getenv(name);
  if (value && *value) target = value;
}

void overrideSeconds(const char* name, std::chrono::seconds& target) {
  const char* value = std::getenv(name);
  if (!value || !*value) return;
  const std::string_view text(value);
  long long seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error == std::errc() && end == text.data() + text.size() && seconds > 0) target = std::chrono::seconds(seconds);
}

}  // namespace

AiEndpointSettings builtInAiEndpointSettings() {
  return {kOpenRouterBaseUrl, kAnthropicBaseUrl, kProductWebAddress, kConnectTimeout, kIdleTimeout};
}

AiEndpointSettings defaultAiEndpointSettings() {
  AiEndpointSettings settings = builtInAiEndpointSettings();
  overrideText("OMBREL_OPENROUTER_URL", settings.openRouterBaseUrl);
  overrideText("OMBREL_ANTHROPIC_URL", settings.anthropicBaseUrl);
  overrideSeconds("OMBREL_AI_CONNECT_TIMEOUT", settings.connectTimeout);
  overrideSeconds("OMBREL_AI_IDLE_TIMEOUT", settings.idleTimeout);
  return settings;
}

HttpOptions httpOptionsFor(const AiEndpointSettings& settings) {
  HttpOptions options;
  options.connectTimeout = settings.connectTimeout;
  options.idleTimeout = settings.idleTimeout;
  return options;
}

}  // namespace ombrel
