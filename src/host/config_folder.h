#pragma once
// The user configuration folder ~/.ombrel and its config.json. The folder is created on
// demand and its permission bits are tightened on every call (0700 for the folder, 0600 for
// the file), so a folder loosened by hand is private again at the next start.

#include <string>

#include "core/result.h"

namespace ombrel {

// $HOME + "/.ombrel"; "HOME not set: <reason>" without HOME.
Result<std::string> userConfigDirPath();
// Creates the folder when missing and applies the permission bits; errors as above plus
// "Failed to create \"<path>\": <error>".
Result<std::string> ensureSecureConfigDir();
// ensureSecureConfigDir() + "/config.json"; the file itself is not created.
Result<std::string> userConfigFilePath();
// Deletes config.json when present; the folder is not created.
Status resetUserConfig();

}  // namespace ombrel
