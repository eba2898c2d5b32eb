// XLS (BIFF, Excel 97-2003) through FreeXL. FreeXL gives dates as text; a workbook's dates are
// day numbers, so they are turned back into the serial numbers Excel stores.

#include <freexl.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "intake/spreadsheet_import.h"

namespace ombrel {
namespace {

// Excel's day 0 is 1899-12-30 for every date after February 1900 (its 1900 leap-day quirk).
constexpr std::chrono::sys_days kExcelEpoch = std::chrono::sys_days(std::chrono::year(1899) / 12 / 30);

int digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  if (at + count > text.size()) return -1;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + count, value);
  return ec == std::errc() && end == text.data() + at + count ? value : -1;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" as an Excel serial number.
std::optional<double> serialFrom(std::string_view text, unsigned char type) {
  double serial = 0;
  std::size_t timeAt = 0;
  if (type != FREEXL_CELL_TIME) {
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    serial = static_cast<double>((std::chrono::sys_days(date) - kExcelEpoch).count());
    timeAt = 11;
  }
  if (type != FREEXL_CELL_DATE) {
    const int hours = digits(text, timeAt, 2), minutes = digits(text, timeAt + 3, 2), seconds = digits(text, timeAt + 6, 2);
    if (hours < 0 || minutes < 0 || seconds < 0) return std::nullopt;
    serial += (hours * 3600 + minutes * 60 + seconds) / 86400.0;
  }
  return serial;
}

class XlsHandle {
 public:
  explicit XlsHandle(const std::string& path) { m_status = freexl_open(path.c_str(), &m_handle); }
  ~XlsHandle() {
    if (m_handle) freexl_close(m_handle);
  }
  XlsHandle(const XlsHandle&) = delete;
  XlsHandle& operator=(const XlsHandle&) = delete;
  bool ok() const { return m_status == FREEXL_OK && m_handle; }
  int status() const { return m_status; }
  const void* get() const { return m_handle; }

 private:
  const void* m_handle = nullptr;
  int m_status = FREEXL_OK;
};

}  // namespace

Result<SheetGrid> readXlsFirstSheet(const std::string& path) {
  using Answer = Result<SheetGrid>;
  XlsHandle xls(path);
  if (!xls.ok())
    return Answer::failure("Unreadable workbook: not an XLS file (FreeXL error " + std::to_string(xls.status()) + ")");
  unsigned int sheetCount = 0;
  if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
    return Answer::failure("Unreadable workbook: no sheet list");
  }
  SheetGrid grid;
  if (sheetCount == 0) return Answer::success(std::move(grid));
  grid.present = true;
  const char* name = nullptr;
  if (freexl_get_worksheet_name(xls.get(), 0, &name) == FREEXL_OK && name) grid.name = name;
  if (freexl_select_active_worksheet(xls.get(), 0) != FREEXL_OK) return Answer::failure("Unreadable workbook: first sheet");
  unsigned int rowCount = 0;
  unsigned short columnCount = 0;
  if (freexl_worksheet_dimensions(xls.get(), &rowCount, &columnCount) != FREEXL_OK) {
    return Answer::failure("Unreadable workbook: sheet dimensions");
  }

  std::vector<std::vector<SpreadsheetCell>> rows;
  std::optional<std::size_t> firstRow;
  std::size_t firstColumn = columnCount, lastColumn = 0;
  for (unsigned int r = 0; r < rowCount; ++r) {
    if (firstRow && r > *firstRow + MAX_SPREADSHEET_ROWS) break;
    std::vector<SpreadsheetCell> row(columnCount);
    bool any = false;
    for (unsigned short c = 0; c < columnCount; ++c) {
      FreeXL_CellValue cell{};
      if (freexl_get_cell_value(xls.get(), r, c, &cell) != FREEXL_OK) continue;
      switch (cell.type) {
        case FREEXL_CELL_INT:
          row[c] = static_cast<double>(cell.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          row[c] = cell.value.double_value;
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
          row[c] = std::string(cell.value.text_value ? cell.value.text_value : "");
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
          const std::string text = cell.value.text_value ? cell.value.text_value : "";
          if (const auto serial = serialFrom(text, cell.type))
            row[c] = *serial;
          else
            row[c] = text;
          break;
        }
        default:
          continue;
      }
      any = true;
      firstColumn = std::min<std::size_t>(firstColumn, c);
      lastColumn = std::max<std::size_t>(lastColumn, c);
    }
    if (!any && !firstRow) continue;  // leading blank rows are outside the used range
    if (!firstRow) firstRow = r;
    rows.push_back(std::move(row));
  }
  // Trailing blank rows are outside the used range too.
  while (!rows.empty() && std::all_of(rows.back().begin(), rows.back().end(),
                                      [](const SpreadsheetCell& c) { return std::holds_alternative<std::monostate>(c); })) {
    rows.pop_back();
  }
  if (rows.empty()) return Answer::success(std::move(grid));
  lastColumn = std::min(lastColumn, firstColumn + MAX_SPREADSHEET_COLUMNS - 1);
  for (auto& row : rows) {
    grid.rows.emplace_back(row.begin() + static_cast<std::ptrdiff_t>(firstColumn),
                           row.begin() + static_cast<std::ptrdiff_t>(lastColumn) + 1);
  }
  return Answer::success(std::move(grid));
}

}  // namespace ombrel
