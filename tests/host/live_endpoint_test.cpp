// The voice advisor's live endpoint setting, the page policy that allows exactly it, and the
// masking of the key in connection addresses.
#include "host/live_endpoint.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

struct EndpointCase {
  const char* name;
  const char* given;
  const char* expected;  // nullptr: refused
};

class LiveEndpointParse : public testing::TestWithParam<EndpointCase> {};

TEST_P(LiveEndpointParse, KeepsPlainAddressesOnly) {
  const auto& c = GetParam();
  const auto parsed = parseLiveEndpoint(c.given);
  if (c.expected) {
    ASSERT_TRUE(parsed) << c.given;
    EXPECT_EQ(*parsed, c.expected);
  } else {
    EXPECT_FALSE(parsed) << c.given;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LiveEndpointParse,
    testing::Values(EndpointCase{"LoopbackWithPort", "ws://127.0.0.1:4321", "ws://127.0.0.1:4321"},
                    EndpointCase{"SecureHostTrailingSlash", "wss://Live.Example.com/", "wss://live.example.com"},
                    EndpointCase{"BracketedIpv6", "ws://[::1]:8080", "ws://[::1]:8080"},
                    EndpointCase{"HttpScheme", "https://generativelanguage.googleapis.com", nullptr},
                    EndpointCase{"WithPath", "ws://127.0.0.1:4321/ws", nullptr},
                    EndpointCase{"WithQuery", "ws://127.0.0.1?x=1", nullptr},
                    EndpointCase{"PolicyInjection", "ws://a.example; script-src *", nullptr},
                    EndpointCase{"QuoteInjection", "ws://a.example\"><script>", nullptr},
                    EndpointCase{"PortZero", "ws://127.0.0.1:0", nullptr},
                    EndpointCase{"PortTooLarge", "ws://127.0.0.1:65536", nullptr}, EndpointCase{"NoHost", "ws://:80", nullptr},
                    EndpointCase{"Userinfo", "ws://user@host", nullptr}),
    [](const testing::TestParamInfo<EndpointCase>& info) { return info.param.name; });

TEST(LiveEndpointPolicy, ReplacesTheDefaultSourceOnlyWhereItStandsWhole) {
  const std::string policy =
      "default-src 'self'; connect-src 'self' https://api.anthropic.com wss://generativelanguage.googleapis.com; "
      "img-src 'self' wss://generativelanguage.googleapis.com.example";
  EXPECT_EQ(withLiveEndpoint(policy, "ws://127.0.0.1:4321"),
            "default-src 'self'; connect-src 'self' https://api.anthropic.com ws://127.0.0.1:4321; "
            "img-src 'self' wss://generativelanguage.googleapis.com.example");
  const std::string page =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"connect-src 'self' "
      "wss://generativelanguage.googleapis.com\" />";
  EXPECT_EQ(withLiveEndpoint(page, "ws://127.0.0.1:9"),
            "<meta http-equiv=\"Content-Security-Policy\" content=\"connect-src 'self' ws://127.0.0.1:9\" />");
  EXPECT_EQ(withLiveEndpoint(policy, kDefaultGeminiLiveEndpoint), policy);
}

TEST(LiveEndpointPolicy, MasksTheKeyInConnectionAddresses) {
  EXPECT_EQ(maskAddressSecrets("WebSocket connection to 'wss://h/ws/x.BidiGenerateContent?key=AIzaSecret123' failed"),
            "WebSocket connection to 'wss://h/ws/x.BidiGenerateContent?key=***' failed");
  EXPECT_EQ(maskAddressSecrets("ws://h/p?a=1&access_token=tok&b=2 and ?key=k2"),
            "ws://h/p?a=1&access_token=***&b=2 and ?key=***");
  EXPECT_EQ(maskAddressSecrets("the monkey=1 stays"), "the monkey=1 stays");
}

}  // namespace
}  // namespace ombrel
