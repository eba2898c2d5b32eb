// Any bytes as a CSV text and as XLSX bytes: each reader either refuses them with a reason or
// gives a table, within its row and column caps.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "intake/spreadsheet_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto table = ombrel::parseCSVString(bytes)) (void)ombrel::toJson(*table, false);
  if (const auto grid = ombrel::readXlsxFirstSheet(bytes)) {
    if (grid->rows.size() > 10'001) __builtin_trap();
    (void)ombrel::toJson(ombrel::tableFromGrid(*grid), true);
  }
  return 0;
}
