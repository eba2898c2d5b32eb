#include "intake/spreadsheet_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/text.h"

namespace ombrel {
namespace {

constexpr std::array<std::string_view, 3> kUnsafeKeys = {"__proto__", "constructor", "prototype"};
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool isUnsafe(std::string_view key) {
  return std::find(kUnsafeKeys.begin(), kUnsafeKeys.end(), key) != kUnsafeKeys.end();
}

// The number a cell's text stands for, read as a spreadsheet user means it: "$" and thousands
// commas are decoration. Only a complete, finite decimal number counts.
std::optional<double> cellNumber(std::string_view cellText) {
  std::string digits;
  for (char c : cellText) {
    if (c != '$' && c != ',') digits += c;
  }
  const std::string trimmed = trim(digits);
  std::string_view rest = trimmed;
  if (rest.empty()) return std::nullopt;
  bool negative = false;
  if (rest.front() == '+' || rest.front() == '-') {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest.front())) || rest.front() == '.')) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != rest.data() + rest.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

Json cellJson(const SpreadsheetCell& cell) {
  if (const auto* number = std::get_if<double>(&cell)) return *number;
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  if (const auto* truth = std::get_if<bool>(&cell)) return *truth;
  return "";
}

std::string headerText(const SpreadsheetCell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  if (const auto* number = std::get_if<double>(&cell)) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *number);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
  }
  if (const auto* truth = std::get_if<bool>(&cell)) return *truth ? "TRUE" : "FALSE";
  return "";
}

std::string extensionOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension;
}

}  // namespace

std::string spreadsheetTooLargeMessage() {
  return "Spreadsheet exceeds maximum allowed size of " + std::to_string(MAX_SPREADSHEET_BYTES) + " bytes";
}

Json toJson(const SpreadsheetTable& table, bool withSheetName) {
  Json out = Json::object();
  out["headers"] = table.headers;
  out["rows"] = table.rows;
  out["totalRows"] = table.totalRows;
  if (withSheetName) out["sheetName"] = table.sheetName;
  return out;
}

bool isSafeSpreadsheetKey(std::string_view key) {
  return !key.empty() && !isUnsafe(key) && !isUnsafe(trim(key));
}

Json sanitizeSpreadsheetRow(const Json& row) {
  Json clean = Json::object();
  if (!row.is_object()) return clean;
  std::size_t kept = 0;
  for (const auto& [key, value] : row.items()) {
    if (kept >= MAX_SPREADSHEET_COLUMNS) break;
    const std::string name = trim(key);
    if (!isSafeSpreadsheetKey(key) || !isSafeSpreadsheetKey(name)) continue;
    if (value.is_string() || value.is_number()) {
      clean[name] = value;
    } else if (value.is_boolean()) {
      clean[name] = value.get<bool>() ? 1 : 0;
    } else {
      continue;
    }
    ++kept;
  }
  return clean;
}

std::vector<std::vector<std::string>> splitCsvRecords(std::string_view text, std::size_t maxRecords) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool inQuotes = false;
  bool fieldWasQuoted = false;
  const auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
    fieldWasQuoted = false;
  };
  const auto endRecord = [&] {
    endField();
    records.push_back(std::move(record));
    record.clear();
  };
  for (std::size_t i = 0; i < text.size() && records.size() < maxRecords; ++i) {
    const char c = text[i];
    if (inQuotes) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';  // a doubled quote inside a quoted field is one quote
        ++i;
      } else {
        inQuotes = false;
      }
      continue;
    }
    if (c == '"' && !fieldWasQuoted && trim(field).empty()) {
      // Opening quote (spaces before it are tolerated; they are trimmed away anyway).
      field.clear();
      inQuotes = true;
      fieldWasQuoted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\n') {
      if (!field.empty() && field.back() == '\r') field.pop_back();
      endRecord();
    } else {
      field += c;
    }
  }
  if (records.size() < maxRecords && (!field.empty() || !record.empty() || fieldWasQuoted)) endRecord();
  return records;
}

