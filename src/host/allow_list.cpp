#include "host/allow_list.h"

#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "core/regex.h"

namespace ombrel {

namespace {

// The model name comes from the settings screen and the prompt from the page; neither may begin
// with "-", so neither can turn into an option of the CLI (such as one that lifts its
// permission checks). Every prompt this product sends begins with its security preamble.
constexpr const char* kModelPattern = "^(?!-)[a-zA-Z0-9._-]+$";
constexpr const char* kPromptPattern = "^(?!-)[\\s\\S]+$";

std::vector<AllowListEntry> buildExecuteEntries() {
  return {
      {"claude",
       "claude",
       {"^(--print|-p|--version)$", "^--output-format$", "^(text|json|stream-json)$", "^--model$", kModelPattern,
        kPromptPattern}},
      {"claude-version", "claude", {"^--version$"}},
      {"python3-import-pil", "python3", {"^-c$", "^import PIL$"}},
      {"python3-import-pytesseract", "python3", {"^-c$", "^import pytesseract$"}},
      // The caller passes only the image path, which may hold none of ; ` $ | & and no line break.
      {"python3-ocr-script", "python3", {"^[^;`$|&\\n]+$"}, {"-c", kOcrRecognitionScript}},
  };
}

std::vector<AllowListEntry> buildSpawnEntries() {
  return {
      {"claude",
       "claude",
       {"^(--print|-p)$", "^--output-format$", "^(text|json|stream-json)$", "^--model$", kModelPattern, kPromptPattern}},
  };
}

// Patterns are compiled once and shared; a compiled PCRE2 pattern is read-only during matching.
const Regex& compiledPattern(const std::string& pattern) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Regex>> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[pattern];
  if (!slot) slot = std::make_unique<Regex>(Regex::fromLiteral(pattern));
  return *slot;
}

std::string refusal(const std::string& name, const std::string& reason) {
  return "Refused to run \"" + name + "\": " + reason;
}

Result<ProcessOutcome> startFailure(const std::string& command, const std::string& error) {
  return Result<ProcessOutcome>::failure(command + " could not be started: " + error);
}

}  // namespace

const std::vector<AllowListEntry>& allowListEntries(AllowListMode mode) {
  static const std::vector<AllowListEntry> execute = buildExecuteEntries();
  static const std::vector<AllowListEntry> spawn = buildSpawnEntries();
  return mode == AllowListMode::Execute ? execute : spawn;
}

Result<AllowedCommand> checkAllowListed(AllowListMode mode, const std::string& name, const std::vector<std::string>& args) {
  const AllowListEntry* entry = nullptr;
  for (const auto& candidate : allowListEntries(mode)) {
    if (candidate.name == name) entry = &candidate;
  }
  if (!entry) {
    return Result<AllowedCommand>::failure(refusal(name, "it is not a program on the allow-list"));
  }
  for (std::size_t i = 0; i < entry->patterns.size(); ++i) {
    const std::string& pattern = entry->patterns[i];
    const std::string position = "argument " + std::to_string(i + 1);
    if (i >= args.size()) {
      return Result<AllowedCommand>::failure(refusal(name, position + " is missing (it must match " + pattern + ")"));
    }
    if (args[i].find('\0') != std::string::npos) {
      return Result<AllowedCommand>::failure(refusal(name, position + " contains a NUL character"));
    }
    if (!compiledPattern(pattern).fullMatch(args[i])) {
      return Result<AllowedCommand>::failure(refusal(name, position + " does not match the pattern " + pattern));
    }
  }
  if (args.size() > entry->patterns.size()) {
    return Result<AllowedCommand>::failure(refusal(name, "argument " + std::to_string(entry->patterns.size() + 1) +
                                                             " is not allowed (the entry takes " +
                                                             std::to_string(entry->patterns.size()) + ")"));
  }
  std::vector<std::string> arguments = entry->fixedArguments;
  arguments.insert(arguments.end(), args.begin(), args.end());
  return Result<AllowedCommand>::success({entry->command, std::move(arguments)});
}

namespace {

Result<ProcessOutcome> runChecked(AllowListMode mode, const std::string& name, const std::vector<std::string>& args,
                                  const ProcessOptions& options) {
  const auto allowed = checkAllowListed(mode, name, args);
  if (!allowed) return Result<ProcessOutcome>::failure(allowed.error());
  if (!findOnSearchPath(allowed->command)) {
    return Result<ProcessOutcome>::failure(allowed->command + " was not found on the search path");
  }
  auto outcome = runProcess(allowed->command, allowed->arguments, options);
  if (!outcome) return startFailure(allowed->command, outcome.error());
  return outcome;
}

}  // namespace

Result<ProcessOutcome> executeAllowListed(const std::string& name, const std::vector<std::string>& args,
                                          const ProcessOptions& options) {
  ProcessOptions captured = options;
  captured.captureOutput = true;
  captured.onStdoutLine = nullptr;
  captured.onStderrLine = nullptr;
  return runChecked(AllowListMode::Execute, name, args, captured);
}

Result<ProcessOutcome> spawnAllowListed(const std::string& name, const std::vector<std::string>& args,
                                        const SpawnCallbacks& callbacks, const ProcessOptions& options) {
  // The process runner is not built to unwind through its read loop, so an exception from a
  // callback is held here and reported once the child is gone.
  auto thrown = std::make_shared<std::string>();
  auto failed = std::make_shared<bool>(false);
  const auto guard = [thrown, failed](const std::function<void(const std::string&)>& callback) {
    return [callback, thrown, failed](const std::string& line) {
      if (!callback || *failed) return;
      try {
        callback(line);
      } catch (const std::exception& error) {
        *failed = true;
        *thrown = error.what();
      } catch (...) {
        *failed = true;
        *thrown = "unknown error in an output callback";
      }
    };
  };
  ProcessOptions streaming = options;
  streaming.captureOutput = true;
  streaming.onStdoutLine = guard(callbacks.onStdoutLine);
  streaming.onStderrLine = guard(callbacks.onStderrLine);
  streaming.stopWhen = [failed, asked = options.stopWhen] { return *failed || (asked && asked()); };
  auto outcome = runChecked(AllowListMode::Spawn, name, args, streaming);
  if (outcome && *failed) return Result<ProcessOutcome>::failure(*thrown);
  return outcome;
}

}  // namespace ombrel
