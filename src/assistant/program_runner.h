#pragma once
// How the assistant starts a program (the user's Claude command-line tool). The assistant does
// not decide which programs may run: the application hands it a runner that starts only the
// entries of its child-process allow-list, and a test hands it one of its own.

#include <functional>
#include <string>
#include <vector>

#include "core/process.h"
#include "core/result.h"

namespace ombrel {

struct ProgramRunner {
  // Runs the entry `name` with `args` to completion; fails when it is refused or cannot start.
  std::function<Result<ProcessOutcome>(const std::string& name, const std::vector<std::string>& args)> execute;
  // As execute, passing each line of standard output (without its line break) as it arrives;
  // `options.stopWhen` stops the child early.
  std::function<Result<ProcessOutcome>(const std::string& name, const std::vector<std::string>& args,
                                       const std::function<void(const std::string& line)>& onStdoutLine,
                                       const ProcessOptions& options)>
      spawn;
};

}  // namespace ombrel
