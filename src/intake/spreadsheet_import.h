#pragma once
// Reading a spreadsheet (an XLSX or XLS workbook, or CSV text) into column names and row
// objects, with hard limits on size, rows and columns, and with column names that can never
// become special object keys ("__proto__", "constructor", "prototype") in the page.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

inline constexpr std::size_t MAX_SPREADSHEET_BYTES = 10 * 1024 * 1024;
inline constexpr std::size_t MAX_SPREADSHEET_ROWS = 10'000;
inline constexpr std::size_t MAX_SPREADSHEET_COLUMNS = 200;

// "Spreadsheet exceeds maximum allowed size of 10485760 bytes"
std::string spreadsheetTooLargeMessage();

struct SpreadsheetTable {
  std::vector<std::string> headers;
  Json rows = Json::array();  // one object per data row: column name to text or number
  std::string sheetName;      // the first sheet's name; "CSV" for CSV text
  std::size_t totalRows = 0;
};

// {headers, rows, totalRows[, sheetName]}.
Json toJson(const SpreadsheetTable& table, bool withSheetName);

// Non-empty and neither the key nor the key trimmed is an unsafe key.
bool isSafeSpreadsheetKey(std::string_view key);

// Safe keys only (trimmed; the later of two keys that trim alike wins), at most 200 values;
// texts and numbers kept, booleans as 1 or 0, anything else dropped.
Json sanitizeSpreadsheetRow(const Json& row);

// CSV text as RFC 4180 reads it: a quoted field keeps its commas and line breaks, and a doubled
// quote inside it is one quote. The first record names the columns; at most 10,000 data records
// follow. A cell whose text, without "$" and ",", is a number becomes that number.
Result<SpreadsheetTable> parseCSVString(std::string_view text);

// The records of CSV text, each a list of fields (exposed for tests).
std::vector<std::vector<std::string>> splitCsvRecords(std::string_view text, std::size_t maxRecords);

// A workbook's cells as stored: empty, a number, a text or a truth value.
using SpreadsheetCell = std::variant<std::monostate, double, std::string, bool>;
struct SheetGrid {
  std::string name;
  bool present = false;                            // false when the workbook has no sheet at all
  std::vector<std::vector<SpreadsheetCell>> rows;  // from the first used row and column, capped
};

// The first sheet of XLSX bytes / of an XLS file, read up to 10,001 rows and 200 columns.
Result<SheetGrid> readXlsxFirstSheet(std::string_view bytes);
Result<SheetGrid> readXlsFirstSheet(const std::string& path);

// A grid as a table: the first row names the columns, every later row becomes an object.
SpreadsheetTable tableFromGrid(const SheetGrid& grid);

// A workbook file (".xlsx" or ".xls", by extension), refusing files over 10 MiB before parsing.
Result<SpreadsheetTable> parseSpreadsheet(const std::string& path);

}  // namespace ombrel
