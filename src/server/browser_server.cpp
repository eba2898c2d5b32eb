#include "server/browser_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "core/app_log.h"
#include "core/event_bus.h"
#include "core/json.h"
#include "core/json_parse.h"
#include "host/command_table.h"
#include "host/live_endpoint.h"

namespace ombrel {

namespace {

constexpr const char* kTokenHeader = "X-Ombrel-Token";
constexpr const char* kTokenCookie = "ombrel_token";
constexpr const char* kHost = "127.0.0.1";
constexpr auto kKeepAliveInterval = std::chrono::seconds(15);
constexpr std::size_t kMaxQueuedEvents = 10'000;  // a stalled page cannot grow the host's memory
// cpp-httplib gives every connection a worker for its whole life, a slow sender's and an open
// event stream's included; its default of 8 let eight idle sockets or eight open /events
// streams block every call. Workers are threads that sleep until a connection comes, so many
// cost little.
constexpr std::size_t kWorkerThreads = 96;
// Event streams are capped well below the workers, so they can never hold all of them: a page
// keeps one, a few reloads keep a few more until their sockets close.
constexpr std::size_t kMaxEventStreams = 16;
// A request body larger than this is refused with 413 before it is read: no command takes more.
constexpr std::size_t kMaxBodyBytes = 64u << 20;
constexpr time_t kReadTimeoutSeconds = 10;
constexpr time_t kWriteTimeoutSeconds = 10;
// The request line and headers of one request: larger, or slower to arrive, and the connection
// is dropped. The library reads a line until its end however long it is, so a line of hundreds
// of megabytes (no token needed) grew the process by as much.
constexpr std::size_t kMaxRequestHeadBytes = 64u << 10;
constexpr auto kRequestHeadDeadline = std::chrono::seconds(30);

// The library listens with a backlog of 5, fixed when it was compiled, so a burst of parallel
// calls overflowed the queue and lost connections. Listening again on the bound socket with
// the system's maximum is allowed and only lengthens the queue. The socket is the one listening
// on `port`.
void widenListenBacklog(int port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    int listening = 0;
    socklen_t length = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || !listening) continue;
    sockaddr_in address{};
    socklen_t addressLength = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) continue;
    if (address.sin_family == AF_INET && ntohs(address.sin_port) == port) (void)::listen(fd, SOMAXCONN);
  }
}

