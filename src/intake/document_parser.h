#pragma once
// The extraction pipeline: one file in, one ExtractionResult out, chosen by the file name's
// extension (lower-cased):
//   csv            CSV import (method "csv")
//   xlsx, xls      workbook import (method "spreadsheet")
//   md, txt        the text, read by the model
//   pdf            form fields, else page text read by the model, else recognition of the pages
//   jpg, jpeg, png, tiff, bmp   recognition, then the model
//   anything else  type "unknown", confidence 0
// Every PDF problem ends in a confidence-0 result with a marker in rawText, never in a failure.
// The spreadsheet and image routes fail with their message (an oversized sheet, a file that is
// not an image). Nothing is written anywhere.

#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "intake/extraction_result.h"
#include "intake/text_with_ai.h"

namespace ombrel {

inline constexpr std::size_t kMaxPdfBytes = 50 * 1024 * 1024;
inline constexpr std::size_t kMaxPdfTextCharacters = 15'000;
inline constexpr std::size_t kRawTextExcerptCharacters = 2'000;

struct ExtractionProgress {
  std::string stage;  // "form-fields", "page-text", "recognition", "model", "spreadsheet"
  int page = 0;       // recognition only: the page being read, from 1
  int pages = 0;
  std::string message;  // "Reading page 2 of 5"
};

struct ExtractionOptions {
  TextModel model;  // the text model; without one, model steps fail as "No AI provider available"
  std::function<void(const ExtractionProgress&)> onProgress;
  // Whether built-in recognition can run; by default, whether the engine and its data load.
  std::function<bool()> recognitionAvailable;
};

Result<ExtractionResult> parseDocument(const std::string& path, const std::optional<std::string>& password,
                                       const ExtractionOptions& options);

// The PDF route on bytes already read (the 50 MiB check included).
ExtractionResult extractPdf(const std::string& bytes, const std::optional<std::string>& password,
                            const ExtractionOptions& options);

// The extension as routed: the text after the file name's last ".", lower-cased; "" without one.
std::string documentExtension(const std::string& path);

}  // namespace ombrel
