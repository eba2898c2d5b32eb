#pragma once
// OpenRouter chat completions over HTTPS with the user's OpenRouter key. Streaming reads the
// server-sent events of the reply as they arrive.

#include "assistant/ai_provider.h"
#include "assistant/ai_settings.h"

namespace ombrel {

class OpenRouterProvider : public AiProvider {
 public:
  static constexpr const char* kDefaultModel = "anthropic/claude-sonnet-4-6";

  OpenRouterProvider(std::string apiKey, std::string model = kDefaultModel,
                     AiEndpointSettings settings = defaultAiEndpointSettings());

  // Fails with "OpenRouter API error: {status} {status text}" for a failed status, or
  // "OpenRouter request failed: " and the cause when no reply came back.
  Result<std::string> complete(const std::string& prompt) const override;
  // Passes each non-empty content delta on as it arrives. "[DONE]" ends the reply; so does the
  // end of the body; a last line without a line break is not an event and is dropped.
  Result<std::string> stream(const std::string& prompt, const ChunkCallback& onChunk) const override;
  bool isAvailable() const override { return !m_apiKey.empty(); }

 private:
  std::string m_apiKey;
  AiEndpointSettings m_settings;
};

}  // namespace ombrel