Result<SpreadsheetTable> parseCSVString(std::string_view text) {
  if (text.size() > MAX_SPREADSHEET_BYTES) return Result<SpreadsheetTable>::failure(spreadsheetTooLargeMessage());
  if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) text.remove_prefix(kUtf8ByteOrderMark.size());
  const std::string body = trim(text);
  SpreadsheetTable table;
  table.sheetName = "CSV";
  if (body.empty()) return Result<SpreadsheetTable>::success(std::move(table));

  const auto records = splitCsvRecords(body, MAX_SPREADSHEET_ROWS + 1);
  // Header positions whose names are safe: (position, name).
  std::vector<std::pair<std::size_t, std::string>> columns;
  const std::vector<std::string>& header = records.front();
  for (std::size_t i = 0; i < header.size() && i < MAX_SPREADSHEET_COLUMNS; ++i) {
    const std::string name = trim(header[i]);
    if (!isSafeSpreadsheetKey(name)) continue;
    columns.emplace_back(i, name);
    table.headers.push_back(name);
  }
  for (std::size_t r = 1; r < records.size(); ++r) {
    Json row = Json::object();
    for (const auto& [position, name] : columns) {
      const std::string cell = position < records[r].size() ? trim(records[r][position]) : std::string();
      const auto number = cell.empty() ? std::nullopt : cellNumber(cell);
      row[name] = number ? Json(*number) : Json(cell);
    }
    table.rows.push_back(std::move(row));
  }
  table.totalRows = table.rows.size();
  return Result<SpreadsheetTable>::success(std::move(table));
}

SpreadsheetTable tableFromGrid(const SheetGrid& grid) {
  SpreadsheetTable table;
  table.sheetName = grid.name;
  if (grid.rows.empty()) return table;

  // Column names from the first row; an unnamed column gets "__EMPTY" and a repeated name a
  // numbered suffix, so no column silently replaces another.
  std::vector<std::string> names;
  std::map<std::string, int> seen;
  for (const SpreadsheetCell& cell : grid.rows.front()) {
    std::string name = headerText(cell);
    if (name.empty()) name = "__EMPTY";
    if (const int count = seen[name]++; count > 0) name += "_" + std::to_string(count);
    names.push_back(std::move(name));
  }
  for (std::size_t r = 1; r < grid.rows.size() && table.rows.size() < MAX_SPREADSHEET_ROWS; ++r) {
    const auto& cells = grid.rows[r];
    if (std::all_of(cells.begin(), cells.end(),
                    [](const SpreadsheetCell& c) { return std::holds_alternative<std::monostate>(c); })) {
      continue;  // a blank line between blocks is not a record
    }
    Json row = Json::object();
    for (std::size_t c = 0; c < names.size(); ++c) row[names[c]] = c < cells.size() ? cellJson(cells[c]) : Json("");
    table.rows.push_back(sanitizeSpreadsheetRow(row));
  }
  if (!table.rows.empty()) {
    for (const auto& [key, value] : table.rows.front().items()) {
      if (table.headers.size() >= MAX_SPREADSHEET_COLUMNS) break;
      if (isSafeSpreadsheetKey(key)) table.headers.push_back(key);
    }
  }
  table.totalRows = table.rows.size();
  return table;
}

Result<SpreadsheetTable> parseSpreadsheet(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Result<SpreadsheetTable>::failure("Cannot read " + path + ": " + ec.message());
  if (size > MAX_SPREADSHEET_BYTES) return Result<SpreadsheetTable>::failure(spreadsheetTooLargeMessage());

  Result<SheetGrid> grid = Result<SheetGrid>::failure("");
  if (extensionOf(path) == "xls") {
    grid = readXlsFirstSheet(path);
  } else {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return Result<SpreadsheetTable>::failure("Cannot read " + path);
    if (bytes.size() > MAX_SPREADSHEET_BYTES) return Result<SpreadsheetTable>::failure(spreadsheetTooLargeMessage());
    grid = readXlsxFirstSheet(bytes);
  }
  if (!grid) return Result<SpreadsheetTable>::failure(grid.error());
  return Result<SpreadsheetTable>::success(tableFromGrid(*grid));
}

}  // namespace ombrel
