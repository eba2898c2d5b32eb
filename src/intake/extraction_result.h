#pragma once
// What reading one document gives: a document type, a flat object of the values found, a
// confidence, the method that produced it and, on failure, an excerpt of the text or one of the
// error markers below, which callers test by their exact text.

#include <optional>
#include <string>

#include "core/json.h"

namespace ombrel {

namespace extraction {
inline constexpr const char* kFileTooLarge = "ERROR: file exceeds 50MB limit";
inline constexpr const char* kPasswordNeeded = "ERROR: encrypted PDF needs password";
inline constexpr const char* kPasswordIncorrect = "ERROR: encrypted PDF password incorrect";
inline constexpr const char* kOcrUnavailable = "OCR_UNAVAILABLE: install Python+Tesseract via Settings";
inline constexpr const char* kOcrFailed = "OCR extraction failed. Please enter data manually.";

inline constexpr const char* kMethodAcroform = "acroform";
inline constexpr const char* kMethodText = "text-extraction";
inline constexpr const char* kMethodOcr = "ocr";
inline constexpr const char* kMethodCsv = "csv";
inline constexpr const char* kMethodSpreadsheet = "spreadsheet";

inline constexpr double kFormFieldConfidence = 0.95;
inline constexpr double kSpreadsheetConfidence = 0.9;
inline constexpr double kDefaultModelConfidence = 0.7;
}  // namespace extraction

struct ExtractionResult {
  std::string documentType = "unknown";
  Json extractedData = Json::object();
  double confidence = 0;
  std::string method = extraction::kMethodText;
  std::optional<std::string> rawText;
};

// {documentType, extractedData, confidence, method[, rawText]}; rawText only when present.
Json toJson(const ExtractionResult& result);

// The failure shape: type "unknown", no data, confidence 0.
ExtractionResult failedExtraction(std::string method, std::optional<std::string> rawText = std::nullopt);

// The first `count` characters of UTF-8 `text`, never cutting a character in two.
std::string firstCharacters(const std::string& text, std::size_t count);

}  // namespace ombrel
