#pragma once

namespace ombrel::cli {

// Opens the application: the window executable beside this one when a display is available,
// otherwise browser mode (saying so and printing the address to open).
int launchApplication(const char* argv0);

}  // namespace ombrel::cli
