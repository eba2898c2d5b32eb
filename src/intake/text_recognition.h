#pragma once
// Built-in character recognition: tesseract with its English data, in this process. Scanned
// PDFs have their first pages drawn by poppler at 300 dpi in grey first; image files are read
// by leptonica. Recognised text is cut to 10,000 characters.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "intake/pdf_page_text.h"

namespace ombrel {

inline constexpr std::size_t kMaxRecognisedCharacters = 10'000;

// "Reading page 2 of 5" as each page starts.
using RecognitionProgress = std::function<void(int page, int pages)>;

struct RecognitionEngineStatus {
  bool ready = false;   // the engine and its English data load
  std::string version;  // "5.3.0"
  std::string error;    // why not, when not ready
};

// Checked once per run (loading the data takes a moment), then remembered.
const RecognitionEngineStatus& recognitionEngineStatus();

// The text of one image file's bytes (PNG, JPEG, TIFF, BMP, ...). Fails when the engine cannot
// start, the bytes are not an image, or the image is larger than the pixel limit.
Result<std::string> recognizeImage(std::string_view imageBytes, const RecognitionProgress& progress = {});

// The text of the first 5 pages of a PDF, pages joined with "\n".
Result<std::string> recognizePdfPages(std::string_view pdfBytes, const std::optional<std::string>& password,
                                      const RecognitionProgress& progress = {});

// The text of one grey page image.
Result<std::string> recognizeGreyImage(const GreyImage& image);

}  // namespace ombrel
