/*
 * Finds, reads, writes and edits the checklist file of a tax year, and holds the one pattern that
 * defines a task line. Changes go through editChecklist, which reads the current text, passes it
 * to the caller's change and stores the result while holding a single lock. The workspace store
 * supplies the paths: reading may settle on an older file name, writing uses the tax year's path.
 */
#include "assistant/checklist_file.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <regex>

#include "core/atomic_file.h"
#include "core/text.h"
#include "engine/tax_rules.h"
#include "frame/workspace_store.h"

namespace ombrel {

namespace {

// One lock for the whole process, whatever the workspace or year. It is not recursive, so a change
// passed to editChecklist must not call editChecklist itself.
std::mutex& checklistEditLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

int workspaceTaxYear(const WorkspaceStore& workspace) {
  const auto taxpayer = workspace.readDocument("taxpayer");
  if (!taxpayer || !taxpayer.value() || !taxpayer.value()->is_object()) return kDefaultTaxYear;
  const Json& document = *taxpayer.value();
  const auto year = document.find("taxYear");
  if (year == document.end()) return kDefaultTaxYear;
  if (year->is_number_integer()) return year->get<int>();
  if (year->is_string()) {
    const std::string text = year->get<std::string>();
    // Exactly four digits are accepted, so "2024" gives 2024 while "24" or " 2024" gives the
    // default, and stoi cannot throw.
    if (text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos) return std::stoi(text);
  }
  return kDefaultTaxYear;
}

int currentCalendarYear() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 125 means 2025.
  return local.tm_year + 1900;
}

std::string checklistReadPath(const WorkspaceStore& workspace, int taxYear, int calendarYear) {
  return workspace.checklistReadPath(taxYear, calendarYear);
}

Result<std::string> readChecklist(const WorkspaceStore& workspace, int taxYear, int calendarYear) {
  auto text = readWholeFile(checklistReadPath(workspace, taxYear, calendarYear));
  if (!text) return Result<std::string>::failure("No checklist file found for " + std::to_string(taxYear));
  return Result<std::string>::success(std::move(*text));
}

Result<std::string> readChecklist(const WorkspaceStore& workspace, int taxYear) {
  return readChecklist(workspace, taxYear, currentCalendarYear());
}

Status writeChecklist(const WorkspaceStore& workspace, int taxYear, std::string_view text) {
  const std::string path = workspace.checklistPath(taxYear);
  std::error_code ec;
  // With the error code a failure here does not throw; the caller learns the outcome from the
  // write's status.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return writeFileAtomically(path, text);
}

Result<std::string> editChecklist(const WorkspaceStore& workspace, int taxYear, const ChecklistChange& change) {
  std::lock_guard lock(checklistEditLock());
  const auto current = readChecklist(workspace, taxYear);
  // Without a readable file the change is never called, so an edit cannot start a new checklist.
  if (!current) return current;
  auto changed = change(*current);
  if (!changed) return changed;
  // An unchanged text is not written, which also means that a checklist read from an older file
  // name is not yet copied to the new one.
  if (*changed != *current) {
    if (const Status written = writeChecklist(workspace, taxYear, *changed); !written)
      return Result<std::string>::failure(written.error());
  }
  return changed;
}

std::optional<ChecklistTask> checklistTask(std::string_view line) {
  // Compiled once, on first use. "." does not match a carriage return, so callers must strip it. "
  // - [X] W-2 form" gives a checked task with the text "W-2 form".
  static const std::regex kTask(R"(^\s*-\s+\[([ xX])\](.*)$)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(line.begin(), line.end(), match, kTask)) return std::nullopt;
  return ChecklistTask{match[1].str() != " ", trim(match[2].str())};
}

}  // namespace ombrel
