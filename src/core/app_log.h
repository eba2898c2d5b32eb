#pragma once
// The tagged logger. Every line reads "[" + scope + "] " + message, then a space and the data
// as one-line JSON when data is given. Lines always go to the console (standard error, so a
// command's JSON on standard output stays clean); with debug logging on they are also
// appended to "ombrel.log" in the application log folder as "[YYYY-MM-DD][HH:MM:SS][LEVEL] "
// + line (local time). The file is private (0600, folder 0700) and rotated: past
// kMaxLogFileBytes it becomes "ombrel.log.1", the earlier ".1" becomes ".2", and older ones go,
// so the log never holds more than kLogFileCount files.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace ombrel::appLog {

enum class Level { Debug, Info, Warn, Error };

inline constexpr std::uintmax_t kMaxLogFileBytes = 5u << 20;
inline constexpr int kLogFileCount = 3;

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

// Appends one line (a line break is added) to "ombrel.log", rotating first when the file has
// grown past `rotateBytes`. Shared by the core's lines and the front end's log plug-in.
Status appendToFile(const std::string& line, std::uintmax_t rotateBytes = kMaxLogFileBytes);

// The date stamp that starts every line of the file: "[2026-12-15][13:22:01]".
std::string fileStamp();

// A line for the console only: the page's own logger already sends its lines to the file
// through the log plug-in, and the window's copy of them would write every line twice.
void consoleOnly(const std::string& scope, const std::string& message, const std::optional<Json>& data = std::nullopt);

// Console output can be silenced (the command line does so unless asked otherwise); the file
// still receives lines when debug logging is on.
void setConsoleEnabled(bool enabled);

// Forgets the switch read from the store, so the next use reads it again. For tests that
// change HOME or XDG_DATA_HOME between cases.
void resetForTesting();

}  // namespace ombrel::appLog
