#include "host/fs_scope.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>

#include "core/app_paths.h"

namespace ombrel {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;  // what the kernel allows before ELOOP

std::deque<std::string> componentsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Resolves every symbolic link along the path, including a last component that points at a
// file that does not exist yet (fs::weakly_canonical would keep such a link as it is, and a
// later write would follow it out of the scope). Components that do not exist are kept as
// written, with "." and ".." folded.
std::optional<std::string> resolvePath(const std::string& path) {
  std::deque<std::string> pending = componentsOf(path);
  std::string resolved = "/";
  int hops = 0;
  while (!pending.empty()) {
    const std::string part = pending.front();
    pending.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      resolved = parentOf(resolved);
      continue;
    }
    const std::string candidate = resolved == "/" ? "/" + part : resolved + "/" + part;
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      if (++hops > kMaxLinkHops) return std::nullopt;
      std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
      const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size());
      if (length < 0) return std::nullopt;
      target.resize(static_cast<std::size_t>(length));
      std::deque<std::string> targetParts = componentsOf(target);
      pending.insert(pending.begin(), targetParts.begin(), targetParts.end());
      if (!target.empty() && target.front() == '/') resolved = "/";
      continue;
    }
    resolved = candidate;
  }
  return resolved;
}

}  // namespace

void FsScope::allowExact(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return;
  if (const auto resolved = resolvePath(folder)) m_roots.push_back({*resolved, false});
}

void FsScope::allowTree(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return;
  if (const auto resolved = resolvePath(folder)) m_roots.push_back({*resolved, true});
}

Result<std::string> FsScope::check(const std::string& path) const {
  const std::string refusal = "forbidden path: " + path;
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
    return Result<std::string>::failure(refusal);
  }
  const auto resolved = resolvePath(path);
  if (!resolved) return Result<std::string>::failure(refusal);
  for (const auto& root : m_roots) {
    if (*resolved == root.folder) {
      if (!root.tree) return Result<std::string>::success(*resolved);
      continue;
    }
    if (!root.tree) continue;
    const std::string prefix = root.folder == "/" ? "/" : root.folder + "/";
    if (resolved->compare(0, prefix.size(), prefix) == 0 && resolved->size() > prefix.size()) {
      return Result<std::string>::success(*resolved);
    }
  }
  return Result<std::string>::failure(refusal);
}

std::string resourceDirectory() {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return (executable.parent_path().parent_path() / "share" / "ombrel").string();
}

FsScope applicationFsScope() {
  FsScope scope;
  scope.allowTree(resourceDirectory());
  scope.allowTree(appDataDirectory());
  const std::string home = homeDirectory();
  if (!home.empty()) {
    scope.allowExact(home + "/.ombrel");
    scope.allowTree(home + "/.ombrel");
    scope.allowExact(home);
    scope.allowTree(home);
    scope.allowTree(desktopDirectory());
  }
  return scope;
}

}  // namespace ombrel
