#pragma once
// Real documents made on the spot: PDFs written with qpdf (page text in Helvetica, fill-in
// fields, user-password encryption, a scanned page that is only an image), page images drawn
// by poppler and saved as PNG or JPEG by leptonica, and XLSX workbooks zipped with minizip.

#include <string>
#include <utility>
#include <vector>

namespace ombrel::testing {

// The lines of a one-page statement laid out like a W-2 (wages 52,000.00, withheld 4,100.00).
std::vector<std::string> w2StatementLines();

// One page per entry, each line drawn in 12 pt Helvetica from the top left.
std::string textPdf(const std::vector<std::vector<std::string>>& pages);

struct FormField {
  std::string name;
  std::string kind;   // "text", "checkbox"
  std::string value;  // the text, or "on" / "off"
};
std::string fillablePdf(const std::vector<FormField>& fields);

// The same document encrypted (AES-256) with this user password.
std::string encryptedPdf(const std::string& pdf, const std::string& userPassword);

// The first page of `pdf` drawn in grey at `dpi`, wrapped as the only content of a new PDF page:
// what a scanner produces.
std::string scannedPdf(const std::string& pdf, int dpi);

// The first page of `pdf` drawn in grey at `dpi` and encoded as "png" or "jpeg".
std::string pageImage(const std::string& pdf, int dpi, const std::string& format);

// An XLSX workbook: sheets (name, rows of cells). A cell is written as a number when it parses
// as one, "TRUE"/"FALSE" as a truth value, "=..." as a formula with the cached value after "|"
// ("=A1*2|84"), anything else as a shared string. No sheets gives a workbook without any.
using SheetRows = std::vector<std::vector<std::string>>;
std::string xlsxWorkbook(const std::vector<std::pair<std::string, SheetRows>>& sheets);

// An XLS (BIFF8) workbook with one sheet, in its compound-file container. Cells as for XLSX;
// a cell "date:45658" is a number formatted as a date.
std::string xlsWorkbook(const std::string& sheetName, const SheetRows& rows);

void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace ombrel::testing
