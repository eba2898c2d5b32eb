#include "host/fs_scope.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>

#include "core/app_paths.h"
#include "core/text.h"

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

std::string expandHome(const std::string& path) {
  if (path != "~" && path.rfind("~/", 0) != 0) return path;
  const std::string home = homeDirectory();
  if (home.empty()) return path;
  return home + path.substr(1);
}

void FsScope::allowExact(const std::string& folder, const std::string& label) {
  if (folder.empty() || folder.front() != '/') return;
  if (const auto resolved = resolvePath(folder)) m_roots.push_back({*resolved, false, label});
}

void FsScope::allowTree(const std::string& folder, const std::string& label) {
  if (folder.empty() || folder.front() != '/') return;
  if (const auto resolved = resolvePath(folder)) m_roots.push_back({*resolved, true, label});
}

bool FsScope::allowsResolved(const std::string& resolved) const {
  for (const auto& root : m_roots) {
    if (resolved == root.folder) {
      if (!root.tree) return true;
      continue;
    }
    if (!root.tree) continue;
    const std::string prefix = root.folder == "/" ? "/" : root.folder + "/";
    if (resolved.compare(0, prefix.size(), prefix) == 0 && resolved.size() > prefix.size()) return true;
  }
  return false;
}

Result<std::string> FsScope::check(const std::string& given) const {
  const std::string refusal = "forbidden path: " + given;
  const std::string path = expandHome(given);
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
    return Result<std::string>::failure(refusal);
  }
  const auto resolved = resolvePath(path);
  if (!resolved || !allowsResolved(*resolved)) return Result<std::string>::failure(refusal);
  return Result<std::string>::success(*resolved);
}

namespace {

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Creates every missing folder along an absolute, resolved path, readable by the user only:
// it is about to hold tax documents.
Status createFolders(const std::string& resolved) {
  std::string prefix;
  for (const auto& part : componentsOf(resolved)) {
    prefix += "/" + part;
    struct stat info {};
    if (::stat(prefix.c_str(), &info) == 0) continue;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return errorStatus("The folder " + quoted(resolved) + " could not be created: " + std::strerror(errno) + ".");
    }
  }
  return okStatus();
}

}  // namespace

Result<std::string> FsScope::checkFolder(const std::string& given, Missing missing) const {
  using Answer = Result<std::string>;
  const std::string home = homeDirectory();
  const std::string example = (home.empty() ? std::string("/home/you") : home) + "/Taxes";
  if (trim(given).empty()) return Answer::failure("No folder was given: enter the full path of a folder, such as " + example + ".");
  if (given.find('\0') != std::string::npos) return Answer::failure(quoted(given) + " is not a valid folder path.");
  const std::string path = expandHome(given);
  if (path.front() != '/') {
    return Answer::failure(quoted(given) + " is not a full path: enter the folder's full path, such as " +
                           (home.empty() ? "/home/you" : home) + "/" + given + " (or ~/" + given + ").");
  }
  const auto resolved = resolvePath(path);
  if (!resolved) return Answer::failure(quoted(given) + " cannot be followed: it goes through too many symbolic links.");
  if (!allowsResolved(*resolved)) {
    return Answer::failure(quoted(given) + " is outside the folders Ombrel may use. Choose a folder inside " + describe() + ".");
  }
  struct stat info {};
  if (::stat(resolved->c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) return Answer::failure(quoted(given) + " is a file, not a folder: choose a folder.");
    return Answer::success(*resolved);
  }
  switch (missing) {
    case Missing::Refuse:
      return Answer::failure("The folder " + quoted(given) + " does not exist: create it first, or choose an existing folder.");
    case Missing::Create:
      if (const Status created = createFolders(*resolved); !created) return Answer::failure(created.error());
      return Answer::success(*resolved);
    case Missing::Allow:
      break;
  }
  // Nothing is made now, but the first write will make it: the nearest folder that exists must
  // be a folder, or that write could only fail.
  for (std::string above = parentOf(*resolved);; above = parentOf(above)) {
    if (::stat(above.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) {
        return Answer::failure(quoted(given) + " lies inside the file " + ombrel::quoted(above) +
                               ", not a folder: choose a folder.");
      }
      break;
    }
    if (above == "/") break;
  }
  return Answer::success(*resolved);
}

std::string FsScope::describe() const {
  std::vector<std::string> named;
  std::vector<std::string> namedFolders;
  for (const Root& root : m_roots) {
    if (root.label.empty()) continue;
    // A folder is named once (allowed itself and as a tree), and not when a tree around it is.
    bool covered = std::find(namedFolders.begin(), namedFolders.end(), root.folder) != namedFolders.end();
    for (const Root& other : m_roots) {
      if (covered) break;
      const std::string prefix = other.folder == "/" ? "/" : other.folder + "/";
      covered = other.tree && root.folder.size() > prefix.size() && root.folder.compare(0, prefix.size(), prefix) == 0;
    }
    if (covered) continue;
    namedFolders.push_back(root.folder);
    named.push_back(root.label + " (" + root.folder + ")");
  }
  if (named.empty()) return "no folder at all";
  std::string words = named.front();
  for (std::size_t i = 1; i < named.size(); ++i) words += (i + 1 == named.size() ? " or " : ", ") + named[i];
  return words;
}

void FsScope::protectDotEntries(const std::string& home, const std::vector<std::string>& ownFolders) {
  const auto resolvedHome = resolvePath(home);
  if (!resolvedHome) return;
  m_protectedHome = *resolvedHome;
  for (const auto& folder : ownFolders)
    if (const auto resolved = resolvePath(folder)) m_ownFolders.push_back(*resolved);
}

Result<std::string> FsScope::checkWrite(const std::string& path) const {
  auto checked = check(path);
  if (!checked || m_protectedHome.empty()) return checked;
  const std::string& resolved = *checked;
  const auto inside = [&](const std::string& folder) {
    return resolved == folder || resolved.compare(0, folder.size() + 1, folder + "/") == 0;
  };
  const std::string prefix = m_protectedHome == "/" ? "/" : m_protectedHome + "/";
  if (resolved.compare(0, prefix.size(), prefix) != 0 || resolved.size() <= prefix.size()) return checked;
  if (resolved[prefix.size()] != '.') return checked;  // the first name below home is not a dot-entry
  for (const auto& own : m_ownFolders)
    if (inside(own)) return checked;
  return Result<std::string>::failure("forbidden path: " + path +
                                      " (the home folder's hidden files and folders are not written)");
}

std::string resourceDirectory() {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return (executable.parent_path().parent_path() / "share" / "ombrel").string();
}

FsScope applicationFsScope() {
  FsScope scope;
  // The resource folder holds the program's own files, never a place a person picks for their
  // documents, so refusals do not offer it.
  scope.allowTree(resourceDirectory());
  scope.allowTree(appDataDirectory(), "Ombrel's data folder");
  const std::string home = homeDirectory();
  if (!home.empty()) {
    scope.allowExact(home + "/.ombrel", "Ombrel's configuration folder");
    scope.allowTree(home + "/.ombrel", "Ombrel's configuration folder");
    scope.allowExact(home, "your home folder");
    scope.allowTree(home, "your home folder");
    scope.allowTree(desktopDirectory(), "your desktop");
    scope.allowExact(home + "/.ombrel");
    scope.allowTree(home + "/.ombrel");
    scope.allowExact(home);
    scope.allowTree(home);
    scope.allowTree(desktopDirectory());
    scope.protectDotEntries(home, {home + "/.ombrel", appDataDirectory()});
  }
  return scope;
}

}  // namespace ombrel
