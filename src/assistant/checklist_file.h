#pragma once
// The document checklist file: Markdown in the workspace's data folder, named after the year
// ("2025-checklist.md"). "## " lines head sections; task lines are "- [ ] text" (open) or
// "- [x] text" (checked, x in either case), optionally indented.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ombrel {

class WorkspaceStore;

// The file's text; fails when the file is absent or unreadable.
Result<std::string> readChecklist(const WorkspaceStore& workspace, int year);
Status writeChecklist(const WorkspaceStore& workspace, int year, std::string_view text);

struct ChecklistTask {
  bool checked = false;
  std::string text;  // the line without its task mark, trimmed
};
// The task of a task line; nothing for any other line.
std::optional<ChecklistTask> checklistTask(std::string_view line);

}  // namespace ombrel
