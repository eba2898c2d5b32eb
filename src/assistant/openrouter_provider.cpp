#include "assistant/openrouter_provider.h"

#include "core/app_identity.h"
#include "core/json_parse.h"
#include "core/text.h"
#include "net/http_client.h"

namespace ombrel {

namespace {

constexpr const char* kCompletionsPath = "/api/v1/chat/completions";
constexpr int kMaxTokens = 4096;

// The first element of `choices`, then `field` ("message" or "delta"), then its `content`.
std::string choiceContent(const Json& reply, const char* field) {
  if (!reply.is_object()) return "";
  const auto choices = reply.find("choices");
  if (choices == reply.end() || !choices->is_array() || choices->empty() || !choices->front().is_object()) return "";
  const auto part = choices->front().find(field);
  if (part == choices->front().end() || !part->is_object()) return "";
  const auto content = part->find("content");
  return content != part->end() && content->is_string() ? content->get<std::string>() : "";
}

// Server-sent events, fed with the body's bytes as they arrive. Lines are cut at the newline
// byte, which never occurs inside a multi-byte UTF-8 character, so a character split across
// two reads is whole again before its line is decoded.
class EventReader {
 public:
  explicit EventReader(const ChunkCallback& onChunk) : m_onChunk(onChunk) {}

  // False once "[DONE]" has arrived: nothing more is read.
  bool feed(std::string_view bytes) {
    m_pending.append(bytes);
    std::size_t start = 0;
    for (std::size_t newline; (newline = m_pending.find('\n', start)) != std::string::npos; start = newline + 1) {
      const bool more = takeLine(trim(toValidUtf8(std::string_view(m_pending).substr(start, newline - start))));
      if (!more) {
        m_pending.clear();
        return false;
      }
    }
    m_pending.erase(0, start);
    return true;
  }

  std::string text() && { return std::move(m_text); }

 private:
  bool takeLine(const std::string& line) {
    if (!startsWith(line, "data:")) return true;  // comments (": keep-alive"), event names, blank lines
    const std::string payload = trim(std::string_view(line).substr(5));
    if (payload == "[DONE]") return false;
    const auto event = parseJson(payload);
    if (!event) return true;  // a payload that does not parse is skipped
    const std::string content = choiceContent(*event, "delta");
    if (!content.empty()) {
      m_text += content;
      if (m_onChunk) m_onChunk(content);
    }
    return true;
  }

  const ChunkCallback& m_onChunk;
  std::string m_pending;
  std::string m_text;
};

}  // namespace

OpenRouterProvider::OpenRouterProvider(std::string apiKey, std::string model, AiEndpointSettings settings)
    : AiProvider("openrouter", "OpenRouter", "api", std::move(model)),
      m_apiKey(std::move(apiKey)),
      m_settings(std::move(settings)) {}

namespace {

HttpPost chatRequest(const std::string& apiKey, const AiEndpointSettings& settings, const std::string& model,
                     const std::string& prompt, bool streaming) {
  Json body{
      {"model", model}, {"messages", Json::array({Json{{"role", "user"}, {"content", prompt}}})}, {"max_tokens", kMaxTokens}};
  if (streaming) body["stream"] = true;
  return HttpPost{joinUrl(settings.openRouterBaseUrl, kCompletionsPath),
                  {{"Authorization", "Bearer " + apiKey},
                   {"Content-Type", "application/json"},
                   {"HTTP-Referer", settings.referer},
                   {"X-Title", kProductName}},
                  toCompactText(body)};
}

std::string statusError(const HttpReply& reply) {
  return "OpenRouter API error: " + std::to_string(reply.status) + " " + reply.statusText;
}

}  // namespace

Result<std::string> OpenRouterProvider::complete(const std::string& prompt) const {
  const auto reply = httpPost(chatRequest(m_apiKey, m_settings, model(), prompt, false), httpOptionsFor(m_settings));
  if (!reply) return Result<std::string>::failure("OpenRouter request failed: " + reply.error());
  if (!reply->isSuccess()) return Result<std::string>::failure(statusError(*reply));
  const auto parsed = parseJson(reply->body);
  if (!parsed) return Result<std::string>::failure("OpenRouter API error: the reply is not JSON (" + parsed.error() + ")");
  return Result<std::string>::success(choiceContent(*parsed, "message"));
}

Result<std::string> OpenRouterProvider::stream(const std::string& prompt, const ChunkCallback& onChunk) const {
  EventReader reader(onChunk);
  const auto reply = httpPost(chatRequest(m_apiKey, m_settings, model(), prompt, true), httpOptionsFor(m_settings),
                              [&](std::string_view bytes) { return reader.feed(bytes); });
  if (!reply) return Result<std::string>::failure("OpenRouter request failed: " + reply.error());
  if (!reply->isSuccess()) return Result<std::string>::failure(statusError(*reply));
  return Result<std::string>::success(std::move(reader).text());
}

}  // namespace ombrel
