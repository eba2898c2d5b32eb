#pragma once
// Per-application folders derived from the bundle identifier, the way desktop shells do:
//   Linux: $XDG_DATA_HOME/<id> (default ~/.local/share/<id>), logs in <that>/logs
//   macOS: ~/Library/Application Support/<id>, logs in ~/Library/Logs/<id>
// Nothing here creates a folder.

#include <string>

namespace ombrel {

std::string homeDirectory();      // $HOME, or "" when unset
std::string appDataDirectory();   // the per-application data folder
std::string appLogDirectory();    // the per-application log folder
std::string desktopDirectory();   // $XDG_DESKTOP_DIR or ~/Desktop
std::string settingsStorePath();  // appDataDirectory() + "/settings.json"

}  // namespace ombrel
