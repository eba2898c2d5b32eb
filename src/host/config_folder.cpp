/*
 * Builds the paths of the configuration folder and config.json from HOME on each call and keeps no
 * state between calls. userConfigDirPath() just computes; ensureSecureConfigDir() adds the disk
 * work, and userConfigFilePath() goes through it. resetUserConfig() uses the bare lookup instead.
 */
#include "host/config_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/text.h"

namespace ombrel {

namespace {
constexpr const char* kConfigFileName = "config.json";
}

Result<std::string> userConfigDirPath() {
  const char* home = std::getenv("HOME");
  if (!home) return Result<std::string>::failure("HOME not set: environment variable not found");
  const std::string value = home;
  // A HOME that conversion to valid UTF-8 would change is refused, so later code gets the path
  // exactly as it is on disk.
  if (toValidUtf8(value) != value)
    return Result<std::string>::failure("HOME not set: environment variable was not valid unicode");
  return Result<std::string>::success((std::filesystem::path(value) / ".ombrel").string());
}

Result<std::string> ensureSecureConfigDir() {
  auto dir = userConfigDirPath();
  if (!dir) return dir;
  struct stat info {};
  if (::stat(dir->c_str(), &info) != 0) {
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) return Result<std::string>::failure("Failed to create \"" + *dir + "\": " + ec.message());
  }
  (void)::chmod(dir->c_str(), 0700);
  const std::string file = *dir + "/" + kConfigFileName;
  // On a first run there is no file yet; that is no error and the step is skipped.
  if (::stat(file.c_str(), &info) == 0) (void)::chmod(file.c_str(), 0600);
  return dir;
}

Result<std::string> userConfigFilePath() {
  auto dir = ensureSecureConfigDir();
  if (!dir) return dir;
  return Result<std::string>::success(*dir + "/" + kConfigFileName);
}

Status resetUserConfig() {
  const auto dir = userConfigDirPath();
  if (!dir) return errorStatus(dir.error());
  const std::string file = *dir + "/" + kConfigFileName;
  struct stat info {};
  // lstat does not follow links, so a config.json that is a dangling link still counts as present.
  // unlink then removes the link and leaves its target alone.
  if (::lstat(file.c_str(), &info) != 0) return okStatus();
  if (::unlink(file.c_str()) != 0) return errorStatus("Failed to remove \"" + file + "\": " + std::strerror(errno));
  return okStatus();
}

}  // namespace ombrel
