/*
 * Turns checklist Markdown into a title, sections, items, tables and counts, and makes single
 * edits to the same text while leaving the rest of it alone. Nothing here reads or writes a file:
 * text comes in and the whole new text goes out. An edit splits the text into Lines, finds its
 * target by item, section or line number, changes those lines and joins them again, so untouched
 * lines come back byte for byte. Reading and editing both rely on checklistTask to recognise a
 * task line, and strip a trailing carriage return first because its pattern does not match one.
 */
#include "assistant/checklist_document.h"

#include <cmath>
#include <optional>

#include "assistant/checklist_file.h"
#include "core/text.h"

namespace ombrel {

namespace {

// The file as lines, each kept byte for byte (a Windows editor's "\r" stays on its line); the
// final line break is remembered rather than kept as an empty last line.
struct Lines {
  std::vector<std::string> lines;
  bool finalBreak = false;
  // Judged from the first line alone. It only decides how added lines end; existing lines keep
  // whatever ending they had.
  bool crlf = false;

  explicit Lines(std::string_view text) {
    finalBreak = !text.empty() && text.back() == '\n';
    if (finalBreak) text.remove_suffix(1);
    // Empty text gives no lines, while a lone "\n" gives one empty line, so joined() can return
    // both unchanged.
    if (text.empty() && !finalBreak) return;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
      lines.emplace_back(text.substr(start, end - start));
    lines.emplace_back(text.substr(start));
    crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
  }

  std::string joined() const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i) out += '\n';
      out += lines[i];
    }
    return finalBreak ? out + '\n' : out;
  }

  std::string newLine(std::string line) const { return crlf ? line + '\r' : line; }
  int count() const { return static_cast<int>(lines.size()); }
};

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The marker must stand at the very start of the line and include its space: "## Income" is no "#
// " header because its second character is another "#".
std::optional<std::string> headerName(std::string_view line, std::string_view marker) {
  line = withoutCarriageReturn(line);
  if (!startsWith(line, marker)) return std::nullopt;
  return trim(line.substr(marker.size()));
}

bool isTableLine(std::string_view line) {
  const std::string trimmed = trim(withoutCarriageReturn(line));
  return trimmed.size() >= 2 && trimmed.front() == '|';
}

// Tells the "|:---|---:|" row from data. One empty cell is enough to make the row data, so a blank
// table row is kept.
bool isTableRule(const std::vector<std::string>& cells) {
  if (cells.empty()) return false;
  for (const std::string& cell : cells)
    if (cell.empty() || cell.find_first_not_of(":- ") != std::string::npos) return false;
  return true;
}

// Drops the outer pipes, then splits on the rest. An escaped pipe stays in its cell: "| a | b \| c
// |" gives "a" and "b | c".
std::vector<std::string> tableCells(std::string_view line) {
  std::string row = trim(withoutCarriageReturn(line));
  if (!row.empty() && row.front() == '|') row.erase(0, 1);
  if (!row.empty() && row.back() == '|') row.pop_back();
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(trim(cell));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  cells.push_back(trim(cell));
  return cells;
}

int percentOf(int checked, int total) {
  // The zero check avoids a division by zero. Halves round up, so 1 of 8 (12.5) gives 13.
  return total == 0 ? 0 : static_cast<int>(std::lround(checked * 100.0 / total));
}

void count(ChecklistStats& stats, bool checked) {
  ++stats.total;
  if (checked) ++stats.checked;
  stats.percent = percentOf(stats.checked, stats.total);
}

std::string itemNotFound(std::string_view item) {
  return "This item is no longer in the checklist: \"" + std::string(item) + "\"";
}

// The line holding the task `item`: `line` itself when it still does, else the first task line
// with that text (the file changed since the caller read it).
Result<int> locateItem(const Lines& file, int line, std::string_view item) {
  // checklistTask returns trimmed text, so the wanted text is trimmed too before the exact,
  // case-sensitive comparison.
  const std::string wanted = trim(item);
  const auto holds = [&](int at) {
    const auto task = checklistTask(withoutCarriageReturn(file.lines[static_cast<std::size_t>(at)]));
    return task && task->text == wanted;
  };
  if (line >= 0 && line < file.count() && holds(line)) return Result<int>::success(line);
  for (int at = 0; at < file.count(); ++at)
    if (holds(at)) return Result<int>::success(at);
  return Result<int>::failure(itemNotFound(item));
}

