#include "core/app_log.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/key_value_store.h"
#include "core/text.h"

namespace ombrel::appLog {

namespace {
std::mutex g_mutex;                  // guards the switch state and the file appends
std::optional<bool> g_debugEnabled;  // read once per run
std::atomic<bool> g_consoleEnabled{true};

const char* levelName(Level level) {
  switch (level) {
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warn:
      return "WARN";
    case Level::Error:
      return "ERROR";
  }
  return "INFO";
}

bool readSwitchFromStore() {
  KeyValueStore store(settingsStorePath());
  if (!store.load()) return false;
  const auto value = store.get("debugLogging");
  return value && value->is_boolean() && value->get<bool>();
}

bool debugEnabledLocked() {
  if (!g_debugEnabled) g_debugEnabled = readSwitchFromStore();
  return *g_debugEnabled;
}
}  // namespace

std::string formatLine(const std::string& scope, const std::string& message, const std::optional<Json>& data) {
  std::string line = "[" + scope + "] " + message;
  if (data) line += " " + toCompactText(*data);
  return line;
}

void write(Level level, const std::string& scope, const std::string& message, const std::optional<Json>& data) {
  const std::string line = formatLine(scope, message, data);
  if (g_consoleEnabled) {
    std::lock_guard lock(g_mutex);
    std::cerr << line << '\n';
  }
  std::lock_guard lock(g_mutex);
  if (!debugEnabledLocked()) return;
  std::error_code ec;
  std::filesystem::create_directories(appLogDirectory(), ec);
  std::ofstream out(logFilePath(), std::ios::app);
  if (out) out << "[" << levelName(level) << "] " << line << '\n';
}

bool isDebugLoggingEnabled() {
  std::lock_guard lock(g_mutex);
  return debugEnabledLocked();
}

std::optional<std::string> setDebugLogging(bool on) {
  {
    std::lock_guard lock(g_mutex);
    g_debugEnabled = on;
  }
  KeyValueStore store(settingsStorePath());
  (void)store.load();  // a corrupt store is replaced by one holding the switch
  store.set("debugLogging", on);
  const Status saved = store.save();
  if (!saved) return saved.error();
  return std::nullopt;
}

std::string getLogDirPath() {
  return appLogDirectory();
}

std::string logFilePath() {
  return appLogDirectory() + "/ombrel.log";
}

std::string readRecentLogLines(int count) {
  if (count <= 0) return "";
  const auto text = readWholeFile(logFilePath());
  if (!text) return "";
  std::vector<std::string> lines = splitLines(*text);
  // A file that ends with a line break leaves one empty piece behind; it is not a line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  const std::size_t keep = std::min<std::size_t>(lines.size(), static_cast<std::size_t>(count));
  std::string out;
  for (std::size_t i = lines.size() - keep; i < lines.size(); ++i) {
    if (!out.empty()) out += '\n';
    out += lines[i];
  }
  return out;
}

void setConsoleEnabled(bool enabled) {
  g_consoleEnabled = enabled;
}

void resetForTesting() {
  std::lock_guard lock(g_mutex);
  g_debugEnabled.reset();
}

}  // namespace ombrel::appLog
