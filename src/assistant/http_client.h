#pragma once
// One HTTPS POST through libcurl, for the AI providers: JSON in, status and body out, with the
// body optionally handed over piece by piece as it arrives. Only http and https are spoken,
// redirects are not followed and certificates are verified.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assistant/ai_settings.h"
#include "core/result.h"

namespace ombrel {

struct HttpPost {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpReply {
  long status = 0;
  std::string statusText;  // the reason phrase, or the standard one when the server sent none
  std::string body;        // empty when the body was streamed or the status is not a success
  bool isSuccess() const { return status >= 200 && status < 300; }
};

// Receives a successful reply's body as it arrives; returns false to stop reading (the call
// still succeeds). A failed status's body is never read.
using HttpBodyCallback = std::function<bool(std::string_view bytes)>;

// base + path with exactly one "/" between them.
std::string joinUrl(std::string base, std::string_view path);

// Fails only when no reply came back (no connection, a time-out, a broken transfer); the text
// names the cause. An exception thrown by `onBody` ends the transfer and becomes the failure.
Result<HttpReply> httpPost(const HttpPost& request, const AiEndpointSettings& settings, const HttpBodyCallback& onBody = nullptr);

}  // namespace ombrel
