#pragma once
// Pieces of the desktop-shell operations that carry rules of their own, kept apart from the
// command registrations so they can be tested directly.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "host/fs_scope.h"

namespace ombrel {

std::string encodeBase64(std::string_view bytes);
// The bytes of base64 text (padding optional, no line breaks); a failure for anything else.
Result<std::string> decodeBase64(std::string_view text);

// What "open with the default application" may receive from the page: a web, mail or telephone
// address, or an absolute path inside the file-system scope that exists. Anything else (other
// URL schemes such as file: or javascript:, a relative path, a path outside the scope) is
// refused, because the desktop opener would happily run a script or a launcher file for it.
// Returns the target to hand to the opener.
Result<std::string> checkOpenTarget(const std::string& target, const FsScope& scope);

// The folders the page may ask for by name: "home", "appData", "appLog", "desktop", "resource".
Result<std::string> knownDirectory(const Json& name);

// The store file for a name such as "settings.json": a plain file name, kept in the
// per-application data folder. Folders and ".." are refused so a store never lands elsewhere.
Result<std::string> storeFilePath(const std::string& name);

// "TRACE", "DEBUG", "INFO", "WARN" or "ERROR" from the log levels 1 to 5 or their names.
std::string logLevelName(const Json& level);

// Appends "[date][time][LEVEL][location] message" to "ombrel.log" in the application log folder,
// creating the folder, through the core logger's rotation (appLog::appendToFile).
Status appendToLogFile(const std::string& level, const std::string& location, const std::string& message,
                       std::uintmax_t rotateBytes);

}  // namespace ombrel
