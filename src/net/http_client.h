#pragma once
// The program's one HTTP client (libcurl): a POST for the AI providers (JSON in, status and
// body out, the body optionally handed over piece by piece as it arrives) and a GET for small
// published documents such as the tax-rules manifest. Only http and https are spoken, redirects
// are followed only when asked and certificates are verified. Only the programs that talk to
// the network link this library.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

struct HttpOptions {
  // Giving up on a host that does not answer the connection (0: libcurl's default).
  std::chrono::seconds connectTimeout{0};
  // Giving up on a connection that has sent nothing for this long (0: never).
  std::chrono::seconds idleTimeout{0};
  // Giving up on the whole transfer after this long (0: never).
  std::chrono::seconds totalTimeout{0};
  // Redirects followed, over http and https only; 0 follows none.
  long maxRedirects = 0;
  // A reply body larger than this fails the call.
  std::size_t maxBodyBytes = 32 * 1024 * 1024;
};

// base + path with exactly one "/" between them.
std::string joinUrl(std::string base, std::string_view path);

// Fails only when no reply came back (no connection, a time-out, a broken transfer); the text
// names the cause. An exception thrown by `onBody` ends the transfer and becomes the failure.
Result<HttpReply> httpPost(const HttpPost& request, const HttpOptions& options, const HttpBodyCallback& onBody = nullptr);

// A plain GET of `url`; fails like httpPost. A failed status's body is not read.
Result<HttpReply> httpGet(const std::string& url, const HttpOptions& options);

}  // namespace ombrel
