// XLSX: a zip archive of XML parts. Only the first sheet is read, cells by their stored values
// (a formula's cached result, never the formula), with shared strings resolved. The archive is
// read from memory, and every part is refused past a fixed uncompressed size, so a small file
// that inflates to gigabytes stops early.

#include <minizip/unzip.h>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

#include "intake/spreadsheet_import.h"

namespace ombrel {
namespace {

constexpr std::size_t kMaxPartBytes = 128 * 1024 * 1024;
constexpr std::size_t kMaxColumnIndex = 16384;  // "XFD", the last column a workbook can have

// minizip reading from a byte buffer instead of a file.
struct MemoryArchive {
  std::string_view bytes;
  std::size_t position = 0;
};

voidpf ZCALLBACK openMemory(voidpf opaque, const void*, int) {
  return opaque;
}
uLong ZCALLBACK readMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* archive = static_cast<MemoryArchive*>(stream);
  const std::size_t available = archive->bytes.size() - std::min(archive->position, archive->bytes.size());
  const std::size_t count = std::min<std::size_t>(size, available);
  std::memcpy(buffer, archive->bytes.data() + archive->position, count);
  archive->position += count;
  return static_cast<uLong>(count);
}
uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong) {
  return 0;
}
ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream) {
  return static_cast<MemoryArchive*>(stream)->position;
}
long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* archive = static_cast<MemoryArchive*>(stream);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = archive->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = archive->bytes.size();
  const ZPOS64_T target = base + offset;
  if (target > archive->bytes.size()) return -1;
  archive->position = static_cast<std::size_t>(target);
  return 0;
}
int ZCALLBACK closeMemory(voidpf, voidpf) {
  return 0;
}
int ZCALLBACK errorMemory(voidpf, voidpf) {
  return 0;
}

class ZipReader {
 public:
  explicit ZipReader(std::string_view bytes) : m_archive{bytes, 0} {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openMemory;
    functions.zread_file = readMemory;
    functions.zwrite_file = writeMemory;
    functions.ztell64_file = tellMemory;
    functions.zseek64_file = seekMemory;
    functions.zclose_file = closeMemory;
    functions.zerror_file = errorMemory;
    functions.opaque = &m_archive;
    m_zip = unzOpen2_64("workbook", &functions);
  }
  ~ZipReader() {
    if (m_zip) unzClose(m_zip);
  }
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  bool ok() const { return m_zip != nullptr; }

  // The part's bytes; nothing when absent; an error when damaged or too large.
  Result<std::optional<std::string>> read(const std::string& name) {
    using Answer = Result<std::optional<std::string>>;
    if (unzLocateFile(m_zip, name.c_str(), 1) != UNZ_OK) return Answer::success(std::nullopt);
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) return Answer::failure("Unreadable workbook: damaged part " + name);
    std::string out;
    char buffer[64 * 1024];
    int count = 0;
    while ((count = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
      if (out.size() + static_cast<std::size_t>(count) > kMaxPartBytes) {
        unzCloseCurrentFile(m_zip);
        return Answer::failure("Unreadable workbook: part " + name + " is too large");
      }
      out.append(buffer, static_cast<std::size_t>(count));
    }
    const bool intact = unzCloseCurrentFile(m_zip) == UNZ_OK;
    if (count < 0 || !intact) return Answer::failure("Unreadable workbook: damaged part " + name);
    return Answer::success(std::move(out));
  }

 private:
  MemoryArchive m_archive;
  unzFile m_zip = nullptr;
};

// The text of <t> elements below `node`, leaving out phonetic runs.
std::string collectText(const pugi::xml_node& node) {
  std::string text;
  for (const pugi::xml_node& child : node.children()) {
    const std::string_view name = child.name();
    if (name == "t") {
      text += child.text().get();
    } else if (name == "r") {
      text += collectText(child);
    }
  }
  return text;
}

// The local name of a namespaced XML name: "x:row" -> "row".
std::string_view localName(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
  for (const pugi::xml_node& c : node.children()) {
    if (localName(c.name()) == name) return c;
  }
  return {};
}

// "C12" -> column 2, row 11 (both from 0). Nothing for a reference that is not one.
std::optional<std::pair<std::size_t, std::size_t>> parseReference(std::string_view reference) {
  std::size_t column = 0, i = 0;
  while (i < reference.size() && std::isalpha(static_cast<unsigned char>(reference[i]))) {
    column = column * 26 + static_cast<std::size_t>(std::toupper(static_cast<unsigned char>(reference[i])) - 'A' + 1);
    if (column > kMaxColumnIndex) return std::nullopt;
    ++i;
  }
  std::size_t row = 0;
  const auto [end, ec] = std::from_chars(reference.data() + i, reference.data() + reference.size(), row);
  if (i == 0 || ec != std::errc() || end != reference.data() + reference.size() || row == 0) return std::nullopt;
  return std::make_pair(column - 1, row - 1);
}

Result<pugi::xml_document*> parseXml(pugi::xml_document& document, const std::string& text, const std::string& part) {
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default);
  if (!parsed) return Result<pugi::xml_document*>::failure("Unreadable workbook: " + part + ": " + parsed.description());
  return Result<pugi::xml_document*>::success(&document);
}

std::string resolveTarget(const std::string& target) {
  if (!target.empty() && target.front() == '/') return target.substr(1);
  return "xl/" + target;
}

}  // namespace

