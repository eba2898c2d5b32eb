#pragma once
// The Anthropic Messages API over HTTPS with the user's Anthropic key. It does not stream:
// `stream` waits for the whole reply and passes it on once.

#include "assistant/ai_provider.h"
#include "assistant/ai_settings.h"

namespace ombrel {

class AnthropicApiProvider : public AiProvider {
 public:
  static constexpr const char* kDefaultModel = "claude-sonnet-4-6-20250514";

  AnthropicApiProvider(std::string apiKey, std::string model = kDefaultModel,
                       AiEndpointSettings settings = defaultAiEndpointSettings());

  // Fails with "Anthropic API error: {status} {status text}" for a failed status, or
  // "Anthropic request failed: " and the cause when no reply came back.
  Result<std::string> complete(const std::string& prompt) const override;
  Result<std::string> stream(const std::string& prompt, const ChunkCallback& onChunk) const override;
  bool isAvailable() const override { return !m_apiKey.empty(); }

 private:
  std::string m_apiKey;
  AiEndpointSettings m_settings;
};

}  // namespace ombrel
