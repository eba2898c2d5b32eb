#include "workflows/export_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "assistant/redact_pii.h"
#include "core/atomic_file.h"

namespace ombrel {
namespace fs = std::filesystem;

namespace {

std::string systemError(int error) {
  return std::strerror(error);
}

// Adds to `staging` every entry of the earlier export that the new one does not write, as a
// hard link where the file system allows it (no data is copied) and as a copy otherwise.
void carryOver(const fs::path& earlier, const fs::path& staging, std::error_code& ec) {
  for (fs::recursive_directory_iterator it(earlier, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), earlier, ec);
    if (ec) return;
    const fs::path destination = staging / relative;
    const fs::file_status status = it->symlink_status(ec);
    if (ec) return;
    // Written by this export: a file is replaced, and a folder's other entries are still
    // carried over as the iteration goes into it.
    if (fs::exists(fs::symlink_status(destination))) continue;
    if (fs::is_directory(status)) {
      fs::create_directory(destination, ec);
    } else if (fs::is_symlink(status)) {
      fs::copy_symlink(it->path(), destination, ec);
    } else {
      fs::create_hard_link(it->path(), destination, ec);
      if (ec) {
        ec.clear();
        fs::copy_file(it->path(), destination, ec);
      }
    }
    if (ec) return;
  }
}

// ".<name>.partial-<pid>-XXXXXX": the pid tells a later export whether the writer still runs.
constexpr const char* kStagingMarker = ".partial-";

bool processIsRunning(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The writer's pid in a staging name, or 0 when the name carries none (an older layout).
long stagingOwner(const std::string& name) {
  const auto marker = name.find(kStagingMarker);
  if (marker == std::string::npos) return 0;
  long pid = 0;
  for (std::size_t i = marker + std::strlen(kStagingMarker); i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
    pid = pid * 10 + (name[i] - '0');
  return pid;
}

}  // namespace

Status checkExportTarget(const std::string& target, const std::string& dataFolder) {
  std::error_code ec;
  const fs::path data = fs::weakly_canonical(fs::absolute(dataFolder, ec), ec);
  if (ec) return okStatus();
  const fs::path destination = fs::weakly_canonical(fs::absolute(target, ec), ec);
  if (ec) return okStatus();
  auto d = data.begin();
  auto t = destination.begin();
  for (; d != data.end() && t != destination.end(); ++d, ++t)
    if (*d != *t) return okStatus();
  if (d != data.end()) return okStatus();
  return errorStatus(std::string(kExportInsideWorkspaceMessage) + " (" + destination.string() + " is inside " + data.string() +
                     ")");
}

int ExportFolder::removeStaleStaging(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() != '.' || name.find(kStagingMarker) == std::string::npos) continue;
    if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
    if (processIsRunning(stagingOwner(name))) continue;
    std::error_code removeError;
    if (fs::remove_all(it->path(), removeError) > 0 && !removeError) ++removed;
  }
  return removed;
}

