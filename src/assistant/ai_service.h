#pragma once
// The one way the application asks a text model for anything: provider selection from the
// application configuration, and the two completion operations every caller uses. The
// completion operations never throw; they honour the user's AI consent, put the security
// preamble in front of the prompt and mask personal identifiers before anything leaves the
// machine.
//
// Selection order: a provider chosen in the configuration (`aiProvider`, with `aiModel`) when
// its credential is present; otherwise the Claude CLI when "claude --version" works, then
// OpenRouter, then Anthropic when their keys are set; otherwise the Claude CLI anyway, whose
// calls then fail with its own error. The choice is kept until reset.
//
// A selected provider is "ready" when it can answer: the Claude CLI when its program is found,
// an HTTP provider when its key is set. Completions refuse to start without a ready provider and
// say so (kNoAiProviderMessage) instead of failing later with the CLI's spawn error.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "assistant/ai_provider.h"
#include "assistant/ai_settings.h"
#include "assistant/program_runner.h"
#include "core/json.h"

namespace ombrel {

// The fixed paragraph sent before every prompt, followed by one empty line.
extern const char* const kSecurityPreamble;
// The error text of a completion the user declined in the consent dialog.
extern const char* const kAiDeclinedMessage;
// The error text of a completion when no provider can answer: no `claude` program on the search
// path and no API key stored.
extern const char* const kNoAiProviderMessage;

// The configuration record the service reads (`aiProvider`, `aiModel`, `openrouterApiKey`,
// `anthropicApiKey`, `aiConsentGiven`). The application passes its AppConfigStore; tests pass
// a record of their own.
using AiConfigSource = std::function<Json()>;

// The service is given everything it depends on: the configuration, where the AI services are
// and how long to wait for them, and how to start the Claude CLI. The application's one
// instance lives in the host (host/application_ai.h).
class AiService {
 public:
  AiService(AiConfigSource config, AiEndpointSettings settings, ProgramRunner runner);

  // The selected provider, selecting it on first use. Callers that arrive while a selection
  // runs wait for that one selection. Never fails for missing credentials.
  std::shared_ptr<const AiProvider> provider();
  // Whether the selected provider can answer (selecting it first if needed).
  bool providerReady();
  // Forgets the selection (also one still running), so the next use reads the configuration
  // again: how a change in the AI settings takes effect.
  void reset();

  // `stdout` = the reply and code 0, or `stderr` = the error text and code 1.
  CompletionResult complete(const std::string& prompt);
  // As complete, passing pieces of the reply to `onChunk` as they arrive; on failure `onError`
  // receives the error text once, before the call returns.
  CompletionResult stream(const std::string& prompt, const ChunkCallback& onChunk,
                          const std::function<void(const std::string& error)>& onError);

 private:
  struct Selection {
    std::shared_ptr<const AiProvider> provider;
    bool ready = false;
  };
  Selection select(const Json& config) const;
  Selection selection();
  CompletionResult run(const std::string& prompt,
                       const std::function<Result<std::string>(const AiProvider&, const std::string&)>& call);

  AiConfigSource m_config;
  AiEndpointSettings m_settings;
  ProgramRunner m_runner;
  std::mutex m_mutex;
  std::optional<Selection> m_selected;
  std::optional<std::shared_future<Selection>> m_selecting;
  std::uint64_t m_generation = 0;  // moves on at each reset, so a stale selection is not kept
};

// The text actually sent for `prompt`: the preamble, an empty line, the masked prompt.
std::string preparePrompt(const std::string& prompt);

}  // namespace ombrel
