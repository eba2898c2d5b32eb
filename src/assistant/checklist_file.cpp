#include "assistant/checklist_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/workspace_store.h"

namespace ombrel {

Result<std::string> readChecklist(const WorkspaceStore& workspace, int taxYear) {
  const std::string path = workspace.checklistPath(taxYear);
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<std::string>::failure("Cannot read the checklist " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  return Result<std::string>::success(text.str());
}

Status writeChecklist(const WorkspaceStore& workspace, int taxYear, const std::string& text) {
  namespace fs = std::filesystem;
  const fs::path path = workspace.checklistPath(taxYear);
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  const fs::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return errorStatus("Cannot write the checklist " + path.string() + ": " + std::strerror(errno));
    out << text;
    out.flush();
    if (!out) return errorStatus("Cannot write the checklist " + path.string() + ": " + std::strerror(errno));
  }
  std::error_code renamed;
  fs::rename(partial, path, renamed);
  if (renamed) {
    fs::remove(partial, ignored);
    return errorStatus("Cannot write the checklist " + path.string() + ": " + renamed.message());
  }
  return okStatus();
}

}  // namespace ombrel
