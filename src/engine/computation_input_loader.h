#pragma once
// Assembles the computation input from the workspace documents: reads only the documents the
// engine uses, reconciles the spellings their writers use, fills defaults and collects notes
// for the user. Nothing is validated here; parseComputationInput does that when the
// computation starts, so a value that breaks a rule reaches the user as the validator's
// message instead of being silently changed.

#include <optional>
#include <string>
#include <vector>

#include "core/document_reader.h"
#include "core/json.h"
#include "core/result.h"
#include "engine/computation_input.h"

namespace ombrel {

// A warning raised while assembling, kept for the user, the assistant and the export.
struct MarshallerNote {
  std::string kind;
  std::string message;
  std::optional<Json> details;
};

Json toJson(const MarshallerNote& note);

inline constexpr const char* kMarshallerNotesDocument = "review/marshaller-notes";

// The kinds of the notes for a document that is there but cannot be read, and for a value that
// cannot be read as an amount. Their details are {"file", "reason"} (and "field" for a value);
// their messages read "income/w2s.json could not be read (line 12: unexpected end of input);
// its W-2s are not in this return" and "income/w2s.json: \"seventy thousand\" in wages is not
// an amount; it counts as 0 in this return".
inline constexpr const char* kUnreadableDocumentNote = "unreadable-document";
inline constexpr const char* kUnreadableValueNote = "unreadable-value";
bool isUnreadableNote(const MarshallerNote& note);

struct AssembledInput {
  Json input;  // an unvalidated TaxComputationInput, keys in the record's order
  std::vector<MarshallerNote> notes;
  // What the state return and the export use besides the input, as it was read for the input,
  // so that no document is read twice: the taxpayer document (nothing when it is missing or
  // cannot be read), the payments document (an empty object then), and the state estimated
  // payments entered one by one ("info/estimated-payments..." documents of paymentType "state").
  std::optional<Json> taxpayer;
  Json payments = Json::object();
  double stateEstimatedPaymentsEntered = 0;
};

// Reads the documents and assembles the input without writing anything. `currentYear` is the
// calendar year of today: a taxpayer document without a tax year means last year's return.
AssembledInput assembleComputationInput(const DocumentReader& documents, int currentYear);
// The same for today's calendar year.
AssembledInput assembleComputationInput(const DocumentReader& documents);

// Replaces the document "review/marshaller-notes" with {"notes": [...]} (empty when there is
// nothing to say), unless it already says exactly that. The notes are written without
// announcing "data:saved", so a live summary that recomputes on every save is not set off by its
// own computation; a failed write is logged and ignored.
void keepMarshallerNotes(const DocumentReader& documents, const std::vector<MarshallerNote>& notes);

// Assembles the input for the current calendar year and keeps its notes (keepMarshallerNotes).
Json loadComputationInput(const DocumentReader& documents);

// loadComputationInput, also returning the notes it wrote.
AssembledInput loadComputationInputWithNotes(const DocumentReader& documents);

// loadComputationInput followed by validation.
Result<TaxComputationInput> loadValidatedComputationInput(const DocumentReader& documents);

}  // namespace ombrel
