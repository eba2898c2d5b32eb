#include "assistant/checklist_file.h"

#include <filesystem>
#include <regex>

#include "core/atomic_file.h"
#include "core/text.h"
#include "frame/workspace_store.h"

namespace ombrel {

Result<std::string> readChecklist(const WorkspaceStore& workspace, int year) {
  const std::string path = workspace.checklistPath(year);
  auto text = readWholeFile(path);
  if (!text) return Result<std::string>::failure("No checklist file found for " + std::to_string(year));
  return Result<std::string>::success(std::move(*text));
}

Status writeChecklist(const WorkspaceStore& workspace, int year, std::string_view text) {
  const std::string path = workspace.checklistPath(year);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return writeFileAtomically(path, text);
}

std::optional<ChecklistTask> checklistTask(std::string_view line) {
  static const std::regex kTask(R"(^\s*-\s+\[([ xX])\](.*)$)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(line.begin(), line.end(), match, kTask)) return std::nullopt;
  return ChecklistTask{match[1].str() != " ", trim(match[2].str())};
}

}  // namespace ombrel
