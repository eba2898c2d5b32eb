#include "core/stale_files.h"

#include <signal.h>

#include <cerrno>
#include <filesystem>

namespace ombrel {

namespace fs = std::filesystem;

namespace {

// The digits at `from` up to the next character that is not one, or 0 when there are none.
long digitsAt(std::string_view text, std::size_t from, std::size_t* end = nullptr) {
  long value = 0;
  std::size_t i = from;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && i - from < 10; ++i) value = value * 10 + (text[i] - '0');
  if (end) *end = i;
  return i == from ? 0 : value;
}

}  // namespace

bool isProcessRunning(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

long temporaryFileOwner(std::string_view name) {
  // ".<name>.tmp-<pid>-<n>"
  if (!name.empty() && name.front() == '.') {
    const auto marker = name.rfind(".tmp-");
    if (marker != std::string_view::npos && marker > 0) {
      std::size_t end = 0;
      const long pid = digitsAt(name, marker + 5, &end);
      if (pid > 0 && end < name.size() && name[end] == '-' && digitsAt(name, end + 1) >= 0) {
        std::size_t last = 0;
        digitsAt(name, end + 1, &last);
        if (last == name.size() && last > end + 1) return pid;
      }
    }
  }
  // "<name>.ombrel-copy-<pid>"
  const auto copy = name.rfind(".ombrel-copy-");
  if (copy != std::string_view::npos) {
    std::size_t end = 0;
    const long pid = digitsAt(name, copy + 13, &end);
    if (pid > 0 && end == name.size()) return pid;
  }
  return 0;
}

int removeStaleTemporaryFiles(const std::string& folder, int depth) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    const fs::file_status status = it->symlink_status(entryError);
    if (entryError) continue;
    if (fs::is_directory(status)) {
      if (depth > 0) removed += removeStaleTemporaryFiles(it->path().string(), depth - 1);
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    const long owner = temporaryFileOwner(it->path().filename().string());
    if (owner == 0 || isProcessRunning(owner)) continue;
    if (fs::remove(it->path(), entryError)) ++removed;
  }
  return removed;
}

}  // namespace ombrel
