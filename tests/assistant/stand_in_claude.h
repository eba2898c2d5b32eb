#pragma once
// A stand-in `claude` program: a small shell script written into a temporary folder that is put
// first on the search path for the test's lifetime. The script body decides what it does with
// its arguments ("$1" .. "$6").

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/test_support.h"

namespace ombrel::testing {

class StandInClaude {
 public:
  // Without a script, no `claude` exists on the search path at all.
  explicit StandInClaude(const std::optional<std::string>& script = std::nullopt)
      : m_path("PATH", m_bin.path() + ":/usr/bin:/bin") {
    if (script) write(*script);
  }

  void write(const std::string& script) {
    m_bin.write("claude", "#!/bin/sh\n" + script);
    ::chmod(m_bin.file("claude").c_str(), 0755);
  }

  // A file in the stand-in's folder (where scripts leave what they received).
  std::string file(const std::string& name) const { return m_bin.file(name); }

  // Answers "--version" with success and replies to a completion with "reply: " and the
  // prompt it received (saved to the file "prompt").
  static std::string replying() {
    return "if [ \"$1\" = --version ]; then echo '1.0.0 (Claude Code)'; exit 0; fi\n"
           "printf '%s' \"$6\" > \"$(dirname \"$0\")/prompt\"\n"
           "printf '\\n  reply: %s  \\n\\n' \"$6\"\n";
  }

 private:
  TempDir m_bin;
  ScopedEnv m_path;
};

}  // namespace ombrel::testing
