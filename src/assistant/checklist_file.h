#pragma once
// The document checklist: one Markdown file in the workspace's data folder, named after the
// tax year it gathers documents for ("data/2025-checklist.md"), so the file of a tax year is
// still found after the calendar year turns and the export reads the same file.

#include <string>

#include "core/result.h"

namespace ombrel {

class WorkspaceStore;

// The file's text; fails with the read error when the file is absent or unreadable.
Result<std::string> readChecklist(const WorkspaceStore& workspace, int taxYear);

// Replaces the file's text, creating the data folder when missing.
Status writeChecklist(const WorkspaceStore& workspace, int taxYear, const std::string& text);

}  // namespace ombrel
