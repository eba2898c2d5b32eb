#include "cli/window_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/helper_programs.h"

namespace ombrel::cli {

namespace {

bool hasValue(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A platform chosen explicitly (offscreen in tests, say) counts as a display.
bool displayAvailable() {
  return hasValue("QT_QPA_PLATFORM") || hasValue("DISPLAY") || hasValue("WAYLAND_DISPLAY");
}

std::string windowExecutable() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return (self.parent_path() / "ombrel-window").string();
}

}  // namespace

int launchApplication(const char*) {
  if (!displayAvailable()) {
    std::cout << "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): starting browser mode instead." << std::endl;
    return runHelperProgram("serve", {}, std::cerr);
  }
  const std::string window = windowExecutable();
  if (window.empty() || ::access(window.c_str(), X_OK) != 0) {
    std::cerr << "ombrel: the window program is missing (" << (window.empty() ? "ombrel-window" : window)
              << "); starting browser mode instead.\n";
    return runHelperProgram("serve", {}, std::cerr);
  }
  char* arguments[] = {const_cast<char*>(window.c_str()), nullptr};
  ::execv(window.c_str(), arguments);
  std::cerr << "ombrel: could not start " << window << ": " << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace ombrel::cli
