#pragma once
// The application's one AI service: the user's configuration (appConfig()), the AI services'
// addresses and time-outs from the environment, and the Claude CLI started only through the
// child-process allow-list.

#include <functional>
#include <memory>
#include <string>

#include "assistant/ai_service.h"
#include "assistant/program_runner.h"
#include "core/json.h"

namespace ombrel {

// Starts programs only as entries of the child-process allow-list (host/allow_list.h).
ProgramRunner allowListProgramRunner();

// The application's service, over appConfig(), defaultAiEndpointSettings() and the allow-list.
AiService& aiService();

std::shared_ptr<const AiProvider> getAiProvider();
// The provider's {id, name, type, model} and "ready": whether it can answer.
Json aiProviderStatus();
void resetAiProvider();
CompletionResult runCompletion(const std::string& prompt);
CompletionResult runStreamingCompletion(const std::string& prompt, const ChunkCallback& onChunk,
                                        const std::function<void(const std::string& error)>& onError);

}  // namespace ombrel
