// Commands of the first-run wizard: checking the working folder the user chose, reading a
// previous return into the wizard's data, and completing onboarding (the taxpayer document,
// the first checklist and the configuration) in one step.

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "assistant/checklist_file.h"
#include "assistant/first_checklist.h"
#include "core/app_log.h"
#include "core/event_bus.h"
#include "core/text.h"
#include "frame/app_config.h"
#include "frame/onboarding_profile.h"
#include "frame/workspace_store.h"
#include "host/application_ai.h"
#include "host/command_table.h"
#include "host/commands/document_extraction.h"
#include "host/commands/register.h"
#include "host/config_folder.h"
#include "host/dropped_files.h"
#include "host/fs_scope.h"
#include "host/native_config_host.h"
#include "host/plugin_support.h"

namespace ombrel {

namespace {

Result<Json> ok(Json value = nullptr) {
  return Result<Json>::success(std::move(value));
}
Result<Json> fail(const std::string& error) {
  return Result<Json>::failure(error);
}

int currentYear() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

int yearOf(const Json& value, int fallback) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_string()) {
    const int year = std::atoi(value.get<std::string>().c_str());
    if (year > 0) return year;
  }
  return fallback;
}

struct CheckedFolder {
  std::string path;
  // The taxpayer document of a workspace already there; an empty object when the file is there
  // but cannot be read, which is still the user's and is never written over.
  std::optional<Json> taxpayer;
};

// The folder the command table has checked, with the workspace it may already hold.
CheckedFolder workingFolder(const std::string& path) {
  CheckedFolder checked{path, std::nullopt};
  const WorkspaceStore existing(path);
  const auto reading = existing.readDocumentReporting("taxpayer");
  if (!reading) return checked;
  if (reading->value && reading->value->is_object())
    checked.taxpayer = *reading->value;
  else if (reading->value || !reading->problem.empty())
    checked.taxpayer = Json::object();
  return checked;
}

Json describeFolder(const CheckedFolder& folder) {
  Json existing = nullptr;
  if (folder.taxpayer) {
    const Json& taxpayer = *folder.taxpayer;
    const Json primary = taxpayer.value("primary", Json::object());
    std::string name;
    if (primary.is_object())
      name = trim(primary.value("firstName", std::string()) + " " + primary.value("lastName", std::string()));
    existing = Json{{"taxYear", taxpayer.contains("taxYear") ? taxpayer["taxYear"] : Json(nullptr)},
                    {"filingStatus", taxpayer.value("filingStatus", std::string())},
                    {"primaryName", name},
                    {"mode", taxpayer.value("mode", std::string())}};
  }
  return Json{{"path", folder.path}, {"existingWorkspace", existing}};
}

std::string textOr(const Json& data, const char* key, const std::string& fallback) {
  const auto it = data.find(key);
  return it != data.end() && it->is_string() && !it->get<std::string>().empty() ? it->get<std::string>() : fallback;
}

}  // namespace

