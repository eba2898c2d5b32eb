#include "assistant/claude_cli_provider.h"

#include <exception>

#include "core/text.h"

namespace ombrel {

namespace {

constexpr std::size_t kStandardErrorShown = 500;

std::vector<std::string> commandArguments(const std::string& model, const std::string& prompt) {
  return {"--print", "--output-format", "text", "--model", model, prompt};
}

// The first `count` characters, never cutting a multi-byte character in two.
std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return toValidUtf8(std::string_view(text).substr(0, end));
}

// A CLI killed by a signal (out of memory, a closed terminal) left its reply unfinished, so it
// is a failure, not a success with whatever it printed.
std::optional<std::string> exitFailure(const ProcessOutcome& outcome) {
  const std::string detail = ": " + firstCharacters(outcome.standardError, kStandardErrorShown);
  if (outcome.signal) return "Claude CLI was stopped by signal " + std::to_string(*outcome.signal) + detail;
  if (outcome.exitCode && *outcome.exitCode != 0) {
    return "Claude CLI exited with code " + std::to_string(*outcome.exitCode) + detail;
  }
  return std::nullopt;
}

}  // namespace

ClaudeCliProvider::ClaudeCliProvider(ProgramRunner runner, std::string model)
    : AiProvider("claude-cli", "Claude Code CLI", "cli", std::move(model)), m_runner(std::move(runner)) {}

Result<std::string> ClaudeCliProvider::complete(const std::string& prompt) const {
  const auto outcome = m_runner.execute("claude", commandArguments(model(), prompt));
  if (!outcome) return Result<std::string>::failure(outcome.error());
  if (const auto failure = exitFailure(*outcome)) return Result<std::string>::failure(*failure);
  return Result<std::string>::success(trim(toValidUtf8(outcome->standardOutput)));
}

Result<std::string> ClaudeCliProvider::stream(const std::string& prompt, const ChunkCallback& onChunk) const {
  // A caller's callback that throws (a stopped request) stops receiving pieces and the CLI is
  // stopped; the call then fails with its text once the child is gone.
  std::optional<std::string> callbackFailure;
  const auto forward = [&](const std::string& line) {
    if (callbackFailure || !onChunk) return;
    try {
      onChunk(toValidUtf8(line) + "\n");
    } catch (const std::exception& error) {
      callbackFailure = error.what();
    } catch (...) {
      callbackFailure = "unknown error in the chunk callback";
    }
  };
  ProcessOptions options;
  options.stopWhen = [&] { return callbackFailure.has_value(); };
  const auto outcome = m_runner.spawn("claude", commandArguments(model(), prompt), forward, options);
  if (!outcome) return Result<std::string>::failure("Failed to spawn Claude CLI: " + outcome.error());
  if (callbackFailure) return Result<std::string>::failure("Claude CLI error: " + *callbackFailure);
  if (const auto failure = exitFailure(*outcome)) return Result<std::string>::failure(*failure);
  return Result<std::string>::success(trim(toValidUtf8(outcome->standardOutput)));
}

bool ClaudeCliProvider::isAvailable() const {
  const auto outcome = m_runner.execute("claude-version", {"--version"});
  return outcome.ok() && outcome->exitCode && *outcome->exitCode == 0;
}

}  // namespace ombrel
