#pragma once

namespace ombrel::cli {

// Opens the application: the window executable beside this one when a display is available,
// otherwise browser mode. Until those exist, prints the usage text.
int launchApplication(const char* argv0);

}  // namespace ombrel::cli
