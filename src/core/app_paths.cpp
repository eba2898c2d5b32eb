#include "core/app_paths.h"

#include <cstdlib>

#include "core/app_identity.h"

namespace ombrel {

namespace {
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
}  // namespace

std::string homeDirectory() {
  return environment("HOME");
}

std::string appDataDirectory() {
#ifdef __APPLE__
  return homeDirectory() + "/Library/Application Support/" + kBundleIdentifier;
#else
  std::string base = environment("XDG_DATA_HOME");
  if (base.empty()) base = homeDirectory() + "/.local/share";
  return base + "/" + kBundleIdentifier;
#endif
}

std::string appLogDirectory() {
#ifdef __APPLE__
  return homeDirectory() + "/Library/Logs/" + kBundleIdentifier;
#else
  return appDataDirectory() + "/logs";
#endif
}

std::string desktopDirectory() {
  std::string desktop = environment("XDG_DESKTOP_DIR");
  if (desktop.empty()) desktop = homeDirectory() + "/Desktop";
  return desktop;
}

std::string settingsStorePath() {
  return appDataDirectory() + "/settings.json";
}

}  // namespace ombrel
