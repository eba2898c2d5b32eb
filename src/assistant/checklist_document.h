#pragma once
// The document checklist's Markdown, read and edited as text. A "# " line is the title, "## "
// lines head sections, task lines are "- [ ] text" or "- [x] text" (x in either case, optional
// leading white space), "|" lines form tables; anything else is free text kept as it is.
//
// Lines are numbered from 0 in file order. Edits name an item by its line number and its text
// (without the task mark): when the file changed since the caller read it and the line no
// longer holds that item, the item is looked up by its text instead, so an edit made from an
// older copy never lands on the wrong line and never undoes what another writer added.

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

struct ChecklistStats {
  int total = 0;
  int checked = 0;
  int percent = 0;  // rounded; 0 when there are no task lines
};

struct ChecklistItem {
  int line = 0;
  bool checked = false;
  std::string text;
  std::string section;  // the header above it, empty before the first header
};

struct ChecklistSection {
  int line = 0;
  std::string name;
  ChecklistStats stats;
};

struct ChecklistTable {
  int line = 0;  // of its first row
  std::string section;
  std::vector<std::vector<std::string>> rows;  // header row first; the "---" row left out
};

struct ParsedChecklist {
  std::string title;
  std::vector<ChecklistSection> sections;
  std::vector<ChecklistItem> items;
  std::vector<ChecklistTable> tables;
  ChecklistStats stats;
};

ParsedChecklist parseChecklist(std::string_view text);
ChecklistStats checklistStats(std::string_view text);
Json toJson(const ChecklistStats& stats);
Json toJson(const ParsedChecklist& checklist);

// Each edit returns the whole new text, or the text a user sees when the target is not there.
Result<std::string> toggleChecklistItem(std::string_view text, int line, std::string_view item);
Result<std::string> setChecklistItem(std::string_view text, int line, std::string_view item, bool checked);
Result<std::string> removeChecklistItem(std::string_view text, int line, std::string_view item);
// Appends "- [ ] item" at the end of the named section (found by its exact header text); a
// section that does not exist yet is added at the end of the file.
Result<std::string> addChecklistItem(std::string_view text, std::string_view section, std::string_view item);
// Ticks or clears every task line of the named section.
Result<std::string> checkChecklistSection(std::string_view text, std::string_view section, bool checked);
// Moves the task line `from` before line `to` (one place earlier when moving down, so the item
// lands where it was dropped).
Result<std::string> moveChecklistItem(std::string_view text, int from, int to);

}  // namespace ombrel
