#include "frame/workspace_store.h"

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "core/atomic_file.h"
#include "core/event_bus.h"
#include "core/file_lock.h"
#include "core/json_parse.h"
#include "core/text.h"

namespace ombrel {

namespace fs = std::filesystem;

namespace {
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The lock another process (the window and a browser-mode server on one workspace) takes around
// the same document's writes: a hidden empty file beside it, "income/.w2s.json.lock".
std::string documentLockFile(const std::string& path) {
  const fs::path document(path);
  return (document.parent_path() / ("." + document.filename().string() + ".lock")).string();
}
}  // namespace

WorkspaceStore::WorkspaceStore(std::string root, EventBus* bus) : m_root(withoutTrailingSlashes(std::move(root))), m_bus(bus) {}

std::string WorkspaceStore::root() const {
  std::lock_guard lock(m_mutex);
  return m_root;
}

void WorkspaceStore::setRoot(std::string root) {
  std::lock_guard lock(m_mutex);
  m_root = withoutTrailingSlashes(std::move(root));
}

bool WorkspaceStore::isValidName(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('\0') != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) return false;
  if (name.front() == '/') return false;
  return true;
}

std::string WorkspaceStore::dataFolder() const {
  return root() + "/data";
}

Result<std::string> WorkspaceStore::documentFilePath(const std::string& name) const {
  if (!isValidName(name)) return Result<std::string>::failure(kInvalidDataPathMessage);
  return Result<std::string>::success(dataFolder() + "/" + name + ".json");
}

Result<std::string> WorkspaceStore::documentFolderPath(const std::string& name) const {
  if (!isValidName(name)) return Result<std::string>::failure(kInvalidDataPathMessage);
  return Result<std::string>::success(dataFolder() + "/" + name);
}

std::string WorkspaceStore::checklistPath(int year) const {
  return dataFolder() + "/" + std::to_string(year) + "-checklist.md";
}

std::string WorkspaceStore::checklistReadPath(int taxYear, int calendarYear) const {
  const auto isFile = [](const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
  };
  const std::string own = checklistPath(taxYear);
  if (isFile(own)) return own;
  for (const int earlier : {calendarYear, taxYear + 1}) {
    const std::string path = checklistPath(earlier);
    if (isFile(path)) return path;
  }
  return own;
}

Result<std::optional<Json>> WorkspaceStore::readDocument(const std::string& name) const {
  using R = Result<std::optional<Json>>;
  auto reading = readDocumentReporting(name);
  if (!reading) return R::failure(reading.error());
  return R::success(std::move(reading.value().value));
}

Result<WorkspaceStore::Reading> WorkspaceStore::readDocumentReporting(const std::string& name) const {
  using R = Result<Reading>;
  const auto path = documentFilePath(name);
  if (!path) return R::failure(path.error());
  // A dangling link is absent, as a missing file is; a link loop is there but unreadable.
  const auto text = readRegularFileIfThere(*path);
  if (!text) return R::success(Reading{std::nullopt, text.error()});
  if (!*text) return R::success(Reading{});
  auto value = parseJson(**text);
  if (!value) return R::success(Reading{std::nullopt, value.error()});
  return R::success(Reading{std::move(value).value(), {}});
}

std::shared_ptr<std::mutex> WorkspaceStore::documentLock(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto& slot = m_documentLocks[path];
  if (!slot) slot = std::make_shared<std::mutex>();
  return slot;
}

Status WorkspaceStore::writeUnlocked(const std::string& name, const std::string& path, const Json& value) const {
  if (jsonDepth(value) > kMaxJsonDepth)
    return errorStatus("The document " + name + " is nested more than " + std::to_string(kMaxJsonDepth) + " levels deep");
  (void)createPrivateFolders(fs::path(path).parent_path().string());  // a failure shows in the write below
  return writeFileAtomically(path, toDocumentText(value), 0600);
}

Status WorkspaceStore::writeDocument(const std::string& name, const Json& value, WriteOptions options) const {
  const auto path = documentFilePath(name);
  if (!path) return errorStatus(path.error());
  {
    const auto documentMutex = documentLock(*path);
    std::lock_guard lock(*documentMutex);
    (void)createPrivateFolders(fs::path(*path).parent_path().string());  // a failure shows in the write
    const FileLock otherProcesses(documentLockFile(*path));
    const Status written = writeUnlocked(name, *path, value);
    if (!written) return written;
  }
  if (options.announce && m_bus) m_bus->emit(events::kDataSaved, Json(name));
  return okStatus();
}

Status WorkspaceStore::updateDocument(const std::string& name, const DocumentChange& change, WriteOptions options) const {
  const auto path = documentFilePath(name);
  if (!path) return errorStatus(path.error());
  {
    const auto documentMutex = documentLock(*path);
    std::lock_guard lock(*documentMutex);
    // Another process's change between this read and the write below would otherwise be lost.
    (void)createPrivateFolders(fs::path(*path).parent_path().string());
    const FileLock otherProcesses(documentLockFile(*path));
    const auto current = readDocumentReporting(name);
    if (!current) return errorStatus(current.error());
    // A document that is there but unreadable is kept for the user to mend, never replaced.
    if (!current.value().problem.empty())
      return errorStatus("The document " + name + " could not be read (" + current.value().problem + "); it was left as it is");
    const Result<Json> next = change(current.value().value);
    if (!next) return errorStatus(next.error());
    const Status written = writeUnlocked(name, *path, *next);
    if (!written) return written;
  }
  if (options.announce && m_bus) m_bus->emit(events::kDataSaved, Json(name));
  return okStatus();
}

Status WorkspaceStore::keepDocument(const std::string& name, const Json& value) const {
  return writeDocument(name, value, WriteOptions{.announce = false});
}

Result<std::vector<std::string>> WorkspaceStore::listDocuments(const std::string& folder) const {
  using R = Result<std::vector<std::string>>;
  const auto path = documentFolderPath(folder);
  if (!path) return R::failure(path.error());
  std::vector<std::string> names;
  DIR* folderStream = ::opendir(path->c_str());
  if (!folderStream) return R::success({});
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folderStream);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (!endsWith(name, ".json")) continue;
    std::string record(name);
    record.erase(record.find(".json"), 5);
    names.push_back(std::move(record));
  }
  const bool failed = errno != 0;  // a folder that could not be read to its end lists nothing
  ::closedir(folderStream);
  if (failed) return R::success({});
  return R::success(std::move(names));
}

WorkspaceStore& currentWorkspace() {
  static WorkspaceStore store = [] {
    const char* root = std::getenv("QUILLON_PROJECT_ROOT");
    return WorkspaceStore(root && *root ? root : ".", &eventBus());
  }();
  return store;
}

}  // namespace ombrel