void registerOnboardingCommands(CommandTable& table) {
  // {path} -> {path (as it will be kept), existingWorkspace ({taxYear, filingStatus,
  // primaryName, mode} when the folder already holds a taxpayer document, otherwise null)}.
  // The folder need not exist yet: nothing is created until onboarding completes.
  table.add("check_working_directory", {{"path", ArgKind::FolderMayBeMissing}},
            [](const CommandArgs& args) { return ok(describeFolder(workingFolder(args.path("path")))); });

  // {path} -> completes onboarding with a workspace that is already there, keeping its documents.
  table.add("use_existing_workspace", {{"path", ArgKind::Folder}}, [](const CommandArgs& args) {
    const CheckedFolder folder = workingFolder(args.path("path"));
    if (!folder.taxpayer) return fail(folder.path + " does not hold a tax workspace yet.");
    const Json& taxpayer = *folder.taxpayer;
    const int taxYear = yearOf(taxpayer.value("taxYear", Json(nullptr)), currentYear() - 1);
    const std::string mode = textOr(taxpayer, "mode", "document-prep");
    currentWorkspace().setRoot(folder.path);
    appConfig().completeOnboarding(folder.path, mode, taxYear);
    return ok(describeFolder(folder));
  });

  // {name, content (base64)} -> the path of a previous return dropped on the wizard. The page has
  // no path for a dropped file, so its bytes are kept in the configuration folder's "dropped"
  // folder and read from there as a chosen file is.
  table.add("keep_dropped_return", {{"name", ArgKind::Text}, {"content", ArgKind::Text}}, [](const CommandArgs& args) {
    const auto folder = ensureSecureConfigDir();
    if (!folder) return fail(folder.error());
    const auto bytes = decodeBase64(args.text("content"));
    if (!bytes) return fail("The dropped file could not be read: " + toValidUtf8(args.text("name")));
    const auto kept =
        keepDroppedFile(*folder + "/dropped", args.text("name"), *bytes, {"pdf", "md", "txt"}, "PDF, Markdown and text files");
    if (!kept) return fail(kept.error());
    return ok(*kept);
  });

  // {path, password?, data} -> {status ("done", "needs-password", "failed"), data}: the
  // previous return read by the extraction pipeline and folded into the wizard's data.
  table.add("import_previous_return", {{"path"}, {"password", ArgKind::OptionalString}, {"data", ArgKind::Any}},
            [](const Json& args) {
              const Json& data = args.at("data");
              if (!data.is_object()) return fail("invalid args `data` for command `import_previous_return`: expected an object");
              const auto path = applicationFsScope().check(args.at("path").get<std::string>());
              if (!path) return ok(Json{{"status", "failed"}, {"data", data}, {"error", path.error()}});
              std::optional<std::string> password;
              if (const auto given = args.find("password"); given != args.end() && given->is_string())
                password = given->get<std::string>();
              const std::string shownPath = toValidUtf8(args.at("path").get<std::string>());
              Result<ExtractionResult> result = Result<ExtractionResult>::failure("");
              try {
                result = extractDocument(*path, password, [&shownPath](const ExtractionProgress& progress) {
                  eventBus().emit(events::kExtractionProgress, Json{{"path", shownPath},
                                                                    {"stage", progress.stage},
                                                                    {"page", progress.page},
                                                                    {"pages", progress.pages},
                                                                    {"message", progress.message}});
                });
              } catch (const std::exception& error) {
                result = Result<ExtractionResult>::failure(error.what());
              }
              if (!result) {
                return ok(Json{{"status", statusForExtractionError(result.error())}, {"data", data}, {"error", result.error()}});
              }
              const ExtractionFill fill = fillFromExtraction(data, toJson(*result));
              return ok(Json{{"status", fill.status}, {"data", fill.data}});
            });

  // {workingDirectory, data} -> {workingDirectory, taxpayer, checklistPath, checklistSource
  // ("ai" or "fallback")}. Writes the taxpayer document and the first checklist into the
  // chosen folder (made now if it does not exist yet), then marks onboarding complete. Any
  // failure leaves the configuration as it was.
  table.add(
      "finish_onboarding", {{"workingDirectory", ArgKind::FolderMayBeMissing}, {"data", ArgKind::Object}},
      [](const CommandArgs& args) {
        const Json& data = args.json("data");
        const CheckedFolder folder = workingFolder(args.path("workingDirectory"));
        if (folder.taxpayer)
          return fail(folder.path +
                      " already holds a tax workspace. Go back to the Directory step and choose \"Use this workspace\", or pick "
                      "another folder.");
        if (const std::string reason = profileIncompleteReason(data); !reason.empty()) return fail(reason);
        Json profile = data;
        profile["workingDirectory"] = folder.path;
        const int taxYear = yearOf(profile.value("taxYear", Json(nullptr)), currentYear() - 1);
        profile["taxYear"] = taxYear;
        const std::string mode = textOr(profile, "mode", "document-prep");

        currentWorkspace().setRoot(folder.path);
        const Json taxpayer = taxpayerDocumentFrom(profile);
        if (const Status written = currentWorkspace().writeDocument("taxpayer", taxpayer); !written)
          return fail("Could not save your profile: " + written.error());

        std::string checklist;
        std::string source = "ai";
        const CompletionResult reply = runCompletion(firstChecklistPrompt(profile));
        if (reply.code == 0 && !trim(reply.standardOutput).empty()) {
          checklist = reply.standardOutput;
        } else {
          appLog::info("onboarding", "No checklist from the AI provider; writing the standard checklist",
                       Json{{"code", reply.code}, {"error", reply.standardError}});
          checklist = fallbackChecklist(profile);
          source = "fallback";
        }
        if (const Status written = writeChecklist(currentWorkspace(), taxYear, checklist); !written) {
          // Without its checklist the folder is not a finished workspace: taking the profile back
          // lets "Generate My Checklist" run again instead of finding a workspace there.
          if (const auto profileFile = currentWorkspace().documentFilePath("taxpayer")) {
            std::error_code ignored;
            std::filesystem::remove(*profileFile, ignored);
          }
          return fail("Could not save your checklist: " + written.error());
        }

        appConfig().completeOnboarding(folder.path, mode, taxYear);
        return ok(Json{{"workingDirectory", folder.path},
                       {"taxpayer", taxpayer},
                       {"checklistPath", currentWorkspace().checklistPath(taxYear)},
                       {"checklistSource", source}});
      });
}

}  // namespace ombrel
