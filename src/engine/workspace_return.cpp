#include "engine/workspace_return.h"

#include "engine/coercion.h"
#include "engine/computation_input_loader.h"
#include "engine/federal_return.h"
#include "engine/tax_rules.h"

namespace ombrel {

Json unreadableJson(const std::vector<MarshallerNote>& notes) {
  Json out = Json::array();
  for (const auto& note : notes) {
    Json entry = Json::object();
    entry["kind"] = note.kind;
    if (note.details)
      for (const char* key : {"file", "field", "reason"})
        if (const auto it = note.details->find(key); it != note.details->end()) entry[key] = *it;
    entry["message"] = note.message;
    out.push_back(std::move(entry));
  }
  return out;
}

Result<WorkspaceReturn> computeAssembledReturn(AssembledInput assembled) {
  std::vector<MarshallerNote> unreadable;
  for (auto& note : assembled.notes)
    if (isUnreadableNote(note)) unreadable.push_back(std::move(note));
  auto validated = parseComputationInput(assembled.input);
  if (!validated) {
    std::string message = validated.error();
    for (const auto& note : unreadable) message += "\n" + note.message;
    return Result<WorkspaceReturn>::failure(message);
  }
  const auto rules = rulesForYear(validated->taxYear);
  if (!rules) return Result<WorkspaceReturn>::failure(rules.error());

  WorkspaceReturn out;
  out.input = std::move(validated).value();
  out.federal = computeValidatedFederalReturn(out.input, **rules);
  const bool taxpayerIsObject = assembled.taxpayer && assembled.taxpayer->is_object();
  out.residentState = residentStateOf(taxpayerIsObject ? *assembled.taxpayer : Json::object());
  Json& payments = assembled.payments;
  if (const double entered = assembled.stateEstimatedPaymentsEntered; entered > 0) {
    payments["estimatedStateTaxPaid"] = coerce::number(coerce::field(payments, "estimatedStateTaxPaid")) + entered;
  }
  out.stateReturn = computeStateReturn(out.residentState, out.input, out.federal, payments);
  out.taxpayer = std::move(assembled.taxpayer);
  out.unreadable = std::move(unreadable);
  return Result<WorkspaceReturn>::success(std::move(out));
}

Result<WorkspaceReturn> computeWorkspaceReturn(const DocumentReader& store) {
  return computeAssembledReturn(loadComputationInputWithNotes(store));
}

std::string workspaceReturnText(const WorkspaceReturn& workspaceReturn) {
  std::string out;
  out.reserve(std::size_t{64} << 10);  // a household's return is some tens of kilobytes
  out = "{\n  \"federal\": ";
  appendDocumentText(out, workspaceReturn.federal, 2);
  // The small rest as the tree would print it, its opening brace left off.
  Json rest = Json::object();
  rest["residentState"] = workspaceReturn.residentState;
  rest["stateReturn"] = toJson(workspaceReturn.stateReturn);
  if (!workspaceReturn.unreadable.empty()) rest["unreadable"] = unreadableJson(workspaceReturn.unreadable);
  out += ",\n";
  out += toDocumentText(rest).substr(2);
  return out;
}

Json toJson(const WorkspaceReturn& workspaceReturn) {
  Json out = Json::object();
  out["federal"] = toJson(workspaceReturn.federal);
  out["residentState"] = workspaceReturn.residentState;
  out["stateReturn"] = toJson(workspaceReturn.stateReturn);
  if (!workspaceReturn.unreadable.empty()) out["unreadable"] = unreadableJson(workspaceReturn.unreadable);
  return out;
}

}  // namespace ombrel
