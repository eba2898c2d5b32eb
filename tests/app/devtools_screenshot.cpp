#include "app/devtools_screenshot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QByteArray>
#include <cstdint>
#include <random>

#include "core/json.h"

namespace ombrel::testing {

namespace {

constexpr int kTimeoutSeconds = 30;

class Connection {
 public:
  explicit Connection(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{kTimeoutSeconds, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Connection() { ::close(m_fd); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return m_connected; }
  bool send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Exactly `count` bytes, or fewer when the peer closes or goes quiet.
  std::string receive(std::size_t count) {
    std::string out;
    while (out.size() < count) {
      char buffer[65536];
      const std::size_t want = std::min(sizeof buffer, count - out.size());
      const ssize_t n = ::recv(m_fd, buffer, want, 0);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Up to and including the blank line that ends HTTP headers.
  std::string receiveHeaders() {
    std::string out;
    while (out.find("\r\n\r\n") == std::string::npos) {
      const std::string one = receive(1);
      if (one.empty()) break;
      out += one;
    }
    return out;
  }
  std::string receiveAll() {
    std::string out;
    for (std::string piece = receive(65536); !piece.empty(); piece = receive(65536)) out += piece;
    return out;
  }

 private:
  int m_fd = -1;
  bool m_connected = false;
};

// One masked text frame, as a client must send it.
std::string textFrame(const std::string& payload) {
  std::string frame;
  frame.push_back(static_cast<char>(0x81));
  if (payload.size() < 126) {
    frame.push_back(static_cast<char>(0x80 | payload.size()));
  } else {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
    frame.push_back(static_cast<char>(payload.size() & 0xFF));
  }
  std::random_device random;
  char mask[4];
  for (char& byte : mask) byte = static_cast<char>(random() & 0xFF);
  frame.append(mask, 4);
  for (std::size_t i = 0; i < payload.size(); ++i) frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
  return frame;
}

// The next whole message (fragments joined); empty when the connection ends.
std::string nextMessage(Connection& connection) {
  std::string message;
  for (;;) {
    const std::string head = connection.receive(2);
    if (head.size() < 2) return "";
    const bool final = (static_cast<unsigned char>(head[0]) & 0x80) != 0;
    std::uint64_t length = static_cast<unsigned char>(head[1]) & 0x7F;
    if (length == 126 || length == 127) {
      const std::string extended = connection.receive(length == 126 ? 2 : 8);
      length = 0;
      for (const char byte : extended) length = (length << 8) | static_cast<unsigned char>(byte);
    }
    const std::string payload = connection.receive(static_cast<std::size_t>(length));
    if (payload.size() < length) return "";
    message += payload;
    if (final) return message;
  }
}

}  // namespace

int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string captureFirstPage(int port, std::string& error) {
  std::string path;
  {
    Connection listing(port);
    if (!listing.connected()) {
      error = "the remote-debugging port does not answer";
      return "";
    }
    listing.send("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const std::string reply = listing.receiveAll();
    const std::size_t body = reply.find("\r\n\r\n");
    const Json targets = Json::parse(body == std::string::npos ? "" : reply.substr(body + 4), nullptr, false);
    if (!targets.is_array()) {
      error = "the target list is not JSON: " + reply.substr(0, 200);
      return "";
    }
    for (const auto& target : targets) {
      if (target.value("type", "") != "page") continue;
      const std::string address = target.value("webSocketDebuggerUrl", "");
      const std::size_t start = address.find("/devtools/");
      if (start != std::string::npos) path = address.substr(start);
      break;
    }
    if (path.empty()) {
      error = "no page among the targets: " + targets.dump();
      return "";
    }
  }

  Connection socket(port);
  socket.send("GET " + path +
              " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  const std::string handshake = socket.receiveHeaders();
  if (handshake.find(" 101 ") == std::string::npos) {
    error = "the page's debugging socket refused the upgrade: " + handshake.substr(0, 200);
    return "";
  }
  socket.send(textFrame(R"({"id":1,"method":"Page.captureScreenshot","params":{"format":"png"}})"));
  for (std::string message = nextMessage(socket); !message.empty(); message = nextMessage(socket)) {
    const Json reply = Json::parse(message, nullptr, false);
    if (!reply.is_object() || reply.value("id", 0) != 1) continue;
    if (!reply.contains("result")) {
      error = "the screenshot failed: " + message.substr(0, 300);
      return "";
    }
    const std::string data = reply["result"].value("data", "");
    const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(data));
    return png.toStdString();
  }
  error = "no answer to the screenshot request";
  return "";
}

}  // namespace ombrel::testing
