#pragma once
// Where the HTTP providers send their requests and how long they wait. The defaults live here
// and nowhere else; the environment can point the application elsewhere (a local fake server
// in browser tests, a proxy), and tests pass their own record to the providers.
//
//   OMBREL_OPENROUTER_URL, OMBREL_ANTHROPIC_URL   base addresses (scheme, host, optional port)
//   OMBREL_AI_CONNECT_TIMEOUT, OMBREL_AI_IDLE_TIMEOUT   whole seconds

#include <chrono>
#include <string>

#include "net/http_client.h"

namespace ombrel {

struct AiEndpointSettings {
  std::string openRouterBaseUrl;
  std::string anthropicBaseUrl;
  // Sent to OpenRouter as "HTTP-Referer": the product's web address.
  std::string referer;
  // Giving up on a host that does not answer the connection.
  std::chrono::seconds connectTimeout{0};
  // Giving up on a connection that has sent nothing for this long. A model may think for a
  // while before its first byte, so this is generous; it only ends waits on dead connections.
  std::chrono::seconds idleTimeout{0};
};

// The built-in defaults, without looking at the environment.
AiEndpointSettings builtInAiEndpointSettings();
// The defaults with the environment's overrides applied (read on every call).
AiEndpointSettings defaultAiEndpointSettings();

// What the HTTP client needs of these settings: the connection and idle time limits.
HttpOptions httpOptionsFor(const AiEndpointSettings& settings);

}  // namespace ombrel
