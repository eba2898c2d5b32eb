// Commands of the document checklist: reading it (text, sections, items, tables, progress),
// editing it in place, writing it whole, and following outside edits. Edits are applied to
// the file as it is when they run, so a page holding an older copy cannot undo a change made
// meanwhile by the assistant or another editor.
//
// Every answer that carries the checklist is {"path", "taxYear", "text", "checklist"} with
// "checklist" the parsed form ({"title", "sections", "items", "tables", "stats"}).

#include <memory>
#include <mutex>

#include "assistant/checklist_document.h"
#include "assistant/checklist_file.h"
#include "core/app_log.h"
#include "core/event_bus.h"
#include "core/text.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "host/commands/register.h"
#include "host/folder_watcher.h"

namespace ombrel {

namespace {

// {"path", "taxYear", "text", "checklist"}: what the page shows after a read or an edit.
constexpr const char* kChecklistChangedEvent = "checklist:changed";
constexpr int kWatchDebounceMs = 500;

Result<Json> ok(Json value = nullptr) {
  return Result<Json>::success(std::move(value));
}
Result<Json> fail(const std::string& error) {
  return Result<Json>::failure(error);
}

Json describe(const WorkspaceStore& workspace, int taxYear, const std::string& text) {
  return Json{{"path", checklistReadPath(workspace, taxYear, currentCalendarYear())},
              {"taxYear", taxYear},
              {"text", text},
              {"checklist", toJson(parseChecklist(text))}};
}

Result<Json> readNow() {
  const WorkspaceStore& workspace = currentWorkspace();
  const int taxYear = workspaceTaxYear(workspace);
  const auto text = readChecklist(workspace, taxYear);
  if (!text) return fail(text.error());
  return ok(describe(workspace, taxYear, *text));
}

Result<Json> edit(const ChecklistChange& change) {
  const WorkspaceStore& workspace = currentWorkspace();
  const int taxYear = workspaceTaxYear(workspace);
  const auto text = editChecklist(workspace, taxYear, change);
  if (!text) return fail(text.error());
  return ok(describe(workspace, taxYear, *text));
}

// One watch on the workspace's data folder, shared by every page. A change is announced only
// when the checklist's text differs from the text last announced; every page compares what
// arrives with what it shows, so its own edits change nothing on screen.
class ChecklistWatch {
 public:
  Status start() {
    std::lock_guard lock(m_mutex);
    const std::string folder = currentWorkspace().dataFolder();
    if (m_watcher && m_folder == folder) return okStatus();
    m_watcher = watchFolder(FolderWatch{folder, [](const std::string& name) { return endsWith(name, "-checklist.md"); },
                                        kWatchDebounceMs, [this] { changed(); }});
    if (!m_watcher) return errorStatus("Cannot watch " + folder + " for changes to the checklist");
    m_folder = folder;
    return okStatus();
  }

 private:
  void changed() {
    const auto current = readNow();
    if (!current) {
      appLog::warn("checklist", "Failed to re-read checklist after change:", Json(current.error()));
      return;
    }
    {
      std::lock_guard lock(m_mutex);
      const std::string text = current->at("text").get<std::string>();
      if (text == m_lastText) return;
      m_lastText = text;
    }
    eventBus().emit(kChecklistChangedEvent, *current);
  }

  std::mutex m_mutex;
  std::unique_ptr<FolderWatcher> m_watcher;
  std::string m_folder;
  std::string m_lastText;
};

ChecklistWatch& checklistWatch() {
  static auto* watch = new ChecklistWatch();  // outlives static destruction; its thread may still report
  return *watch;
}

}  // namespace

void registerChecklistCommands(CommandTable& table) {
  table.add("checklist_read", {}, [](const Json&) { return readNow(); });
  // {total, checked, percent}; all 0 when there is no checklist yet.
  table.add("checklist_stats", {}, [](const Json&) {
    const auto current = readNow();
    return ok(current ? current->at("checklist").at("stats") : toJson(ChecklistStats{}));
  });
  table.add("checklist_write", {{"text"}}, [](const CommandArgs& args) {
    const WorkspaceStore& workspace = currentWorkspace();
    const Status written = writeChecklist(workspace, workspaceTaxYear(workspace), args.text("text"));
    return written ? readNow() : fail(written.error());
  });
  table.add("checklist_toggle", {{"line", ArgKind::Integer}, {"item"}}, [](const CommandArgs& args) {
    return edit([&](const std::string& text) {
      return toggleChecklistItem(text, static_cast<int>(args.integer("line")), args.text("item"));
    });
  });
  table.add("checklist_add", {{"section", ArgKind::Text, Presence::Optional}, {"item"}}, [](const CommandArgs& args) {
    return edit([&](const std::string& text) { return addChecklistItem(text, args.textOr("section", ""), args.text("item")); });
  });
  table.add("checklist_remove", {{"line", ArgKind::Integer}, {"item"}}, [](const CommandArgs& args) {
    return edit([&](const std::string& text) {
      return removeChecklistItem(text, static_cast<int>(args.integer("line")), args.text("item"));
    });
  });
  table.add("checklist_check_section", {{"section"}, {"checked", ArgKind::Boolean}}, [](const CommandArgs& args) {
    return edit([&](const std::string& text) { return checkChecklistSection(text, args.text("section"), args.flag("checked")); });
  });
  table.add("checklist_move", {{"from", ArgKind::Integer}, {"to", ArgKind::Integer}}, [](const CommandArgs& args) {
    return edit([&](const std::string& text) {
      return moveChecklistItem(text, static_cast<int>(args.integer("from")), static_cast<int>(args.integer("to")));
    });
  });
  // Starts following the checklist file (once per data folder); changes arrive as
  // "checklist:changed" events.
  table.add("checklist_watch", {}, [](const Json&) {
    const Status started = checklistWatch().start();
    return started ? ok() : fail(started.error());
  });
}

}  // namespace ombrel
