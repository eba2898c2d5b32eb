#pragma once
// For each tax form the model can read, the exact shape of the answer it must give (one line
// of JSON showing every field name and its kind) and a reminder of what the form's boxes mean.

#include <optional>
#include <string>

#include "core/json.h"

namespace ombrel {

struct ExtractionTemplate {
  Json schema;       // documentType first, confidence (0.9) last; texts "", amounts 0, flags false
  std::string hint;  // the box reference
};

// The template of a sniffed type ("W-2", "1099-INT", ...); none for "unknown" and other types.
std::optional<ExtractionTemplate> extractionTemplateFor(const std::string& documentType);

// The number of document types that have a template (17).
std::size_t extractionTemplateCount();

}  // namespace ombrel
