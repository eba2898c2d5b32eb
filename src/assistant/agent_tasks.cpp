#include "assistant/agent_tasks.h"

namespace ombrel {

namespace {

struct FixedTask {
  const char* id;
  const char* title;
  const char* icon;
  const char* description;
  const char* disabledReason;  // nullptr for a task the user may run
  const char* promptBeforeYear;
  const char* promptAfterYear;
};

constexpr FixedTask kFixedTasks[] = {
    {"retrieve-docs", "Retrieve Tax Documents", "📂", "Read-only summary of tax forms in your configured working directory",
     "Filesystem-scanning and folder-creation actions are disabled for safety; use Smart Document Import instead.", "List any ",
     " tax documents (W-2s, 1099s, 1098s) in the current tax working directory without creating or modifying any files "
     "or folders."},
    {"analyze-doc", "Analyze Document", "🔍", "Summarize already-imported tax document data (read-only)", nullptr,
     "Summarize the key tax document fields currently loaded in this return (document type, tax year, amounts, and "
     "payer/recipient summary) without reading outside the working directory or modifying any files.",
     nullptr},
    {"search-missing", "Search for Missing Docs", "🔎", "Out-of-directory filesystem search (disabled by safety policy)",
     "Scanning ~/Downloads and ~/Documents outside the working directory is disabled by default.", "Identify which common ",
     " tax documents may still be needed based on the current return profile without scanning outside the working "
     "directory."},
    {"organize-folder", "Organize Tax Folder", "🗂️", "Create subdirectories and move files (disabled by safety policy)",
     "File-moving and directory-creation agent actions are disabled by default.", "Recommend a clean folder structure for ",
     " tax documents without creating directories or moving files."},
};

}  // namespace

Json agentTaskCatalogue(int taxYear) {
  Json tasks = Json::array();
  for (const FixedTask& task : kFixedTasks) {
    std::string prompt = task.promptBeforeYear;
    if (task.promptAfterYear) prompt += std::to_string(taxYear) + task.promptAfterYear;
    Json entry{{"id", task.id},
               {"title", task.title},
               {"icon", task.icon},
               {"description", task.description},
               {"disabled", task.disabledReason != nullptr}};
    if (task.disabledReason) entry["disabledReason"] = task.disabledReason;
    entry["prompt"] = prompt;
    tasks.push_back(std::move(entry));
  }
  return tasks;
}

}  // namespace ombrel
