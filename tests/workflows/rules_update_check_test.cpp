// The update check against a real HTTP server on loopback.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/tax_rules.h"
#include "workflows/rules_update_check.h"

namespace ombrel {
namespace {

class ManifestServer {
 public:
  ManifestServer() {
    m_server.Get("/cdn/tax-rules/manifest.json", [this](const httplib::Request&, httplib::Response& response) {
      response.status = m_status;
      response.set_content(m_body, "application/json");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // The socket is bound and listening already, so requests queue until the loop runs.
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ManifestServer() {
    m_server.stop();
    m_thread.join();
  }
  void serve(int status, std::string body) {
    m_status = status;
    m_body = std::move(body);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/cdn/"; }

 private:
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
  int m_status = 200;
  std::string m_body;
};

TEST(RulesUpdate, ComparesTheManifestWithTheCurrentVersion) {
  ManifestServer server;
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool update;
    std::optional<std::string> latest;
    bool changes;
  };
  const Case cases[] = {
      {"same version", 200, R"({"latestVersion":"2025.1.0","changes":["x"]})", false, "2025.1.0", false},
      {"patch release", 200, R"({"latestVersion":"2025.1.1","changes":["SALT fix"]})", true, "2025.1.1", true},
      {"minor release, two parts", 200, R"({"latestVersion":"2025.2"})", true, "2025.2", false},
      {"older manifest", 200, R"({"latestVersion":"2025.0.9","changes":{"a":1}})", false, "2025.0.9", false},
      {"not found", 404, R"({"latestVersion":"2099.0.0"})", false, std::nullopt, false},
      {"server error", 500, "oops", false, std::nullopt, false},
      {"body not JSON", 200, "<html>", false, std::nullopt, false},
      {"no latestVersion", 200, R"({"version":"2099"})", false, std::nullopt, false},
      {"latestVersion not text", 200, R"({"latestVersion":2099})", false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    server.serve(c.status, c.body);
    const RulesUpdateStatus status = checkRulesUpdateAt(server.base());
    EXPECT_EQ(status.updateAvailable, c.update) << c.name;
    EXPECT_EQ(status.currentVersion, "2025.1.0") << c.name;
    EXPECT_EQ(status.latestVersion, c.latest) << c.name;
    EXPECT_EQ(status.changes.has_value(), c.changes) << c.name;
  }
  server.serve(200, R"({"latestVersion":"2025.1.1","changes":["SALT fix"]})");
  const auto explicitVersion = checkRulesUpdateAt(server.base(), std::string("2025.1.1"));
  EXPECT_FALSE(explicitVersion.updateAvailable);
  EXPECT_EQ(
      toJson(checkRulesUpdateAt(server.base())),
      Json::parse(R"({"updateAvailable":true,"currentVersion":"2025.1.0","latestVersion":"2025.1.1","changes":["SALT fix"]})"));
}

// A loopback port that nothing listens on: bound without listening, then released.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(RulesUpdate, UnreachableOrUnsetAddressMeansNoUpdate) {
  const int port = freePort();
  const auto unreachable = checkRulesUpdateAt("http://127.0.0.1:" + std::to_string(port));
  EXPECT_FALSE(unreachable.updateAvailable);
  EXPECT_FALSE(unreachable.latestVersion);
  EXPECT_FALSE(checkRulesUpdateAt("").updateAvailable);
  EXPECT_FALSE(checkRulesUpdateAt("file:///etc").updateAvailable) << "only HTTP(S) is fetched";
}

}  // namespace
}  // namespace ombrel
