#include "engine/workspace_return.h"

#include "engine/coercion.h"
#include "engine/computation_input_loader.h"
#include "engine/federal_return.h"
#include "engine/tax_rules.h"
#include "frame/workspace_store.h"

namespace ombrel {

namespace {

Json readObject(const WorkspaceStore& store, const std::string& name) {
  const auto document = store.readDocument(name);
  if (!document || !document.value() || !document.value()->is_object()) return Json::object();
  return *document.value();
}

}  // namespace

Result<WorkspaceReturn> computeWorkspaceReturn(const WorkspaceStore& store) {
  auto validated = parseComputationInput(loadComputationInput(store));
  if (!validated) return Result<WorkspaceReturn>::failure(validated.error());
  const auto rules = rulesForYear(validated->taxYear);
  if (!rules) return Result<WorkspaceReturn>::failure(rules.error());

  WorkspaceReturn out;
  out.input = std::move(validated).value();
  out.federal = computeValidatedFederalReturn(out.input, **rules);
  out.residentState = residentStateOf(readObject(store, "taxpayer"));
  Json payments = readObject(store, "payments");
  if (const double entered = enteredStateEstimatedPayments(store); entered > 0) {
    payments["estimatedStateTaxPaid"] = coerce::number(coerce::field(payments, "estimatedStateTaxPaid")) + entered;
  }
  out.stateReturn = computeStateReturn(out.residentState, out.input, out.federal, payments);
  return Result<WorkspaceReturn>::success(std::move(out));
}

Json toJson(const WorkspaceReturn& workspaceReturn) {
  Json out = Json::object();
  out["federal"] = toJson(workspaceReturn.federal);
  out["residentState"] = workspaceReturn.residentState;
  out["stateReturn"] = toJson(workspaceReturn.stateReturn);
  return out;
}

}  // namespace ombrel
