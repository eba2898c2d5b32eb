#include "cli/window_launcher.h"

#include <iostream>

namespace ombrel::cli {

int launchApplication(const char*) {
  std::cout << "Ombrel 0.1.0 — the window is not part of this build yet.\n"
            << "Run `ombrel --help` for the command line.\n";
  return 0;
}

}  // namespace ombrel::cli
