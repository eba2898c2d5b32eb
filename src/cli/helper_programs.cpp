#include "cli/helper_programs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace ombrel::cli {

namespace {

constexpr int kCommandCannotRun = 127;  // what shells answer for a program that cannot be started

constexpr HelperSubcommand kHelpers[] = {
    {"export", "export --workspace DIR --mode full-service|tax-pro --out DIR [--json]   write the return or tax-pro folder"},
    {"extract", "extract FILE [--password P] [--json]  read a tax document (PDF, image, text, spreadsheet)"},
    {"serve", "serve [--port N]         browser mode: the application on http://127.0.0.1 (N=0 picks a free port)"},
};

bool isProgramName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!allowed) return false;
  }
  return name.front() != '-';
}

}  // namespace

std::span<const HelperSubcommand> helperSubcommands() {
  return kHelpers;
}

std::string helperProgram(const std::string& subcommand) {
  if (!isProgramName(subcommand)) return "";
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  const std::string program = (self.parent_path() / ("ombrel-" + subcommand)).string();
  return ::access(program.c_str(), X_OK) == 0 ? program : "";
}

int runHelperProgram(const std::string& subcommand, const std::vector<std::string>& arguments, std::ostream& err) {
  const std::string program = helperProgram(subcommand);
  if (program.empty()) {
    err << "ombrel: the program for `" << subcommand << "` (ombrel-" << subcommand << ") is not installed beside ombrel\n";
    return kCommandCannotRun;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // What was printed so far must come out before this process's buffers are replaced.
  std::cout.flush();
  std::cerr.flush();
  ::execv(program.c_str(), argv.data());
  err << "ombrel: could not start " << program << ": " << std::strerror(errno) << "\n";
  return kCommandCannotRun;
}

}  // namespace ombrel::cli
