#pragma once
// The tax workspace's documents as the engine sees them: read by name, listed by folder, and one
// document of the engine's own kept quietly. The workspace store (frame/workspace_store.h)
// implements it over the folder the user chose; the engine never knows where or how documents
// are kept.
//
// A document is named as the workspace names it: a relative, slash-separated path without
// extension ("taxpayer", "income/w2s").

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

// One document read, saying why a document that is there could not be used.
struct DocumentReading {
  std::optional<Json> value;  // nothing when missing or unreadable
  std::string problem;        // why an existing document is unreadable: "line 12: unexpected end of input"
};

class DocumentReader {
 public:
  virtual ~DocumentReader() = default;

  // The document `name`. Fails only for a name that breaks the name rule; a missing document
  // has neither value nor problem.
  virtual Result<DocumentReading> readDocumentReporting(const std::string& name) const = 0;

  // The names of the folder's documents, in the order the store keeps them. Empty when the
  // folder is missing or unreadable; fails only for a name that breaks the name rule.
  virtual Result<std::vector<std::string>> listDocuments(const std::string& folder) const = 0;

  // Replaces a document the engine keeps for itself (the notes raised while assembling the
  // input) without announcing a change, so nothing that recomputes on every saved change is set
  // off by the computation's own write.
  virtual Status keepDocument(const std::string& name, const Json& value) const = 0;
};

}  // namespace ombrel
