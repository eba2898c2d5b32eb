#include "intake/document_parser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "core/app_log.h"
#include "core/atomic_file.h"
#include "core/text.h"
#include "intake/pdf_form_fields.h"
#include "intake/pdf_page_text.h"
#include "intake/spreadsheet_import.h"
#include "intake/text_recognition.h"

namespace ombrel {
namespace {

constexpr const char* kLogScope = "parser";
constexpr std::size_t kMinimumFormFields = 4;    // three fields are too few to call it a form
constexpr std::size_t kScanTextCharacters = 50;  // page text this short (trimmed) means a scan

void report(const ExtractionOptions& options, std::string stage, std::string message, int page = 0, int pages = 0) {
  if (options.onProgress) options.onProgress(ExtractionProgress{std::move(stage), page, pages, std::move(message)});
}

std::string pageMessage(int page, int pages) {
  return "Reading page " + std::to_string(page) + " of " + std::to_string(pages);
}

RecognitionProgress pageProgress(const ExtractionOptions& options) {
  return [&options](int page, int pages) { report(options, "recognition", pageMessage(page, pages), page, pages); };
}

std::size_t characterCount(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool recognitionAvailable(const ExtractionOptions& options) {
  if (options.recognitionAvailable) return options.recognitionAvailable();
  return recognitionEngineStatus().ready;
}

// A scanned PDF of a few hundred pages stays far below this.
constexpr std::size_t kMaxDocumentFileBytes = 512u << 20;

// Only a regular file is read: a FIFO or a link to a device would hang the import or never end.
Result<std::string> readDocumentBytes(const std::string& path) {
  auto bytes = readRegularFile(path, kMaxDocumentFileBytes);
  if (!bytes) return Result<std::string>::failure("Cannot open " + path + ": " + bytes.error());
  return bytes;
}

ExtractionResult askModel(const std::string& text, const ExtractionOptions& options) {
  report(options, "model", "Reading the values with the AI model");
  return parseTextWithAI(text, options.model);
}

// The model's reading of recognised text, or the recognition failure marker.
ExtractionResult fromRecognisedText(const std::string& text, const ExtractionOptions& options) {
  if (trim(text).empty()) return failedExtraction(extraction::kMethodOcr, std::string(extraction::kOcrFailed));
  ExtractionResult result = askModel(text, options);
  result.method = extraction::kMethodOcr;
  result.rawText = firstCharacters(text, kRawTextExcerptCharacters);
  return result;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool mentionsEncryption(const std::string& error) {
  const std::string lower = lowerCase(error);
  return lower.find("decrypt") != std::string::npos || lower.find("password") != std::string::npos ||
         lower.find("encrypt") != std::string::npos;
}

Result<ExtractionResult> extractImage(const std::string& path, const ExtractionOptions& options) {
  const auto bytes = readDocumentBytes(path);
  if (!bytes) return Result<ExtractionResult>::failure(bytes.error());
  if (!recognitionAvailable(options)) {
    return Result<ExtractionResult>::success(failedExtraction(extraction::kMethodOcr, std::string(extraction::kOcrUnavailable)));
  }
  report(options, "recognition", pageMessage(1, 1), 1, 1);
  const auto text = recognizeImage(*bytes);
  if (!text) return Result<ExtractionResult>::failure(text.error());
  return Result<ExtractionResult>::success(fromRecognisedText(*text, options));
}

Result<ExtractionResult> extractSpreadsheet(const std::string& path, const std::string& extension,
                                            const ExtractionOptions& options) {
  report(options, "spreadsheet", "Reading the spreadsheet");
  ExtractionResult result;
  result.documentType = "spreadsheet";
  result.confidence = extraction::kSpreadsheetConfidence;
  if (extension == "csv") {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Result<ExtractionResult>::failure("Cannot read " + path + ": " + ec.message());
    if (size > MAX_SPREADSHEET_BYTES) return Result<ExtractionResult>::failure(spreadsheetTooLargeMessage());
    const auto bytes = readDocumentBytes(path);
    if (!bytes) return Result<ExtractionResult>::failure(bytes.error());
    const auto table = parseCSVString(toValidUtf8(*bytes));
    if (!table) return Result<ExtractionResult>::failure(table.error());
    result.method = extraction::kMethodCsv;
    result.extractedData = toJson(*table, false);
  } else {
    const auto table = parseSpreadsheet(path);
    if (!table) return Result<ExtractionResult>::failure(table.error());
    result.method = extraction::kMethodSpreadsheet;
    result.extractedData = toJson(*table, true);
  }
  return Result<ExtractionResult>::success(std::move(result));
}

}  // namespace

std::string documentExtension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  return lowerCase(name.substr(dot + 1));
}

ExtractionResult extractPdf(const std::string& bytes, const std::optional<std::string>& password,
                            const ExtractionOptions& options) {
  if (bytes.size() > kMaxPdfBytes) {
    appLog::warn(kLogScope, "pdf.tooLarge", Json{{"size", bytes.size()}});
    return failedExtraction(extraction::kMethodText, std::string(extraction::kFileTooLarge));
  }

  // Tier 1: fill-in form fields. The password is not needed to list them.
  appLog::info(kLogScope, "pdf.tier1.start");
  report(options, "form-fields", "Reading form fields");
  if (const auto fields = readPdfFormFields(bytes); !fields) {
    appLog::warn(kLogScope, "AcroForm extraction failed, trying text extraction", Json{{"error", fields.error()}});
  } else if (fields->size() >= kMinimumFormFields) {
    appLog::info(kLogScope, "pdf.tier1.ok", Json{{"fields", fields->size()}});
    ExtractionResult result;
    result.documentType = classifyFormFieldNames(*fields);
    result.extractedData = *fields;
    result.confidence = extraction::kFormFieldConfidence;
    result.method = extraction::kMethodAcroform;
    return result;
  }

  // Tier 2: page text.
  appLog::info(kLogScope, "pdf.tier2.start");
  report(options, "page-text", "Reading the page text");
  if (const auto pageText = readPdfPageText(bytes, password); !pageText) {
    appLog::warn(kLogScope, "pdf.tier2.failed", Json{{"error", pageText.error()}});
    if (mentionsEncryption(pageText.error())) {
      return failedExtraction(
          extraction::kMethodText,
          std::string(lowerCase(pageText.error()).find("password_incorrect") != std::string::npos ? extraction::kPasswordIncorrect
                                                                                                  : extraction::kPasswordNeeded));
    }
  } else {
    const std::string text = firstCharacters(*pageText, kMaxPdfTextCharacters);
    if (characterCount(trim(text)) > kScanTextCharacters) {
      appLog::info(kLogScope, "pdf.tier2.ok", Json{{"length", text.size()}});
      ExtractionResult result = askModel(text, options);
      result.method = extraction::kMethodText;
      result.rawText = firstCharacters(text, kRawTextExcerptCharacters);
      return result;
    }
  }

  // Tier 3: recognition of the page images.
  appLog::info(kLogScope, "pdf.tier3.start");
  if (!recognitionAvailable(options)) {
    return failedExtraction(extraction::kMethodOcr, std::string(extraction::kOcrUnavailable));
  }
  const auto recognised = recognizePdfPages(bytes, password, pageProgress(options));
  if (!recognised) {
    appLog::warn(kLogScope, "pdf.tier3.failed", Json{{"error", recognised.error()}});
    return failedExtraction(extraction::kMethodOcr, std::string(extraction::kOcrFailed));
  }
  return fromRecognisedText(*recognised, options);
}

Result<ExtractionResult> parseDocument(const std::string& path, const std::optional<std::string>& password,
                                       const ExtractionOptions& options) {
  const std::string extension = documentExtension(path);
  if (extension == "csv" || extension == "xlsx" || extension == "xls") return extractSpreadsheet(path, extension, options);
  if (extension == "md" || extension == "txt") {
    const auto text = readDocumentBytes(path);
    if (!text) return Result<ExtractionResult>::failure(text.error());
    return Result<ExtractionResult>::success(askModel(toValidUtf8(*text), options));
  }
  if (extension == "pdf") {
    appLog::info(kLogScope, "pdf.start",
                 Json{{"path", toValidUtf8(path)}, {"hasPassword", password.has_value() && !password->empty()}});
    // The size is known before reading: a 60 MB file is refused without being read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Result<ExtractionResult>::failure("Cannot read " + path + ": " + ec.message());
    if (size > kMaxPdfBytes) {
      appLog::warn(kLogScope, "pdf.tooLarge", Json{{"size", size}});
      return Result<ExtractionResult>::success(failedExtraction(extraction::kMethodText, std::string(extraction::kFileTooLarge)));
    }
    const auto bytes = readDocumentBytes(path);
    if (!bytes) return Result<ExtractionResult>::failure(bytes.error());
    return Result<ExtractionResult>::success(extractPdf(*bytes, password, options));
  }
  static const std::set<std::string> images = {"jpg", "jpeg", "png", "tiff", "bmp"};
  if (images.count(extension)) return extractImage(path, options);
  return Result<ExtractionResult>::success(failedExtraction(extraction::kMethodText));
}

}  // namespace ombrel
