#pragma once
// The user's own Claude command-line tool, which holds their login. It runs through the program
// runner it is given (the application's starts only entries of its child-process allow-list):
// entry "claude" for completions and streaming, "claude-version" for the availability check;
// the prompt travels as one argument, never through a shell.

#include "assistant/ai_provider.h"
#include "assistant/program_runner.h"

namespace ombrel {

class ClaudeCliProvider : public AiProvider {
 public:
  static constexpr const char* kDefaultModel = "claude-sonnet-4-6";

  explicit ClaudeCliProvider(ProgramRunner runner, std::string model = kDefaultModel);

  // Fails with "Claude CLI exited with code {code}: " and the first 500 characters of its
  // standard error, with the allow-list's refusal (a model name it does not accept), or with
  // the reason the program could not be started.
  Result<std::string> complete(const std::string& prompt) const override;
  // Each line of standard output is passed on as it arrives (with its line break). Fails as
  // complete does, and with "Failed to spawn Claude CLI: " when the program cannot be started.
  Result<std::string> stream(const std::string& prompt, const ChunkCallback& onChunk) const override;
  // True only when "claude --version" exits with code 0.
  bool isAvailable() const override;

 private:
  ProgramRunner m_runner;
};

}  // namespace ombrel