Result<SheetGrid> readXlsxFirstSheet(std::string_view bytes) {
  using Answer = Result<SheetGrid>;
  ZipReader zip(bytes);
  if (!zip.ok()) return Answer::failure("Unreadable workbook: not an XLSX file");

  const auto workbookText = zip.read("xl/workbook.xml");
  if (!workbookText) return Answer::failure(workbookText.error());
  if (!workbookText.value()) return Answer::failure("Unreadable workbook: xl/workbook.xml is missing");
  pugi::xml_document workbook;
  if (auto parsed = parseXml(workbook, **workbookText, "xl/workbook.xml"); !parsed) return Answer::failure(parsed.error());

  SheetGrid grid;
  const pugi::xml_node sheet = child(child(child(workbook, "workbook"), "sheets"), "sheet");
  if (!sheet) return Answer::success(std::move(grid));  // a workbook without sheets
  grid.present = true;
  grid.name = sheet.attribute("name").as_string();
  std::string relationId;
  for (const pugi::xml_attribute& attribute : sheet.attributes()) {
    if (std::string_view(attribute.name()) != "id" && localName(attribute.name()) == "id") relationId = attribute.value();
  }

  std::string sheetPart = "xl/worksheets/sheet1.xml";
  if (const auto relsText = zip.read("xl/_rels/workbook.xml.rels"); relsText && relsText.value()) {
    pugi::xml_document rels;
    if (parseXml(rels, **relsText, "xl/_rels/workbook.xml.rels")) {
      for (const pugi::xml_node& relation : child(rels, "Relationships").children()) {
        if (relation.attribute("Id").as_string() == relationId)
          sheetPart = resolveTarget(relation.attribute("Target").as_string());
      }
    }
  }

  std::vector<std::string> sharedStrings;
  const auto stringsText = zip.read("xl/sharedStrings.xml");
  if (!stringsText) return Answer::failure(stringsText.error());
  if (stringsText.value()) {
    pugi::xml_document strings;
    if (auto parsed = parseXml(strings, **stringsText, "xl/sharedStrings.xml"); !parsed) return Answer::failure(parsed.error());
    for (const pugi::xml_node& item : child(strings, "sst").children()) {
      if (localName(item.name()) == "si") sharedStrings.push_back(collectText(item));
    }
  }

  const auto sheetText = zip.read(sheetPart);
  if (!sheetText) return Answer::failure(sheetText.error());
  if (!sheetText.value()) return Answer::failure("Unreadable workbook: " + sheetPart + " is missing");
  pugi::xml_document sheetXml;
  if (auto parsed = parseXml(sheetXml, **sheetText, sheetPart); !parsed) return Answer::failure(parsed.error());

  // Cells kept sparse first: a single cell at XFD1048576 must not allocate a million rows.
  std::map<std::size_t, std::map<std::size_t, SpreadsheetCell>> cells;
  std::size_t nextRow = 0;
  for (const pugi::xml_node& row : child(child(sheetXml, "worksheet"), "sheetData").children()) {
    if (localName(row.name()) != "row") continue;
    std::size_t rowIndex = nextRow;
    if (const auto r = row.attribute("r"); r) rowIndex = static_cast<std::size_t>(std::max(1u, r.as_uint())) - 1;
    nextRow = rowIndex + 1;
    std::size_t nextColumn = 0;
    for (const pugi::xml_node& cell : row.children()) {
      if (localName(cell.name()) != "c") continue;
      std::size_t column = nextColumn;
      if (const auto reference = parseReference(cell.attribute("r").as_string())) column = reference->first;
      nextColumn = column + 1;
      const std::string_view type = cell.attribute("t").as_string();
      const pugi::xml_node value = child(cell, "v");
      SpreadsheetCell parsed;
      if (type == "inlineStr") {
        parsed = collectText(child(cell, "is"));
      } else if (!value) {
        continue;
      } else if (type == "s") {
        const std::size_t index = value.text().as_uint();
        if (index < sharedStrings.size()) parsed = sharedStrings[index];
      } else if (type == "str" || type == "e" || type == "d") {
        parsed = std::string(value.text().get());
      } else if (type == "b") {
        parsed = std::string_view(value.text().get()) == "1";
      } else {
        double number = 0;
        const std::string_view text = value.text().get();
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec == std::errc() && end == text.data() + text.size())
          parsed = number;
        else
          parsed = std::string(text);
      }
      if (!std::holds_alternative<std::monostate>(parsed)) cells[rowIndex][column] = std::move(parsed);
    }
  }
  if (cells.empty()) return Answer::success(std::move(grid));

  std::size_t firstColumn = kMaxColumnIndex, lastColumn = 0;
  for (const auto& [row, columns] : cells) {
    firstColumn = std::min(firstColumn, columns.begin()->first);
    lastColumn = std::max(lastColumn, columns.rbegin()->first);
  }
  lastColumn = std::min(lastColumn, firstColumn + MAX_SPREADSHEET_COLUMNS - 1);
  const std::size_t firstRow = cells.begin()->first;
  const std::size_t lastRow = std::min(cells.rbegin()->first, firstRow + MAX_SPREADSHEET_ROWS);
  for (std::size_t r = firstRow; r <= lastRow; ++r) {
    std::vector<SpreadsheetCell> row(lastColumn - firstColumn + 1);
    if (const auto found = cells.find(r); found != cells.end()) {
      for (const auto& [column, value] : found->second) {
        if (column <= lastColumn) row[column - firstColumn] = value;
      }
    }
    grid.rows.push_back(std::move(row));
  }
  return Answer::success(std::move(grid));
}

}  // namespace ombrel