// Rewrites the task mark of one line, keeping its indentation and everything after the mark.
void setMark(std::string& line, bool checked) {
  // Callers pass only lines that checklistTask accepted. There nothing but white space and the
  // dash comes before the mark, so the first "[" is the mark's even when the item text has
  // brackets too.
  const std::size_t open = line.find('[');
  if (open == std::string::npos || open + 2 >= line.size()) return;
  line[open + 1] = checked ? 'x' : ' ';
}

// The line numbers of a section: from its header to the next "# "/"## " header (or the end).
struct SectionRange {
  int header = -1;
  // One past the section's last line, so it can serve directly as a loop bound or insertion point.
  int end = 0;
};

std::optional<SectionRange> findSection(const Lines& file, std::string_view section) {
  const std::string wanted = trim(section);
  for (int at = 0; at < file.count(); ++at) {
    const auto name = headerName(file.lines[static_cast<std::size_t>(at)], "## ");
    // The name must match exactly, and the first of several equal headers wins.
    if (!name || *name != wanted) continue;
    SectionRange range{at, file.count()};
    for (int next = at + 1; next < file.count(); ++next) {
      const std::string_view candidate = file.lines[static_cast<std::size_t>(next)];
      // A "### " line matches neither marker and so stays inside the section.
      if (headerName(candidate, "## ") || headerName(candidate, "# ")) {
        range.end = next;
        break;
      }
    }
    return range;
  }
  return std::nullopt;
}

}  // namespace

// Goes through the lines once, carrying the current section name and whether the previous line
// belonged to a table. Each line is tried as title, section, task and table row in that order, and
// the first match takes it.
ParsedChecklist parseChecklist(std::string_view text) {
  const Lines file(text);
  ParsedChecklist parsed;
  std::string section;
  bool inTable = false;
  for (int at = 0; at < file.count(); ++at) {
    const std::string_view line = withoutCarriageReturn(file.lines[static_cast<std::size_t>(at)]);
    // Only the first non-empty title counts; a later "# " line falls through to the end of the
    // loop as free text.
    if (const auto title = headerName(line, "# "); title && parsed.title.empty()) {
      parsed.title = *title;
      inTable = false;
      continue;
    }
    if (const auto name = headerName(line, "## ")) {
      section = *name;
      parsed.sections.push_back({at, section, {}});
      inTable = false;
      continue;
    }
    if (const auto task = checklistTask(line)) {
      parsed.items.push_back({at, task->checked, task->text, section});
      count(parsed.stats, task->checked);
      // Items above the first header count in the overall figures but in no section.
      if (!parsed.sections.empty()) count(parsed.sections.back().stats, task->checked);
      inTable = false;
      continue;
    }
    if (isTableLine(line)) {
      // Consecutive "|" lines share one table. Any other line, even a blank one, ends it, so the
      // next "|" line starts a new table with its own line number.
      if (!inTable) parsed.tables.push_back({at, section, {}});
      inTable = true;
      auto cells = tableCells(line);
      if (!isTableRule(cells)) parsed.tables.back().rows.push_back(std::move(cells));
      continue;
    }
    inTable = false;
  }
  return parsed;
}

ChecklistStats checklistStats(std::string_view text) {
  return parseChecklist(text).stats;
}

Json toJson(const ChecklistStats& stats) {
  return Json{{"total", stats.total}, {"checked", stats.checked}, {"percent", stats.percent}};
}

Json toJson(const ParsedChecklist& checklist) {
  Json sections = Json::array();
  for (const auto& section : checklist.sections)
    sections.push_back(Json{{"line", section.line}, {"name", section.name}, {"stats", toJson(section.stats)}});
  Json items = Json::array();
  for (const auto& item : checklist.items)
    items.push_back(Json{{"line", item.line}, {"checked", item.checked}, {"text", item.text}, {"section", item.section}});
  Json tables = Json::array();
  for (const auto& table : checklist.tables)
    tables.push_back(Json{{"line", table.line}, {"section", table.section}, {"rows", table.rows}});
  return Json{{"title", checklist.title},
              {"sections", std::move(sections)},
              {"items", std::move(items)},
              {"tables", std::move(tables)},
              {"stats", toJson(checklist.stats)}};
}

