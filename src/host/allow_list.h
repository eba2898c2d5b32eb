#pragma once
// The child-process allow-list. The page never names an executable: it names an entry, and the
// entry fixes the command and, position by position, a full-match pattern that each argument
// must satisfy. Every child process the core starts on behalf of the page or the AI layer (the
// Claude CLI, the recognition script) goes through here; nothing reaches a shell. The command
// is looked up on the host process's search path and started with the checked arguments as an
// argument vector.
//
// Two lists exist: entries that run to completion with their output captured ("execute") and
// entries whose output streams line by line while the child runs ("spawn").

#include <functional>
#include <string>
#include <vector>

#include "core/process.h"
#include "core/result.h"

namespace ombrel {

struct AllowListEntry {
  std::string name;
  std::string command;
  std::vector<std::string> patterns;  // one per argument position of the caller's arguments, in order
  // Arguments the host itself puts before the caller's (never checked against a pattern, never
  // chosen by the caller): the recognition script is such a constant.
  std::vector<std::string> fixedArguments = {};
};

// The host's recognition script, run as `python3 -c <script> <image path>`: the page passes
// only the image path, so nothing the page (or anything holding its token) sends can become
// Python code.
inline constexpr const char* kOcrRecognitionScript =
    "import sys\nimport pytesseract\nfrom PIL import Image\nprint(pytesseract.image_to_string(Image.open(sys.argv[1])))";

enum class AllowListMode { Execute, Spawn };

const std::vector<AllowListEntry>& allowListEntries(AllowListMode mode);

struct AllowedCommand {
  std::string command;
  std::vector<std::string> arguments;
};

// Checks a request without running anything; the allowed arguments are the entry's fixed ones
// followed by the caller's. A refusal names the program, or the argument's
// position (counted from 1) and its pattern and says whether the argument was missing or did
// not match. An argument beyond the entry's patterns, or one holding a NUL character (which
// would silently cut the argument short on its way to the child), is refused as well.
Result<AllowedCommand> checkAllowListed(AllowListMode mode, const std::string& name, const std::vector<std::string>& args);

// Runs an execute entry to completion and returns its exit code or signal with the captured
// output. Fails with the refusal, or when the program cannot be started: "{command} was not
// found on the search path" or "{command} could not be started: " and the system's error.
Result<ProcessOutcome> executeAllowListed(const std::string& name, const std::vector<std::string>& args,
                                          const ProcessOptions& options = {});

// Receives a spawned child's output as it arrives: one call per line, without its line break;
// a last piece without a line break arrives when the child closes its output.
struct SpawnCallbacks {
  std::function<void(const std::string& line)> onStdoutLine;
  std::function<void(const std::string& line)> onStderrLine;
};

// Runs a spawn entry, calling back on this thread while the child runs, and returns when the
// child has exited (the outcome still holds the whole output). Callers that must not block
// run it on a worker thread and forward the lines as events. Fails as executeAllowListed does
// when the request is refused or the program cannot be started. A callback that throws stops
// receiving lines and the child is stopped (see ProcessOptions::stopWhen); the call then fails
// with the exception's text once the child has exited.
Result<ProcessOutcome> spawnAllowListed(const std::string& name, const std::vector<std::string>& args,
                                        const SpawnCallbacks& callbacks, const ProcessOptions& options = {});

}  // namespace ombrel
