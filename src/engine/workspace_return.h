#pragma once
// The whole return of a tax workspace, as the live summary, the command line and the export
// need it: the computation input read afresh from the documents, the federal return computed
// with the rules of the input's own tax year, and the resident state's return.

#include <optional>
#include <string>

#include "core/document_reader.h"
#include "core/json.h"
#include "core/result.h"
#include "engine/computation_input.h"
#include "engine/computation_input_loader.h"
#include "engine/computation_result.h"
#include "engine/state_return.h"

namespace ombrel {

struct WorkspaceReturn {
  TaxComputationInput input;
  TaxComputationResult federal;
  std::string residentState;  // "" when the taxpayer document records none
  StateReturnResult stateReturn;
  // The taxpayer document as the input was assembled from it (nothing when it is missing or
  // could not be read), for the export's name, address and answers.
  std::optional<Json> taxpayer;
  // Documents and values that are there but could not be read: left out of the computation,
  // and shown to the user wherever the return is.
  std::vector<MarshallerNote> unreadable;
};

// Reads the workspace (loadComputationInput, which also replaces "review/marshaller-notes"),
// validates the input, and computes. Fails with the validator's message for an invalid input
// and with the rules message ("no rules file for tax year 2023 (supported: 2024, 2025, 2026)")
// for a year without rules; nothing is computed then. The validator's message is followed by
// one line per unreadable document, since such a document is often the cause.
Result<WorkspaceReturn> computeWorkspaceReturn(const DocumentReader& documents);

// The same from an input already assembled (assembleComputationInput): validates and computes,
// reading nothing more.
Result<WorkspaceReturn> computeAssembledReturn(AssembledInput assembled);

// {"federal": <result>, "residentState": <code>, "stateReturn": <state result>}, and
// "unreadable": [{"kind", "file", "field"?, "reason", "message"}] when a document or value could
// not be read.
Json toJson(const WorkspaceReturn& workspaceReturn);
// toDocumentText(toJson(workspaceReturn)), written straight from the records without building
// the JSON tree: what `ombrel compute --json` prints.
std::string workspaceReturnText(const WorkspaceReturn& workspaceReturn);
// The "unreadable" list of that record.
Json unreadableJson(const std::vector<MarshallerNote>& notes);

}  // namespace ombrel
