#pragma once
// A real HTTP server on 127.0.0.1 (a free port) standing in for OpenRouter or Anthropic: it
// records every request and answers with what the test hands it, including streamed bodies
// sent in separate pieces.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assistant/ai_settings.h"
#include "core/json.h"

namespace ombrel::testing {

struct RecordedRequest {
  std::string path;
  httplib::Headers headers;
  Json body;
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

class FakeAiServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  FakeAiServer() {
    m_server.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Handler handler;
      {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({request.path, request.headers, Json::parse(request.body, nullptr, false)});
        handler = m_handler;
      }
      if (handler) handler(request, response);
    });
    // The socket listens once bound, so a request made before the accept loop runs just waits.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() does nothing until the accept loop has started, so a server stopped at once (a test
    // that never calls it) would leave the loop running and the join waiting for ever.
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~FakeAiServer() {
    m_stopping = true;
    m_server.stop();
    m_thread.join();
  }

  void answer(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
  }

  // A JSON reply with the given status.
  void answerJson(int status, const Json& body) {
    answer([status, text = toCompactText(body)](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(text, "application/json");
    });
  }

  // A chunked body sent piece by piece, with a pause between pieces so that each arrives in a
  // read of its own.
  void answerInPieces(std::vector<std::string> pieces) {
    answer([pieces = std::move(pieces)](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/event-stream", [pieces](std::size_t, httplib::DataSink& sink) {
        for (const auto& piece : pieces) {
          sink.write(piece.data(), piece.size());
          std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        sink.done();
        return true;
      });
    });
  }

  // Sends one piece, then nothing more until the server shuts down.
  void answerThenHang(std::string piece) {
    answer([this, piece = std::move(piece)](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/event-stream", [this, piece](std::size_t, httplib::DataSink& sink) {
        sink.write(piece.data(), piece.size());
        while (!m_stopping) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
      });
    });
  }

  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  // Both providers pointed here, with short waits.
  AiEndpointSettings settings(std::chrono::seconds idle = std::chrono::seconds(10)) const {
    return {baseUrl(), baseUrl(), "https://ombrel.test", std::chrono::seconds(5), idle};
  }

 private:
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;
  Handler m_handler;
  std::vector<RecordedRequest> m_requests;
};

// OpenRouter's reply shapes.
inline Json openRouterReply(const std::string& content) {
  return Json{{"id", "gen-1"}, {"choices", Json::array({Json{{"message", Json{{"role", "assistant"}, {"content", content}}}}})}};
}
inline std::string openRouterEvent(const std::string& content) {
  return "data: " + toCompactText(Json{{"choices", Json::array({Json{{"delta", Json{{"content", content}}}}})}}) + "\n\n";
}
// Anthropic's reply shape.
inline Json anthropicReply(const std::string& text) {
  return Json{{"id", "msg_1"}, {"type", "message"}, {"content", Json::array({Json{{"type", "text"}, {"text", text}}})}};
}

}  // namespace ombrel::testing
