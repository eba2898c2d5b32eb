#include "host/application_ai.h"

#include "frame/app_config.h"
#include "host/allow_list.h"
#include "host/native_config_host.h"

namespace ombrel {

ProgramRunner allowListProgramRunner() {
  ProgramRunner runner;
  runner.execute = [](const std::string& name, const std::vector<std::string>& args) { return executeAllowListed(name, args); };
  runner.spawn = [](const std::string& name, const std::vector<std::string>& args,
                    const std::function<void(const std::string& line)>& onStdoutLine, const ProcessOptions& options) {
    return spawnAllowListed(name, args, SpawnCallbacks{onStdoutLine, nullptr}, options);
  };
  return runner;
}

AiService& aiService() {
  static AiService service([] { return appConfig().load(); }, defaultAiEndpointSettings(), allowListProgramRunner());
  return service;
}

std::shared_ptr<const AiProvider> getAiProvider() {
  return aiService().provider();
}

Json aiProviderStatus() {
  Json status = aiService().provider()->info();
  status["ready"] = aiService().providerReady();
  return status;
}

void resetAiProvider() {
  aiService().reset();
}

CompletionResult runCompletion(const std::string& prompt) {
  return aiService().complete(prompt);
}

CompletionResult runStreamingCompletion(const std::string& prompt, const ChunkCallback& onChunk,
                                        const std::function<void(const std::string& error)>& onError) {
  return aiService().stream(prompt, onChunk, onError);
}

}  // namespace ombrel