std::string contentTypeFor(std::string_view path) {
  const auto dot = path.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? "" : path.substr(dot + 1);
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "json" || ext == "map") return "application/json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "ico") return "image/x-icon";
  if (ext == "woff2") return "font/woff2";
  if (ext == "woff") return "font/woff";
  if (ext == "pdf") return "application/pdf";
  if (ext == "wasm") return "application/wasm";
  if (ext == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// Compares without stopping at the first difference, so timing tells nothing about the token.
bool sameToken(const std::string& given, const std::string& expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

std::string cookieValue(const std::string& header, const std::string& name) {
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    std::string part = header.substr(start, end - start);
    const auto first = part.find_first_not_of(' ');
    part = first == std::string::npos ? "" : part.substr(first);
    if (part.compare(0, name.size() + 1, name + "=") == 0) return part.substr(name.size() + 1);
    start = end + 1;
  }
  return "";
}

// A connection's socket as the library reads and writes it, guarding the request head: at most
// kMaxRequestHeadBytes until the blank line that ends it, within kRequestHeadDeadline. The body
// that follows is bounded by the library's payload limit (and refused unread when its declared
// length is larger). Reads and writes wait at most the read and write timeouts.
class GuardedSocketStream final : public httplib::Stream {
 public:
  explicit GuardedSocketStream(int fd) : m_fd(fd), m_start(std::chrono::steady_clock::now()) {}

  bool is_readable() const override { return m_next < m_filled || waitFor(POLLIN, kReadTimeoutSeconds); }
  bool is_writable() const override { return waitFor(POLLOUT, kWriteTimeoutSeconds); }

  ssize_t read(char* ptr, size_t size) override {
    if (m_next == m_filled) {
      if (!waitFor(POLLIN, kReadTimeoutSeconds)) return -1;
      ssize_t got;
      do {
        got = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return got;
      m_next = 0;
      m_filled = static_cast<std::size_t>(got);
    }
    std::size_t count = std::min(size, m_filled - m_next);
    if (!m_headDone) {
      // Hand out the head byte by byte up to its end, so its size and time are counted exactly.
      if (m_headBytes >= kMaxRequestHeadBytes || std::chrono::steady_clock::now() - m_start > kRequestHeadDeadline) return -1;
      count = std::min(count, kMaxRequestHeadBytes - m_headBytes);
      for (std::size_t i = 0; i < count; ++i) {
        m_tail = (m_tail << 8) | static_cast<unsigned char>(m_buffer[m_next + i]);
        if ((m_tail & 0xFFFFFFFFu) == 0x0D0A0D0Au) {
          count = i + 1;
          m_headDone = true;
          break;
        }
      }
      m_headBytes += count;
    }
    std::memcpy(ptr, m_buffer + m_next, count);
    m_next += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!waitFor(POLLOUT, kWriteTimeoutSeconds)) return -1;
    ssize_t sent;
    do {
      sent = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return m_fd; }

 private:
  bool waitFor(short events, time_t seconds) const {
    pollfd entry{m_fd, events, 0};
    int ready;
    do {
      ready = ::poll(&entry, 1, static_cast<int>(seconds * 1000));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & (events | POLLHUP | POLLERR)) != 0;
  }

  void address(int (*query)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    char text[INET_ADDRSTRLEN] = "";
    if (query(m_fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)) {
      ip = text;
      port = ntohs(peer.sin_port);
    }
  }

  int m_fd;
  std::chrono::steady_clock::time_point m_start;
  char m_buffer[4096];
  std::size_t m_next = 0;
  std::size_t m_filled = 0;
  std::size_t m_headBytes = 0;
  std::uint64_t m_tail = 0;
  bool m_headDone = false;
};

// The library's server with each connection read through a GuardedSocketStream. A connection
// carries one request: a request refused before its body was read leaves that body unread, and
// the library would otherwise take it for the start of the next request.
class GuardedServer final : public httplib::Server {
 private:
  bool process_and_close_socket(socket_t sock) override {
    bool closed = false;
    bool handled = false;
    {
      GuardedSocketStream stream(sock);
      handled = process_request(stream, true, closed, nullptr);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return handled;
  }
};

// One connected page's pending host events.
struct EventClient {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::string> frames;
  bool closed = false;
};

}  // namespace

std::string randomToken() {
  unsigned char bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

std::string securityPolicyOf(std::string_view html) {
  const auto marker = html.find("http-equiv=\"Content-Security-Policy\"");
  if (marker == std::string_view::npos) return "";
  const auto tagStart = html.rfind('<', marker);
  const auto tagEnd = html.find('>', marker);
  if (tagStart == std::string_view::npos || tagEnd == std::string_view::npos) return "";
  const std::string_view tag = html.substr(tagStart, tagEnd - tagStart);
  const auto content = tag.find("content=\"");
  if (content == std::string_view::npos) return "";
  const auto valueStart = content + 9;
  const auto valueEnd = tag.find('"', valueStart);
  if (valueEnd == std::string_view::npos) return "";
  return std::string(tag.substr(valueStart, valueEnd - valueStart));
}

struct BrowserServer::Impl {
  const CommandTable& commands;
  std::span<const EmbeddedFile> files;
  std::string token;
  std::string policy;
  std::string liveEndpoint;
  GuardedServer server;
  int port = 0;
  std::atomic<bool> stopping{false};

  std::mutex clientsMutex;
  std::vector<std::shared_ptr<EventClient>> clients;
  EventBus::HandlerId forwarder = 0;

  Impl(const CommandTable& table, std::span<const EmbeddedFile> embedded, std::string givenToken)
      : commands(table), files(embedded), token(givenToken.empty() ? randomToken() : std::move(givenToken)) {
    if (const auto index = findEmbedded(files, "index.html")) policy = securityPolicyOf(*index);
    if (policy.empty()) policy = "default-src 'self'";
    liveEndpoint = geminiLiveEndpoint();
    policy = withLiveEndpoint(std::move(policy), liveEndpoint);
    forwarder = eventBus().addForwarder([this](const std::string& event, const Json& payload) { broadcast(event, payload); });
    routes();
  }

  ~Impl() { eventBus().removeForwarder(forwarder); }

  void broadcast(const std::string& event, const Json& payload) {
    // Event names come from the host; a line break would split the frame, so it cannot pass.
    if (event.find_first_of("\r\n") != std::string::npos) return;
    const std::string frame =
        "event: " + event + "\ndata: " + payload.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
    std::lock_guard lock(clientsMutex);
    for (const auto& client : clients) {
      std::lock_guard clientLock(client->mutex);
      if (client->frames.size() < kMaxQueuedEvents) client->frames.push_back(frame);
      client->ready.notify_all();
    }
  }

  std::string selfOrigin() const { return "http://127.0.0.1:" + std::to_string(port); }

  // Loopback only: the Host must name this server (a DNS name re-pointed at 127.0.0.1 does not)
  // and a browser's Origin, when sent, must be this server's own.
  bool fromThisServer(const httplib::Request& request) const {
    const std::string host = request.get_header_value("Host");
    const std::string portText = ":" + std::to_string(port);
    if (host != "127.0.0.1" + portText && host != "localhost" + portText) return false;
    if (request.has_header("Origin")) {
      const std::string origin = request.get_header_value("Origin");
      if (origin != selfOrigin() && origin != "http://localhost" + portText) return false;
    }
    if (request.get_header_value("Sec-Fetch-Site") == "cross-site") return false;
    return true;
  }

  static void refuse(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
  }

  void routes() {
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Cross-Origin-Resource-Policy", "same-origin"},
                                {"X-Frame-Options", "DENY"}});

    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_write_timeout(kWriteTimeoutSeconds, 0);

    // Runs once the headers are in and before any body is read: a request from elsewhere, or a
    // call without the token, is answered without reading (or holding memory for) its body.
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      const auto refuseAndClose = [&](int status, const std::string& text) {
        refuse(response, status, text);  // and the connection closes, its body unread
        return httplib::Server::HandlerResponse::Handled;
      };
      if (!fromThisServer(request)) return refuseAndClose(403, "Forbidden: requests must come from Ombrel's own page");
      const bool call = request.path.rfind("/invoke/", 0) == 0 || request.path == "/events";
      if (call && !sameToken(request.get_header_value(kTokenHeader), token))
        return refuseAndClose(401, "Missing or invalid token");
      // The library would refuse a larger body too, but only after reading and discarding all
      // of it; the declared length is enough to answer now.
      if (request.get_header_value<uint64_t>("Content-Length") > kMaxBodyBytes)
        return refuseAndClose(413, "The request body is larger than " + std::to_string(kMaxBodyBytes >> 20) + " MiB");
      return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Post(R"(/invoke/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
      if (!sameToken(request.get_header_value(kTokenHeader), token)) return refuse(response, 401, "Missing or invalid token");
      const std::string name = httplib::detail::decode_url(request.matches[1].str(), false);
      if (!commands.has(name)) return refuse(response, 404, "command " + name + " not found");
      Json args = Json::object();
      if (!request.body.empty()) {
        auto parsed = parseJson(request.body);
        if (!parsed) return refuse(response, 400, "invalid args for command `" + name + "`: " + parsed.error());
        if (!parsed->is_object()) {
          return refuse(response, 400, "invalid args for command `" + name + "`: the body must be a JSON object");
        }
        args = std::move(parsed).value();
      }
      const Result<Json> result = commands.invoke(name, args);
      if (!result) return refuse(response, 400, result.error());
      response.set_content(result.value().dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
    });

    server.Get("/events", [this](const httplib::Request& request, httplib::Response& response) {
      if (!sameToken(request.get_header_value(kTokenHeader), token)) return refuse(response, 401, "Missing or invalid token");
      auto client = std::make_shared<EventClient>();
      {
        std::lock_guard lock(clientsMutex);
        if (clients.size() >= kMaxEventStreams) {
          response.set_header("Retry-After", "5");
          return refuse(response, 503, "Too many open event streams");
        }
        clients.push_back(client);
      }
      response.set_header("Cache-Control", "no-store");
      response.set_chunked_content_provider(
          "text/event-stream",
          [this, client](std::size_t, httplib::DataSink& sink) {
            std::unique_lock lock(client->mutex);
            client->ready.wait_for(lock, kKeepAliveInterval, [&] { return !client->frames.empty() || client->closed; });
            if (client->closed || stopping) return false;
            std::deque<std::string> frames;
            frames.swap(client->frames);
            lock.unlock();
            if (frames.empty()) frames.push_back(": keep-alive\n\n");
            for (const auto& frame : frames) {
              if (!sink.write(frame.data(), frame.size())) return false;
            }
            return true;
          },
          [this, client](bool) {
            std::lock_guard lock(clientsMutex);
            std::erase(clients, client);
          });
    });

    server.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string fromQuery = request.get_param_value("token");
      const bool viaQuery = !fromQuery.empty() && sameToken(fromQuery, token);
      const bool viaCookie = sameToken(cookieValue(request.get_header_value("Cookie"), kTokenCookie), token);
      const bool viaHeader = sameToken(request.get_header_value(kTokenHeader), token);
      if (!viaQuery && !viaCookie && !viaHeader) {
        return refuse(response, 401, "Missing or invalid token: open the address that `ombrel serve` printed");
      }
      if (viaQuery) {
        response.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
      }
      std::string path = request.path.substr(1);
      if (path.empty()) path = "index.html";
      auto data = findEmbedded(files, path);
      // Screens without a file of their own get the page, which routes them itself.
      if (!data && path.find('.') == std::string::npos) {
        path = "index.html";
        data = findEmbedded(files, path);
      }
      if (!data) return refuse(response, 404, "Not found");
      const bool page = path.size() >= 5 && path.compare(path.size() - 5, 5, ".html") == 0;
      if (page) {
        response.set_header("Content-Security-Policy", policy);
        response.set_header("Cache-Control", "no-store");
      }
      // A page's policy tag names the live endpoint this run connects to, as the header does.
      response.set_content(page ? withLiveEndpoint(std::string(*data), liveEndpoint) : std::string(*data), contentTypeFor(path));
    });
  }
};