Result<ExportFolder> ExportFolder::begin(const std::string& target) {
  const fs::path path(target);
  const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (Status made = createPrivateFolders(parent.string()); !made) return Result<ExportFolder>::failure(made.error());
  removeStaleStaging(parent.string());
  std::string pattern =
      (parent / ("." + path.filename().string() + kStagingMarker + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp makes the folder private (0700), as an export of personal data stays.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Result<ExportFolder>::failure("Could not create folder " + pattern + ": " + systemError(errno));
  }
  return Result<ExportFolder>::success(ExportFolder(target, pattern));
}

ExportFolder::ExportFolder(ExportFolder&& other) noexcept
    : m_target(std::move(other.m_target)), m_staging(std::move(other.m_staging)), m_committed(other.m_committed) {
  other.m_committed = true;  // the moved-from object owns nothing
  other.m_staging.clear();
}

ExportFolder::~ExportFolder() {
  if (m_committed || m_staging.empty()) return;
  std::error_code ec;
  fs::remove_all(m_staging, ec);
}

std::string ExportFolder::stagingPath(const std::string& relative) const {
  return m_staging + "/" + relative;
}

Status ExportFolder::createFolder(const std::string& relative) {
  if (Status made = createPrivateFolders(stagingPath(relative)); !made) return made;
  return okStatus();
}

Status ExportFolder::writeBytes(const std::string& relative, const std::string& bytes) {
  const fs::path path = stagingPath(relative);
  (void)createPrivateFolders(path.parent_path().string());  // a failure shows in the write below
  Status written = writeFileAtomically(path.string(), bytes, 0600);
  if (!written) return errorStatus("Could not write " + (fs::path(m_target) / relative).string() + ": " + written.error());
  return okStatus();
}

Status ExportFolder::writeMaskedText(const std::string& relative, const std::string& text) {
  return writeBytes(relative, redactPii(std::string_view(text)));
}

Status ExportFolder::writeMaskedJson(const std::string& relative, const Json& value) {
  return writeBytes(relative, redactPii(value).dump(2) + "\n");
}

Status ExportFolder::copyFolder(const std::string& source, const std::string& relative) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return okStatus();
  const fs::path destination = stagingPath(relative);
  const auto failed = [&](const fs::path& what, const std::string& reason) {
    return errorStatus("Could not copy " + what.string() + " into the export: " + reason);
  };
  if (Status made = createPrivateFolders(destination.string()); !made) return failed(source, made.error());
  // Files are copied by content (a link to a file brings the file); linked folders are not
  // entered, so a link back up the tree cannot make the copy endless. Only regular files are
  // read: a FIFO or a device among the documents would hang the export or never end.
  fs::recursive_directory_iterator it(source, ec);
  if (ec) return failed(source, ec.message());
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return failed(source, ec.message());
    const fs::path relativePath = fs::relative(it->path(), source, ec);
    if (ec) return failed(it->path(), ec.message());
    const fs::path to = destination / relativePath;
    if (it->is_symlink(ec) && it->is_directory(ec)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(ec)) {
      if (Status made = createPrivateFolders(to.string()); !made) return failed(it->path(), made.error());
      continue;
    }
    if (!it->is_regular_file(ec)) continue;  // sockets, FIFOs, devices, dangling links: not documents
    const auto bytes = readRegularFile(it->path().string(), std::size_t{1} << 30);
    if (!bytes) return failed(it->path(), bytes.error());
    if (Status written = writeFileAtomically(to.string(), *bytes, 0600); !written) return failed(it->path(), written.error());
  }
  return okStatus();
}

Status ExportFolder::commit() {
  std::error_code ec;
  const fs::file_status existing = fs::symlink_status(m_target, ec);
  if (!fs::exists(existing)) {
    if (::rename(m_staging.c_str(), m_target.c_str()) != 0) {
      return errorStatus("Could not create folder " + m_target + ": " + systemError(errno));
    }
    m_committed = true;
    return okStatus();
  }
  if (!fs::is_directory(existing)) return errorStatus("Could not write " + m_target + ": it exists and is not a folder");

  ec.clear();
  carryOver(m_target, m_staging, ec);
  if (ec) return errorStatus("Could not keep the earlier files of " + m_target + ": " + ec.message());

  // Swap the two folders in one step; the earlier export then sits at the staging path.
  if (::renameat2(AT_FDCWD, m_staging.c_str(), AT_FDCWD, m_target.c_str(), RENAME_EXCHANGE) == 0) {
    m_committed = true;
    fs::remove_all(m_staging, ec);
    return okStatus();
  }
  // File systems without the exchange: move the earlier export aside, then the new one in.
  const std::string aside = m_staging + ".earlier";
  if (::rename(m_target.c_str(), aside.c_str()) != 0) {
    return errorStatus("Could not replace " + m_target + ": " + systemError(errno));
  }
  if (::rename(m_staging.c_str(), m_target.c_str()) != 0) {
    const int error = errno;
    ::rename(aside.c_str(), m_target.c_str());
    return errorStatus("Could not replace " + m_target + ": " + systemError(error));
  }
  m_committed = true;
  fs::remove_all(aside, ec);
  return okStatus();
}

}  // namespace ombrel
