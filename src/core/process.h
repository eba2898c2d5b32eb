#pragma once
// Child processes without a shell: the program is found on the search path (or used as given
// when it holds a "/"), started with an argument vector, optionally fed standard input, and
// waited for. Nothing here ever passes text through /bin/sh.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace ombrel {

struct ProcessOutcome {
  std::optional<int> exitCode;  // absent when ended by a signal
  std::optional<int> signal;
  std::string standardOutput;
  std::string standardError;
};

struct ProcessOptions {
  std::string standardInput;
  bool captureOutput = true;  // false sends output to /dev/null
  std::optional<std::string> workingDirectory;
  // Called with each complete line (without its line break) as it arrives; the final piece
  // without a line break is delivered at exit. When set, output is still captured.
  std::function<void(const std::string& line)> onStdoutLine;
  std::function<void(const std::string& line)> onStderrLine;
  // Asked whenever output arrives and at least every quarter second while the child runs; once
  // it answers true the child and everything it started (its own process group) get SIGTERM.
  // The output already written is still read, and the outcome then names the signal.
  std::function<bool()> stopWhen;
};

// Fails only when the program cannot be started; the error is the system's text
// (for example "No such file or directory").
Result<ProcessOutcome> runProcess(const std::string& program, const std::vector<std::string>& arguments,
                                  const ProcessOptions& options = {});

// The absolute path of `program` on the search path, or nothing.
std::optional<std::string> findOnSearchPath(const std::string& program);

}  // namespace ombrel
