#pragma once
// The checks run on a computed return before it is exported: what the IRS would reject
// (errors) and what deserves a second look (warnings). Errors do not stop the export; they are
// counted, stored with the return and listed in its summary as "must fix before filing".

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/computation_input_loader.h"
#include "engine/line_item.h"

namespace ombrel {

struct ValidationIssue {
  std::string code;      // "SSN-001", "DEP-SSN-1", ...
  std::string severity;  // "error" or "warning"
  std::optional<std::string> field;
  std::string message;
  std::optional<std::string> suggestion;
};

struct ValidationResult {
  bool isValid = true;  // no error
  std::vector<ValidationIssue> errors;
  std::vector<ValidationIssue> warnings;
};

ValidationResult validateReturn(const TaxComputationInput& input, const LineItems& federalLines);

// Form 1040 asks every filer about digital assets; the return does not guess. Without an
// answer (`digitalAssets` in the taxpayer document) the warning "DIGITAL-001" is added.
void checkDigitalAssetAnswer(ValidationResult& result, std::optional<bool> answer);

// One error per document or value that could not be read ("READ-1", "READ-2", ...; the field is
// the file): the return was computed without it, so it must not be filed as it stands.
void addUnreadableDocuments(ValidationResult& result, const std::vector<MarshallerNote>& unreadable);

Json toJson(const ValidationIssue& issue);
Json toJson(const ValidationResult& result);

}  // namespace ombrel
