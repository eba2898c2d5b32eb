#pragma once
// The tagged logger. Every line reads "[" + scope + "] " + message, then a space and the data
// as one-line JSON when data is given. Lines always go to the console (standard error, so a
// command's JSON on standard output stays clean); with debug logging on they are also
// appended to "ombrel.log" in the application log folder.

#include <optional>
#include <string>

#include "core/json.h"

namespace ombrel::appLog {

enum class Level { Debug, Info, Warn, Error };

std::string formatLine(const std::string& scope, const std::string& message, const std::optional<Json>& data);

void write(Level level, const std::string& scope, const std::string& message, const std::optional<Json>& data = std::nullopt);
inline void debug(const std::string& scope, const std::string& message, const std::optional<Json>& data = std::nullopt) {
  write(Level::Debug, scope, message, data);
}
inline void info(const std::string& scope, const std::string& message, const std::optional<Json>& data = std::nullopt) {
  write(Level::Info, scope, message, data);
}
inline void warn(const std::string& scope, const std::string& message, const std::optional<Json>& data = std::nullopt) {
  write(Level::Warn, scope, message, data);
}
inline void error(const std::string& scope, const std::string& message, const std::optional<Json>& data = std::nullopt) {
  write(Level::Error, scope, message, data);
}

// The switch lives under `debugLogging` in the store file "settings.json". It is read once per
// run, on first use; a failed read counts as false.
bool isDebugLoggingEnabled();
// Keeps the value, writes it to the store and saves the store. Returns the save's error, if any.
std::optional<std::string> setDebugLogging(bool on);
std::string getLogDirPath();
std::string logFilePath();
// The last `count` lines of "ombrel.log" joined with line breaks; any failure gives "".
std::string readRecentLogLines(int count = 200);

// Console output can be silenced (the command line does so unless asked otherwise); the file
// still receives lines when debug logging is on.
void setConsoleEnabled(bool enabled);

// Forgets the switch read from the store, so the next use reads it again. For tests that
// change HOME or XDG_DATA_HOME between cases.
void resetForTesting();

}  // namespace ombrel::appLog
