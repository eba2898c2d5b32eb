#pragma once
// Subcommands that need heavy libraries (the PDF library, the HTTP client, the browser-mode
// server, document recognition) live in programs of their own installed beside `ombrel`, named
// `ombrel-<subcommand>`, the way git runs `git-<name>`. `ombrel` itself then starts with only
// the C and C++ runtime loaded: computing, reviewing and printing rules cost what a small
// program costs, and `ombrel export` pays for qpdf only when it runs.

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace ombrel::cli {

struct HelperSubcommand {
  const char* name;   // `ombrel <name>` runs `ombrel-<name>`
  const char* usage;  // one line, shown by `ombrel --help`
};

// The helper programs `ombrel --help` describes.
std::span<const HelperSubcommand> helperSubcommands();

// The program beside the running one that serves `subcommand`, or "" when the name cannot be a
// program's (anything but lower-case letters, digits and dashes) or there is none.
std::string helperProgram(const std::string& subcommand);

// Replaces this process with the helper program, passing `arguments` after its name. Returns
// only when that fails: the reason is written to `err` and the answer is the exit status, 127.
int runHelperProgram(const std::string& subcommand, const std::vector<std::string>& arguments, std::ostream& err);

}  // namespace ombrel::cli
