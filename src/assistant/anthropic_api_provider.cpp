#include "assistant/anthropic_api_provider.h"

#include "core/json_parse.h"
#include "net/http_client.h"

namespace ombrel {

namespace {
constexpr const char* kMessagesPath = "/v1/messages";
constexpr const char* kApiVersion = "2023-06-01";
constexpr int kMaxTokens = 4096;
}  // namespace

AnthropicApiProvider::AnthropicApiProvider(std::string apiKey, std::string model, AiEndpointSettings settings)
    : AiProvider("anthropic", "Anthropic API", "api", std::move(model)),
      m_apiKey(std::move(apiKey)),
      m_settings(std::move(settings)) {}

Result<std::string> AnthropicApiProvider::complete(const std::string& prompt) const {
  const Json body{
      {"model", model()}, {"max_tokens", kMaxTokens}, {"messages", Json::array({Json{{"role", "user"}, {"content", prompt}}})}};
  const HttpPost request{joinUrl(m_settings.anthropicBaseUrl, kMessagesPath),
                         {{"x-api-key", m_apiKey}, {"content-type", "application/json"}, {"anthropic-version", kApiVersion}},
                         toCompactText(body)};
  const auto reply = httpPost(request, httpOptionsFor(m_settings));
  if (!reply) return Result<std::string>::failure("Anthropic request failed: " + reply.error());
  if (!reply->isSuccess()) {
    return Result<std::string>::failure("Anthropic API error: " + std::to_string(reply->status) + " " + reply->statusText);
  }
  const auto parsedReply = parseJson(reply->body);
  if (!parsedReply)
    return Result<std::string>::failure("Anthropic API error: the reply is not JSON (" + parsedReply.error() + ")");
  const Json& parsed = *parsedReply;
  // content[0].text, or nothing when the reply has no text block first.
  const auto content = parsed.is_object() ? parsed.find("content") : parsed.end();
  if (content == parsed.end() || !content->is_array() || content->empty() || !content->front().is_object()) {
    return Result<std::string>::success("");
  }
  const auto text = content->front().find("text");
  if (text == content->front().end() || !text->is_string()) return Result<std::string>::success("");
  return Result<std::string>::success(text->get<std::string>());
}

Result<std::string> AnthropicApiProvider::stream(const std::string& prompt, const ChunkCallback& onChunk) const {
  auto reply = complete(prompt);
  if (reply && onChunk) onChunk(reply.value());
  return reply;
}

}  // namespace ombrel
