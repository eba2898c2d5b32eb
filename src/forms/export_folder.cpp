#include "forms/export_folder.h"

#include <fcntl.h>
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

}  // namespace

Result<ExportFolder> ExportFolder::begin(const std::string& target) {
  const fs::path path(target);
  const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return Result<ExportFolder>::failure("Could not create folder " + parent.string() + ": " + ec.message());
  std::string pattern = (parent / ("." + path.filename().string() + ".partial-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Result<ExportFolder>::failure("Could not create folder " + pattern + ": " + systemError(errno));
  }
  // mkdtemp makes the folder private; the export gets the permissions any new folder gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(pattern.c_str(), 0777 & ~mask);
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
  std::error_code ec;
  fs::create_directories(stagingPath(relative), ec);
  if (ec) return errorStatus("Could not create folder " + (fs::path(m_target) / relative).string() + ": " + ec.message());
  return okStatus();
}

Status ExportFolder::writeBytes(const std::string& relative, const std::string& bytes) {
  const fs::path path = stagingPath(relative);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  Status written = writeFileAtomically(path.string(), bytes);
  if (!written) return errorStatus("Could not write " + (fs::path(m_target) / relative).string() + ": " + written.error());
  return okStatus();
}

Status ExportFolder::writeMaskedText(const std::string& relative, const std::string& text) {
  return writeBytes(relative, redactPii(std::string_view(text)));
}

Status ExportFolder::writeMaskedJson(const std::string& relative, const Json& value) {
  return writeBytes(relative, redactPii(value).dump(2) + "\n");
}

void ExportFolder::copyFolder(const std::string& source, const std::string& relative) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return;
  const fs::path destination = stagingPath(relative);
  fs::create_directories(destination, ec);
  if (ec) return;
  // Files are copied by content (a link to a file brings the file); linked folders are not
  // entered, so a link back up the tree cannot make the copy endless.
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path relativePath = fs::relative(it->path(), source, ec);
    if (ec) return;
    const fs::path to = destination / relativePath;
    if (it->is_symlink(ec) && it->is_directory(ec)) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(ec)) {
      fs::create_directories(to, ec);
    } else if (it->is_regular_file(ec)) {
      fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) return;
  }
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
