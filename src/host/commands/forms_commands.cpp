// Commands of the forms subsystem for the front end: the two exports of the current workspace.

#include "forms/return_export.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "host/commands/register.h"
#include "host/fs_scope.h"

namespace ombrel {

void registerFormsCommands(CommandTable& table) {
  // "Generate Tax Return": the ExportResult of the Return folder written below `exportRoot`.
  // The folder comes from the page, so it must lie inside the file-system scope.
  table.add("generate_tax_return", {{"exportRoot"}}, [](const Json& args) {
    const auto root = applicationFsScope().check(args.at("exportRoot").get<std::string>());
    if (!root) return Result<Json>::failure(root.error());
    const auto result = generateReturn(currentWorkspace(), root.value());
    if (!result) return Result<Json>::failure(result.error());
    return Result<Json>::success(toJson(result.value()));
  });
  // "Export for Tax Pro": {"files"}, the paths written into the Export folder below `exportRoot`.
  table.add("export_for_tax_pro", {{"exportRoot"}}, [](const Json& args) {
    const auto root = applicationFsScope().check(args.at("exportRoot").get<std::string>());
    if (!root) return Result<Json>::failure(root.error());
    const auto files = exportForTaxPro(currentWorkspace(), root.value());
    if (!files) return Result<Json>::failure(files.error());
    return Result<Json>::success(Json{{"files", files.value()}});
  });
}

}  // namespace ombrel
