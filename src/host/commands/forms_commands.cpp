// Commands of the forms subsystem for the front end: the two exports of the current workspace.

#include "forms/return_export.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

namespace {
std::vector<ArgSpec> exportArguments() {
  return {{"exportRoot", ArgKind::Folder}, {"create", ArgKind::Boolean, Presence::Optional}};
}
}  // namespace

void registerFormsCommands(CommandTable& table) {
  // "Generate Tax Return": the ExportResult of the Return folder written below `exportRoot`,
  // an existing folder inside the file-system scope (made first when the call says "create").
  table.add("generate_tax_return", exportArguments(), [](const CommandArgs& args) {
    const auto result = generateReturn(currentWorkspace(), args.path("exportRoot"));
    if (!result) return Result<Json>::failure(result.error());
    return Result<Json>::success(toJson(result.value()));
  });
  // "Export for Tax Pro": {"files"}, the paths written into the Export folder below `exportRoot`.
  table.add("export_for_tax_pro", exportArguments(), [](const CommandArgs& args) {
    const auto files = exportForTaxPro(currentWorkspace(), args.path("exportRoot"));
    if (!files) return Result<Json>::failure(files.error());
    return Result<Json>::success(Json{{"files", files.value()}});
  });
}

}  // namespace ombrel
