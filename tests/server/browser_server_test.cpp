// Browser mode over real loopback HTTP: the token on every request, the same-origin rule, the
// security policy header, commands through the table and host events as server-sent events.

#include "server/browser_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "core/event_bus.h"
#include "host/command_table.h"

namespace ombrel {
namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; "
    "connect-src 'self' https://api.example\" /></head><body></body></html>";
const EmbeddedFile kFiles[] = {{"index.html", kPage}, {"assets/app.js", "console.log(1)"}};

class BrowserServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_table.add("echo", {{"text"}}, [](const Json& args) { return Result<Json>::success(Json{{"echo", args.at("text")}}); });
    m_table.add("fail", {}, [](const Json&) { return Result<Json>::failure("Keychain store failed with exit code 45"); });
    m_table.add("announce", {}, [](const Json&) {
      eventBus().emit("ocr-install-log", Json("==> Installing tesseract\n"));
      return Result<Json>::success(nullptr);
    });
    const auto port = m_server.bind(0);
    ASSERT_TRUE(port) << port.error();
    m_port = port.value();
    m_thread = std::thread([this] { m_server.run(); });
    // Wait until the server accepts connections.
    httplib::Client probe("127.0.0.1", m_port);
    for (int i = 0; i < 200 && !probe.Get("/"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void TearDown() override {
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
  }
  httplib::Headers withToken(httplib::Headers headers = {}) {
    headers.emplace("X-Ombrel-Token", m_server.token());
    return headers;
  }

  CommandTable m_table;
  BrowserServer m_server{m_table, kFiles};
  int m_port = 0;
  std::thread m_thread;
};

TEST_F(BrowserServerTest, EveryRequestNeedsThisRunsTokenAndOurOrigin) {
  httplib::Client client("127.0.0.1", m_port);
  const std::string origin = "http://127.0.0.1:" + std::to_string(m_port);
  struct Row {
    const char* name;
    httplib::Headers headers;
    int status;
  };
  const std::vector<Row> rows = {
      {"no token", {}, 401},
      {"a wrong token", {{"X-Ombrel-Token", std::string(64, '0')}}, 401},
      {"the token from another web site", withToken({{"Origin", "https://evil.example"}}), 403},
      {"the token from a DNS name pointed at loopback", withToken({{"Host", "evil.example:" + std::to_string(m_port)}}), 403},
      {"the token from our own page", withToken({{"Origin", origin}}), 200},
  };
  for (const auto& row : rows) {
    const auto response = client.Post("/invoke/echo", row.headers, R"({"text":"hi"})", "application/json");
    ASSERT_TRUE(response) << row.name;
    EXPECT_EQ(response->status, row.status) << row.name;
  }
  EXPECT_EQ(Json::parse(client.Post("/invoke/echo", withToken(), R"({"text":"hi"})", "application/json")->body),
            (Json{{"echo", "hi"}}));
  EXPECT_EQ(client.Get("/")->status, 401);
}

TEST_F(BrowserServerTest, CommandsAnswerWithJsonOrThePlainErrorText) {
  httplib::Client client("127.0.0.1", m_port);
  const auto failed = client.Post("/invoke/fail", withToken(), "", "application/json");
  EXPECT_EQ(failed->status, 400);
  EXPECT_EQ(failed->body, "Keychain store failed with exit code 45");
  const auto missing = client.Post("/invoke/echo", withToken(), "{}", "application/json");
  EXPECT_EQ(missing->status, 400);
  EXPECT_NE(missing->body.find("echo"), std::string::npos);
  EXPECT_EQ(client.Post("/invoke/nope", withToken(), "{}", "application/json")->status, 404);
  EXPECT_EQ(client.Post("/invoke/echo", withToken(), "[1]", "application/json")->status, 400);
}

TEST_F(BrowserServerTest, PagesCarryThePolicyAndTheAddressTokenOpensTheAssets) {
  httplib::Client client("127.0.0.1", m_port);
  const auto page = client.Get("/?token=" + m_server.token());
  ASSERT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"), "default-src 'self'; connect-src 'self' https://api.example");
  const std::string cookie = page->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  const auto script = client.Get("/assets/app.js", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  ASSERT_EQ(script->status, 200);
  EXPECT_EQ(script->body, "console.log(1)");
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(client.Get("/assets/missing.js", withToken())->status, 404);
  EXPECT_EQ(client.Get("/settings", withToken())->body, kPage);  // screens route inside the page
  EXPECT_EQ(m_server.address(), "http://127.0.0.1:" + std::to_string(m_port) + "/?token=" + m_server.token());
}

TEST_F(BrowserServerTest, HostEventsStreamToTheConnectedPage) {
  std::mutex mutex;
  std::string received;
  std::thread reader([&] {
    httplib::Client client("127.0.0.1", m_port);
    client.set_read_timeout(10);
    client.Get("/events", withToken(), [&](const char* data, std::size_t length) {
      std::lock_guard lock(mutex);
      received.append(data, length);
      return received.find("\n\n") == std::string::npos;  // stop after the first frame
    });
  });
  httplib::Client caller("127.0.0.1", m_port);
  // The stream may not be registered yet when the first call lands: call until it arrives.
  for (int i = 0; i < 100; ++i) {
    caller.Post("/invoke/announce", withToken(), "", "application/json");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard lock(mutex);
    if (!received.empty()) break;
  }
  reader.join();
  EXPECT_EQ(received.substr(0, received.find("\n\n") + 2), "event: ocr-install-log\ndata: \"==> Installing tesseract\\n\"\n\n");
}

// A raw loopback connection, for requests a well-behaved client never sends.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
    timeval timeout{5, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~RawConnection() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool send(const std::string& bytes) { return m_fd >= 0 && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0; }
  // Sends `filler` until the server stops taking it (closes, or reads no more for 5 seconds) or
  // `limit` bytes went; the bytes that went.
  std::size_t sendUntilRefused(char filler, std::size_t limit) {
    timeval timeout{5, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const std::string chunk(64u << 10, filler);
    std::size_t sent = 0;
    while (sent < limit) {
      const ssize_t n = ::send(m_fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    return sent;
  }
  // The status line of the answer ("HTTP/1.1 413 Payload Too Large"), or "" when none came.
  std::string statusLine() {
    std::string answer;
    char buffer[4096];
    while (answer.find("\r\n") == std::string::npos) {
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer.substr(0, answer.find("\r\n"));
  }

 private:
  int m_fd = -1;
};

std::string postHeaders(int port, const std::string& token, std::size_t contentLength) {
  std::string head = "POST /invoke/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(contentLength) + "\r\n";
  if (!token.empty()) head += "X-Ombrel-Token: " + token + "\r\n";
  return head + "\r\n";
}

// Bodies are judged by their headers: a call without the token, or one larger than any command
// takes, is answered before a byte of the body is read (the test never sends one).
TEST_F(BrowserServerTest, ABodyIsRefusedBeforeItIsReadWithoutTheTokenOrPastTheCap) {
  struct Row {
    const char* situation;
    bool token;
    std::size_t length;
    std::string status;
  };
  for (const Row& row : {Row{"500 MB without a token", false, 500u << 20, "HTTP/1.1 401 Unauthorized"},
                         Row{"500 MB with the token", true, 500u << 20, "HTTP/1.1 413 Payload Too Large"},
                         Row{"one byte past 64 MiB", true, (64u << 20) + 1, "HTTP/1.1 413 Payload Too Large"}}) {
    RawConnection connection(m_port);
    ASSERT_TRUE(connection.send(postHeaders(m_port, row.token ? m_server.token() : "", row.length))) << row.situation;
    EXPECT_EQ(connection.statusLine(), row.status) << row.situation;
  }
}

// The library reads a request line to its end however long it is, and took the unread body of a
// refused call for the next request's line: either grew the process by every byte sent, with no
// token needed. A head past its limit ends the connection, and so does a refused call.
TEST_F(BrowserServerTest, AnEndlessRequestHeadOrARefusedBodyIsNotReadOn) {
  struct Row {
    const char* situation;
    std::string start;
  };
  constexpr std::size_t kOffered = 64u << 20;
  for (const Row& row : {Row{"a request line that never ends", "POST /invoke/echo?"},
                         Row{"a header that never ends", "GET / HTTP/1.1\r\nX-Filler: "},
                         Row{"the body of a call without the token", postHeaders(m_port, "", kOffered)}}) {
    RawConnection connection(m_port);
    ASSERT_TRUE(connection.send(row.start)) << row.situation;
    // Kernel buffers take a few megabytes whatever the server does; the rest must be refused.
    EXPECT_LT(connection.sendUntilRefused('x', kOffered), kOffered / 4) << row.situation;
  }
  httplib::Client client("127.0.0.1", m_port);
  const auto response = client.Post("/invoke/echo", withToken(), R"({"text": "still here"})", "application/json");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, R"({"echo":"still here"})");
}

TEST_F(BrowserServerTest, ADeeplyNestedBodyIsRefusedWithTheReason) {
  httplib::Client client("127.0.0.1", m_port);
  std::string body = "{\"text\": ";
  for (int i = 0; i < 20'000; ++i) body += "[";
  const auto response = client.Post("/invoke/echo", withToken(), body + std::string(20'000, ']') + "}", "application/json");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 400);
  EXPECT_EQ(response->body, "invalid args for command `echo`: line 1: nested more than 256 levels deep");
}

// Slow sockets holding a header open, open event streams and a burst of parallel calls at once:
// every call is answered.
TEST_F(BrowserServerTest, SlowSocketsAndOpenEventStreamsDoNotStarveOneHundredParallelCalls) {
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<RawConnection>(m_port));
    slow.back()->send("P");  // the first byte of a request line that never ends
  }
  std::atomic<bool> streaming{true};
  std::vector<std::thread> streams;
  for (int i = 0; i < 8; ++i) {
    streams.emplace_back([&] {
      httplib::Client client("127.0.0.1", m_port);
      client.set_read_timeout(30);
      client.Get("/events", withToken(), [&](const char*, std::size_t) { return streaming.load(); });
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  std::atomic<int> answered{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 100; ++i) {
    callers.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", m_port);
      client.set_connection_timeout(10);
      client.set_read_timeout(10);
      const std::string text = "call " + std::to_string(i);
      const auto response = client.Post("/invoke/echo", withToken(), Json{{"text", text}}.dump(), "application/json");
      if (response && response->status == 200 && Json::parse(response->body) == Json{{"echo", text}}) ++answered;
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(answered.load(), 100);

  streaming = false;
  eventBus().emit("ocr-install-log", Json("wake the streams so they see the stop"));
  for (auto& stream : streams) stream.join();
}

}  // namespace
}  // namespace ombrel
