// `ombrel extract FILE [--password P] [--json]`: reads one document as the application does
// (form fields, page text, built-in recognition, spreadsheets; the model through the configured
// AI provider) and prints the result. With --json the ExtractionResult itself; without, the
// type, method, confidence and values. "--password -" reads the password from standard input,
// so it does not show in the process list. A file that cannot be read at all (a spreadsheet too
// large, an image that is not one) ends with status 1 and the message on standard error.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>

#include "cli/subcommand.h"
#include "host/commands/document_extraction.h"

namespace {

std::string valueText(const ombrel::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return ombrel::toCompactText(value);
}

void printResult(std::ostream& out, const ombrel::ExtractionResult& result) {
  out << "Document type: " << result.documentType << "\n"
      << "Method:        " << result.method << "\n"
      << "Confidence:    " << ombrel::toCompactText(result.confidence) << "\n";
  if (!result.extractedData.empty()) {
    out << "\nValues:\n";
    for (const auto& [key, value] : result.extractedData.items()) out << "  " << key << ": " << valueText(value) << "\n";
  }
  if (result.rawText) out << "\nText:\n" << *result.rawText << "\n";
}

int runExtract(const ombrel::cli::Arguments& args, std::ostream& out, std::ostream& err) {
  if (const auto unknown = args.unknown({"--json"})) {
    err << "ombrel extract: unknown option " << *unknown << "\n";
    return 2;
  }
  if (args.positional().size() != 1) {
    err << "Usage: ombrel extract FILE [--password P] [--json]\n";
    return 2;
  }
  const std::string path = args.positional().front();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    err << "ombrel extract: file not found: " << path << "\n";
    return 1;
  }
  std::optional<std::string> password = args.option("--password");
  if (password && *password == "-") {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password = line;
  }
  const bool showProgress = isatty(STDERR_FILENO) == 1;
  const auto result = ombrel::extractDocument(path, password, [&](const ombrel::ExtractionProgress& progress) {
    if (showProgress) err << progress.message << "\n";
  });
  if (!result) {
    err << result.error() << "\n";
    return 1;
  }
  if (args.flag("--json")) {
    out << ombrel::toDocumentText(ombrel::toJson(*result)) << "\n";
  } else {
    printResult(out, *result);
  }
  return 0;
}

}  // namespace

OMBREL_SUBCOMMAND(ombrel::cli::Subcommand{
    "extract",
    "extract FILE [--password P] [--json]  read a tax document (PDF, image, text, spreadsheet)",
    {"--password"},
    runExtract});
