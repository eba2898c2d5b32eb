#pragma once
// The extraction pipeline with the application's own text model (the selected AI provider, with
// the user's consent and masking), shared by the front end's commands and `ombrel extract`.

#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "intake/document_parser.h"

namespace ombrel {

// The text model the pipeline uses: one completion through the application's AI service.
TextModel applicationTextModel();

Result<ExtractionResult> extractDocument(const std::string& path, const std::optional<std::string>& password,
                                         const std::function<void(const ExtractionProgress&)>& onProgress = {});

}  // namespace ombrel