BrowserServer::BrowserServer(const CommandTable& commands, std::span<const EmbeddedFile> files, std::string token)
    : m_impl(std::make_unique<Impl>(commands, files, std::move(token))) {}

BrowserServer::~BrowserServer() {
  stop();
}

Result<int> BrowserServer::bind(int port) {
  if (port < 0 || port > 65535) return Result<int>::failure("invalid port " + std::to_string(port));
  if (port == 0) {
    m_impl->port = m_impl->server.bind_to_any_port(kHost);
    if (m_impl->port <= 0) return Result<int>::failure("could not bind a port on 127.0.0.1");
  } else {
    if (!m_impl->server.bind_to_port(kHost, port)) {
      return Result<int>::failure("could not listen on 127.0.0.1:" + std::to_string(port) + " (is the port in use?)");
    }
    m_impl->port = port;
  }
  widenListenBacklog(m_impl->port);
  return Result<int>::success(m_impl->port);
}

bool BrowserServer::run() {
  return m_impl->server.listen_after_bind();
}

void BrowserServer::stop() {
  if (!m_impl) return;
  m_impl->stopping = true;
  {
    std::lock_guard lock(m_impl->clientsMutex);
    for (const auto& client : m_impl->clients) {
      std::lock_guard clientLock(client->mutex);
      client->closed = true;
      client->ready.notify_all();
    }
  }
  m_impl->server.stop();
}

const std::string& BrowserServer::token() const {
  return m_impl->token;
}

std::string BrowserServer::address() const {
  return m_impl->selfOrigin() + "/?token=" + m_impl->token;
}

}  // namespace ombrel
