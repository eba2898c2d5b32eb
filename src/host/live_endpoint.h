#pragma once
// The address of the Gemini Live service that the voice advisor's page connects to, and the
// page's security policy made to allow exactly that address.
//
//   OMBREL_GEMINI_LIVE_URL   ws:// or wss:// with a host and an optional port (a local test
//                            server, a proxy); anything else is refused and the default kept.

#include <optional>
#include <string>
#include <string_view>

namespace ombrel {

inline constexpr std::string_view kDefaultGeminiLiveEndpoint = "wss://generativelanguage.googleapis.com";

// "scheme://host[:port]" for a ws:// or wss:// address with a plain host name, an IPv4 address
// or a bracketed IPv6 address, an optional port of 1 to 65535 and at most a trailing "/";
// nothing for anything else (a path, a query, spaces, quotes or semicolons that would change
// the security policy).
std::optional<std::string> parseLiveEndpoint(std::string_view address);

// The default, or the environment's valid override (read on every call; an invalid one is
// logged and ignored).
std::string geminiLiveEndpoint();

// `text` (a security policy, or a page carrying one) with the build's default live endpoint,
// wherever it stands as a whole source in the policy, replaced by `endpoint`.
std::string withLiveEndpoint(std::string text, std::string_view endpoint);

}  // namespace ombrel

namespace ombrel {

// `text` with the value of every "key=" or "access_token=" query parameter replaced by "***":
// the live client carries the Gemini key in its connection address, and the web view's
// messages about that connection (a failed WebSocket, say) repeat the address.
std::string maskAddressSecrets(std::string text);

}  // namespace ombrel
