#include "core/app_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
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

std::string fileStamp() {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &local);
  return stamp;
}

namespace {
// "ombrel.log" -> ".1" -> ".2"; the oldest is overwritten by the rename.
void rotateLocked(const std::string& file) {
  for (int i = kLogFileCount - 1; i >= 1; --i) {
    const std::string from = i == 1 ? file : file + "." + std::to_string(i - 1);
    (void)::rename(from.c_str(), (file + "." + std::to_string(i)).c_str());
  }
}

Status appendLocked(const std::string& line, std::uintmax_t rotateBytes) {
  const std::string file = logFilePath();
  if (Status made = createPrivateFolders(appLogDirectory()); !made) return made;
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && static_cast<std::uintmax_t>(info.st_size) >= rotateBytes) rotateLocked(file);
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errorStatus("Failed to write " + file + ": " + std::strerror(errno));
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      return errorStatus("Failed to write " + file + ": " + std::strerror(error));
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return okStatus();
}
}  // namespace

Status appendToFile(const std::string& line, std::uintmax_t rotateBytes) {
  std::lock_guard lock(g_mutex);
  return appendLocked(line, rotateBytes);
}

void consoleOnly(const std::string& scope, const std::string& message, const std::optional<Json>& data) {
  if (!g_consoleEnabled) return;
  const std::string line = formatLine(scope, message, data);
  std::lock_guard lock(g_mutex);
  std::cerr << line << '\n';
}

void write(Level level, const std::string& scope, const std::string& message, const std::optional<Json>& data) {
  const std::string line = formatLine(scope, message, data);
  if (g_consoleEnabled) {
    std::lock_guard lock(g_mutex);
    std::cerr << line << '\n';
  }
  std::lock_guard lock(g_mutex);
  if (!debugEnabledLocked()) return;
  (void)appendLocked(fileStamp() + "[" + levelName(level) + "] " + line, kMaxLogFileBytes);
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