// Flips the mark found in the text given here, not the state the caller last saw, so two calls in
// a row cancel out. Use setChecklistItem when the final state matters.
Result<std::string> toggleChecklistItem(std::string_view text, int line, std::string_view item) {
  Lines file(text);
  const auto at = locateItem(file, line, item);
  if (!at) return Result<std::string>::failure(at.error());
  std::string& target = file.lines[static_cast<std::size_t>(*at)];
  setMark(target, !checklistTask(withoutCarriageReturn(target))->checked);
  return Result<std::string>::success(file.joined());
}

// Repeating the call with the same value changes nothing further. Ticking an item marked "[X]"
// rewrites it as "[x]".
Result<std::string> setChecklistItem(std::string_view text, int line, std::string_view item, bool checked) {
  Lines file(text);
  const auto at = locateItem(file, line, item);
  if (!at) return Result<std::string>::failure(at.error());
  setMark(file.lines[static_cast<std::size_t>(*at)], checked);
  return Result<std::string>::success(file.joined());
}

Result<std::string> removeChecklistItem(std::string_view text, int line, std::string_view item) {
  Lines file(text);
  const auto at = locateItem(file, line, item);
  if (!at) return Result<std::string>::failure(at.error());
  // Only the task's own line goes; any free text or indented tasks below it stay.
  file.lines.erase(file.lines.begin() + *at);
  return Result<std::string>::success(file.joined());
}

Result<std::string> addChecklistItem(std::string_view text, std::string_view section, std::string_view item) {
  const std::string entry = trim(item);
  if (entry.empty()) return Result<std::string>::failure("Type the document to add first.");
  // A line break inside the entry would split it into further lines, which could then be read as
  // headers or tasks of their own.
  if (entry.find('\n') != std::string::npos || entry.find('\r') != std::string::npos)
    return Result<std::string>::failure("A checklist item is one line of text.");
  Lines file(text);
  const std::string name = trim(section);
  if (const auto range = findSection(file, name)) {
    // After the section's last non-blank line, so the blank line before the next header stays.
    int at = range->end;
    while (at - 1 > range->header && trim(withoutCarriageReturn(file.lines[static_cast<std::size_t>(at - 1)])).empty()) --at;
    file.lines.insert(file.lines.begin() + at, file.newLine("- [ ] " + entry));
  } else {
    // A blank line sets the new section apart, unless the file is empty or already ends in one.
    if (!file.lines.empty() && !trim(withoutCarriageReturn(file.lines.back())).empty()) file.lines.push_back(file.newLine(""));
    // An empty section name writes no header, so the item simply follows whatever ends the file.
    if (!name.empty()) file.lines.push_back(file.newLine("## " + name));
    file.lines.push_back(file.newLine("- [ ] " + entry));
    file.finalBreak = true;
  }
  return Result<std::string>::success(file.joined());
}

Result<std::string> checkChecklistSection(std::string_view text, std::string_view section, bool checked) {
  Lines file(text);
  const auto range = findSection(file, section);
  if (!range) return Result<std::string>::failure("No section named \"" + trim(section) + "\" in the checklist");
  // A section without tasks is still a success and returns the text unchanged.
  for (int at = range->header + 1; at < range->end; ++at) {
    std::string& line = file.lines[static_cast<std::size_t>(at)];
    if (checklistTask(withoutCarriageReturn(line))) setMark(line, checked);
  }
  return Result<std::string>::success(file.joined());
}

// Unlike toggle, set and remove, this takes no item text to check against, so both numbers must
// refer to the lines of this very text. A move that is out of range, goes nowhere or starts on a
// line that is no task succeeds with the text unchanged.
Result<std::string> moveChecklistItem(std::string_view text, int from, int to) {
  Lines file(text);
  const std::string original(text);
  if (from < 0 || from >= file.count() || to < 0 || to > file.count() || from == to)
    return Result<std::string>::success(original);
  if (!checklistTask(withoutCarriageReturn(file.lines[static_cast<std::size_t>(from)])))
    return Result<std::string>::success(original);
  std::string moved = std::move(file.lines[static_cast<std::size_t>(from)]);
  file.lines.erase(file.lines.begin() + from);
  const int insertAt = to > from ? to - 1 : to;
  file.lines.insert(file.lines.begin() + insertAt, std::move(moved));
  return Result<std::string>::success(file.joined());
}

}  // namespace ombrel
