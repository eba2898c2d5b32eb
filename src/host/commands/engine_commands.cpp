// Commands of the engine subsystem for the front end.

#include "engine/computation_input_loader.h"
#include "engine/document_catalogue.h"
#include "engine/tax_rules.h"
#include "engine/workspace_return.h"
#include "forms/form1040_lines.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "host/commands/register.h"
#include "workflows/rules_update_check.h"

namespace ombrel {

namespace {

Result<Json> ok(Json value) {
  return Result<Json>::success(std::move(value));
}
Result<Json> fail(const std::string& error) {
  return Result<Json>::failure(error);
}

}  // namespace

void registerEngineCommands(CommandTable& table) {
  // Tax rules (the open top bracket's bound is written as 1e308).
  table.add("tax_rules", {{"year", ArgKind::Year, Presence::Optional}}, [](const CommandArgs& args) {
    const auto rules = rulesForYear(args.yearOr("year", kDefaultTaxYear));
    if (!rules) return fail(rules.error());
    return ok(toJson(**rules));
  });
  table.add("supported_tax_years", {}, [](const Json&) { return ok(Json(supportedTaxYears())); });
  table.add("standard_deduction_for", {{"filingStatus"}},
            [](const Json& args) { return ok(standardDeductionFor(args.at("filingStatus").get<std::string>())); });
  table.add("check_rules_update", {{"currentVersion", ArgKind::Text, Presence::Optional}}, [](const CommandArgs& args) {
    std::optional<std::string> current;
    if (args.has("currentVersion")) current = args.text("currentVersion");
    return ok(toJson(checkRulesUpdate(current)));
  });
  // The computation input assembled from the current workspace, not yet validated; writes the
  // marshaller notes without announcing a change.
  table.add("computation_input", {}, [](const Json&) { return ok(loadComputationInput(currentWorkspace())); });
  // The federal return of the current workspace with its resident state's return, as
  // `ombrel compute --json` prints it, and the filing status it was computed for. Like the input above it writes the marshaller
  // notes without announcing a change, so screens may recompute on every "data:saved".
  table.add("compute_return", {}, [](const Json&) {
    const auto computed = computeWorkspaceReturn(currentWorkspace());
    if (!computed) return fail(computed.error());
    Json answer = toJson(*computed);
    answer["filingStatus"] = filingStatusName(computed->input.filingStatus);
    Json lines = Json::array();
    for (const PresentedLine& line : presentForm1040Lines(computed->federal.lineItems)) lines.push_back(toJson(line));
    answer["form1040Lines"] = std::move(lines);
    return ok(std::move(answer));
  });
  // The data-entry document types: the one list the screens draw their form cards from.
  table.add("document_types", {}, [](const Json&) {
    Json out = Json::array();
    for (const DocumentType& type : documentTypes()) out.push_back(toJson(type));
    return ok(std::move(out));
  });
  // One type by its id (null when unknown); "k-1" gives the K-1 field list.
  table.add("document_type", {{"id"}}, [](const Json& args) {
    const std::string id = args.at("id").get<std::string>();
    const DocumentType* type = id == "k-1" ? &k1DocumentType() : documentTypeById(id);
    return ok(type ? toJson(*type) : Json());
  });
  // The form an income document is entered with (null: shown by its path alone).
  table.add("document_type_for_income_document", {{"name"}, {"documentType", ArgKind::OptionalString}}, [](const Json& args) {
    std::string declared;
    if (const auto it = args.find("documentType"); it != args.end() && it->is_string()) declared = it->get<std::string>();
    const DocumentType* type = documentTypeForIncomeDocument(args.at("name").get<std::string>(), declared);
    return ok(type ? toJson(*type) : Json());
  });
  // {schemaId, schema, dataKey, documentDir, instanceLabel} of a checklist item's text, or null.
  table.add("document_type_for_checklist_item", {{"text"}}, [](const Json& args) {
    const auto match = documentTypeForChecklistItem(args.at("text").get<std::string>());
    return ok(match ? toJson(*match) : Json());
  });
}

}  // namespace ombrel
