#pragma once
// The document checklist file: Markdown in the workspace's data folder, named after the
// return's tax year ("2025-checklist.md"). "## " lines head sections; task lines are "- [ ] text"
// (open) or "- [x] text" (checked, x in either case), optionally indented.
//
// Earlier versions named the file after the calendar year in which it was written, so a new
// year hid the user's checklist behind a missing one. Reading therefore falls back to such a
// file when the tax year's file is missing; the next write goes to the tax year's name and
// the earlier file is left where it is.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ombrel {

class WorkspaceStore;

// The workspace's tax year: the taxpayer document's `taxYear`, else the default year.
int workspaceTaxYear(const WorkspaceStore& workspace);
int currentCalendarYear();

// The file a read of the tax year's checklist uses: the tax year's file when it exists, else
// an earlier version's file named after `calendarYear` or the year after the tax year (the
// year such a return is prepared in); the tax year's path when none exists.
std::string checklistReadPath(const WorkspaceStore& workspace, int taxYear, int calendarYear);

// The file's text; fails when no file exists or it cannot be read.
Result<std::string> readChecklist(const WorkspaceStore& workspace, int taxYear, int calendarYear);
Result<std::string> readChecklist(const WorkspaceStore& workspace, int taxYear);
// Writes the tax year's file atomically.
Status writeChecklist(const WorkspaceStore& workspace, int taxYear, std::string_view text);

// Reads the checklist, applies `change` to its text and writes the result, all under one
// lock, so two edits made inside the application never lose each other. An outside editor is
// not locked out; because the change is applied to the file as it is now, a line added there
// meanwhile is kept. Returns the text written.
using ChecklistChange = std::function<Result<std::string>(const std::string& text)>;
Result<std::string> editChecklist(const WorkspaceStore& workspace, int taxYear, const ChecklistChange& change);

struct ChecklistTask {
  bool checked = false;
  std::string text;  // the line without its task mark, trimmed
};
// The task of a task line; nothing for any other line.
std::optional<ChecklistTask> checklistTask(std::string_view line);

}  // namespace ombrel
