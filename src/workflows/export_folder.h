#pragma once
// An export folder written as a whole. Files go into a staging folder beside the target; only
// when everything is written does the staging folder take the target's place, so a failure
// midway leaves an earlier export exactly as it was. Files of an earlier export that this one
// does not write (a note the user added, say) are carried over; files of the same name are
// replaced.

#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

// An export never goes inside the workspace's data folder: the export copies that folder's
// documents, so it would copy itself again on every export, deeper each time.
inline constexpr const char* kExportInsideWorkspaceMessage =
    "Choose an export folder outside the workspace's data folder: an export there would copy itself into every "
    "later export";
// Fails with kExportInsideWorkspaceMessage (and the two paths) when `target` is `dataFolder`
// or inside it, links resolved.
Status checkExportTarget(const std::string& target, const std::string& dataFolder);

class ExportFolder {
 public:
  // Creates the private staging folder beside `target` (creating target's parent folders as
  // needed). Staging folders that an export killed before it finished left beside the same
  // target are removed first (their owner is no longer running).
  static Result<ExportFolder> begin(const std::string& target);

  // Removes what killed exports and saves left in `folder`: staging folders of exports whose
  // process has ended, and their ".earlier" copies. Returns how many entries were removed.
  static int removeStaleStaging(const std::string& folder);

  ExportFolder(ExportFolder&& other) noexcept;
  ExportFolder& operator=(ExportFolder&&) = delete;
  ExportFolder(const ExportFolder&) = delete;
  // Removes the staging folder unless commit() succeeded.
  ~ExportFolder();

  const std::string& target() const { return m_target; }
  // The staging path of a relative path.
  std::string stagingPath(const std::string& relative) const;

  Status createFolder(const std::string& relative);
  // Text and JSON pass through the PII mask first; bytes are written as they are.
  Status writeMaskedText(const std::string& relative, const std::string& text);
  Status writeMaskedJson(const std::string& relative, const Json& value);
  Status writeBytes(const std::string& relative, const std::string& bytes);
  // Copies a folder's files and subfolders into `relative` (private files, 0600); a missing
  // source copies nothing. A file that cannot be copied fails the copy with its name and the
  // reason: an export that silently lacks a document would be taken for complete.
  Status copyFolder(const std::string& source, const std::string& relative);

  // Moves the staging folder into place.
  Status commit();

 private:
  ExportFolder(std::string target, std::string staging) : m_target(std::move(target)), m_staging(std::move(staging)) {}
  std::string m_target;
  std::string m_staging;
  bool m_committed = false;
};

}  // namespace ombrel
