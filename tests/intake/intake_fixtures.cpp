#include "intake/intake_fixtures.h"

#include <leptonica/allheaders.h>
#include <minizip/zip.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "intake/pdf_page_text.h"
#include "support/test_support.h"

namespace ombrel::testing {
namespace {

std::string pdfString(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

QPDFObjectHandle helvetica(QPDF& pdf) {
  return pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
}

QPDFObjectHandle addPage(QPDF& pdf, const std::string& content, QPDFObjectHandle resources) {
  QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  QPDFPageDocumentHelper(pdf).addPage(page, false);
  return page;
}

std::string textContent(const std::vector<std::string>& lines) {
  std::string content = "BT /F1 12 Tf 16 TL 54 740 Td\n";
  for (const std::string& line : lines) content += pdfString(line) + " Tj T*\n";
  return content + "ET\n";
}

std::string written(QPDF& pdf, const std::function<void(QPDFWriter&)>& configure = {}) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setStaticID(true);
  if (configure) configure(writer);
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

QPDFObjectHandle fontResources(QPDF& pdf) {
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", helvetica(pdf));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  return resources;
}

GreyImage firstPageImage(const std::string& pdf, int dpi) {
  // renderPdfPages draws at 300 dpi; lower resolutions are taken by sampling, as a cheap scanner
  // would.
  GreyImage page;
  const Status drawn = renderPdfPages(pdf, std::nullopt, 1, [&](int, int, const GreyImage& image) {
    page = image;
    return okStatus();
  });
  if (!drawn) throw std::runtime_error(drawn.error());
  if (dpi >= page.dotsPerInch) return page;
  const double step = static_cast<double>(page.dotsPerInch) / dpi;
  GreyImage sampled;
  sampled.width = static_cast<int>(page.width / step);
  sampled.height = static_cast<int>(page.height / step);
  sampled.bytesPerRow = sampled.width;
  sampled.dotsPerInch = dpi;
  sampled.pixels.resize(static_cast<std::size_t>(sampled.width) * sampled.height);
  for (int y = 0; y < sampled.height; ++y) {
    for (int x = 0; x < sampled.width; ++x) {
      sampled.pixels[static_cast<std::size_t>(y) * sampled.width + x] =
          page.pixels[static_cast<std::size_t>(y * step) * page.bytesPerRow + static_cast<std::size_t>(x * step)];
    }
  }
  return sampled;
}

bool isNumber(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string xmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

std::string columnName(std::size_t index) {
  std::string name;
  for (++index; index > 0; index = (index - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (index - 1) % 26));
  return name;
}

}  // namespace

std::vector<std::string> w2StatementLines() {
  return {"Form W-2 Wage and Tax Statement 2025",
          "Employer: Acme Widgets Inc, 100 Main Street, Springfield IL",
          "Employer identification number (EIN): 12-3456789",
          "Employee social security number: 123-45-6789",
          "Box 1 Wages, tips, other compensation: 52000.00",
          "Box 2 Federal income tax withheld: 4100.00",
          "Box 3 Social security wages: 52000.00",
          "Box 4 Social security tax withheld: 3224.00"};
}

std::string textPdf(const std::vector<std::vector<std::string>>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  const QPDFObjectHandle resources = fontResources(pdf);
  for (const auto& lines : pages) addPage(pdf, textContent(lines), resources);
  return written(pdf);
}

std::string fillablePdf(const std::vector<FormField>& fields) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = addPage(pdf, textContent({"Fill-in form"}), fontResources(pdf));
  QPDFObjectHandle annotations = QPDFObjectHandle::newArray();
  QPDFObjectHandle fieldList = QPDFObjectHandle::newArray();
  double y = 700;
  for (const FormField& field : fields) {
    QPDFObjectHandle widget = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Widget /Rect [100 " + std::to_string(y) +
                                                      " 300 " + std::to_string(y + 18) + "] >>");
    widget.replaceKey("/T", QPDFObjectHandle::newUnicodeString(field.name));
    widget.replaceKey("/P", page);
    if (field.kind == "checkbox") {
      widget.replaceKey("/FT", QPDFObjectHandle::newName("/Btn"));
      const std::string state = field.value == "on" ? "/Yes" : "/Off";
      widget.replaceKey("/V", QPDFObjectHandle::newName(state));
      widget.replaceKey("/AS", QPDFObjectHandle::newName(state));
    } else {
      widget.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
      widget.replaceKey("/V", QPDFObjectHandle::newUnicodeString(field.value));
    }
    widget = pdf.makeIndirectObject(widget);
    annotations.appendItem(widget);
    fieldList.appendItem(widget);
    y -= 24;
  }
  page.replaceKey("/Annots", annotations);
  QPDFObjectHandle form = QPDFObjectHandle::newDictionary();
  form.replaceKey("/Fields", fieldList);
  pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
  return written(pdf);
}

std::string encryptedPdf(const std::string& source, const std::string& userPassword) {
  QPDF pdf;
  pdf.processMemoryFile("source.pdf", source.data(), source.size());
  return written(pdf, [&](QPDFWriter& writer) {
    writer.setR6EncryptionParameters(userPassword.c_str(), "owner-secret", true, true, true, true, true, true, qpdf_r3p_full,
                                     true);
  });
}

std::string scannedPdf(const std::string& source, int dpi) {
  const GreyImage image = firstPageImage(source, dpi);
  QPDF pdf;
  pdf.emptyPDF();
  std::string raw(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
  QPDFObjectHandle picture = QPDFObjectHandle::newStream(&pdf, raw);
  picture.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  picture.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  picture.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(image.width));
  picture.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(image.height));
  picture.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
  picture.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  QPDFObjectHandle pictures = QPDFObjectHandle::newDictionary();
  pictures.replaceKey("/Im1", picture);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", pictures);
  addPage(pdf, "q 612 0 0 792 0 0 cm /Im1 Do Q\n", resources);
  return written(pdf, [](QPDFWriter& writer) { writer.setCompressStreams(true); });
}

std::string pageImage(const std::string& pdf, int dpi, const std::string& format) {
  const GreyImage image = firstPageImage(pdf, dpi);
  Pix* pix = pixCreate(image.width, image.height, 8);
  pixSetResolution(pix, dpi, dpi);
  l_uint32* data = pixGetData(pix);
  const l_int32 wordsPerLine = pixGetWpl(pix);
  for (int y = 0; y < image.height; ++y) {
    l_uint32* line = data + static_cast<std::ptrdiff_t>(y) * wordsPerLine;
    for (int x = 0; x < image.width; ++x)
      SET_DATA_BYTE(line, x, image.pixels[static_cast<std::size_t>(y) * image.bytesPerRow + x]);
  }
  l_uint8* bytes = nullptr;
  size_t size = 0;
  const l_int32 kind = format == "png" ? IFF_PNG : IFF_JFIF_JPEG;
  const bool failed = pixWriteMem(&bytes, &size, pix, kind) != 0;
  pixDestroy(&pix);
  if (failed) throw std::runtime_error("cannot encode " + format);
  std::string out(reinterpret_cast<const char*>(bytes), size);
  lept_free(bytes);
  return out;
}

std::string xlsxWorkbook(const std::vector<std::pair<std::string, SheetRows>>& sheets) {
  TempDir folder;
  const std::string path = folder.file("book.xlsx");
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  const auto add = [&](const std::string& name, const std::string& text) {
    zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size()));
    zipCloseFileInZip(zip);
  };
  std::vector<std::string> shared;
  std::string workbook =
      R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
  std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const std::string id = std::to_string(s + 1);
    workbook += "<sheet name=\"" + xmlEscape(sheets[s].first) + "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
    rels +=
        "<Relationship Id=\"rId" + id +
        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" +
        id + ".xml\"/>";
    std::string sheet =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    const SheetRows& rows = sheets[s].second;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const std::string& cell = rows[r][c];
        if (cell.empty()) continue;
        const std::string reference = columnName(c) + std::to_string(r + 1);
        if (cell.front() == '=') {
          const auto bar = cell.find('|');
          sheet += "<c r=\"" + reference + "\"><f>" + xmlEscape(cell.substr(1, bar - 1)) + "</f><v>" + cell.substr(bar + 1) +
                   "</v></c>";
        } else if (cell == "TRUE" || cell == "FALSE") {
          sheet += "<c r=\"" + reference + "\" t=\"b\"><v>" + (cell == "TRUE" ? "1" : "0") + "</v></c>";
        } else if (isNumber(cell)) {
          sheet += "<c r=\"" + reference + "\"><v>" + cell + "</v></c>";
        } else {
          sheet += "<c r=\"" + reference + "\" t=\"s\"><v>" + std::to_string(shared.size()) + "</v></c>";
          shared.push_back(cell);
        }
      }
      sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    add("xl/worksheets/sheet" + id + ".xml", sheet);
  }
  workbook += "</sheets></workbook>";
  rels += "</Relationships>";
  std::string strings =
      R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  for (const std::string& text : shared) strings += "<si><t>" + xmlEscape(text) + "</t></si>";
  strings += "</sst>";
  add("[Content_Types].xml",
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)");
  add("xl/workbook.xml", workbook);
  add("xl/_rels/workbook.xml.rels", rels);
  add("xl/sharedStrings.xml", strings);
  zipClose(zip, nullptr);
  return readFile(path);
}

namespace {

void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
void putDouble(std::string& out, double value) {
  char bytes[8];
  std::memcpy(bytes, &value, 8);
  out.append(bytes, 8);
}
void record(std::string& out, unsigned type, const std::string& body) {
  put16(out, type);
  put16(out, static_cast<unsigned>(body.size()));
  out += body;
}
std::string bof(unsigned kind) {
  std::string body;
  put16(body, 0x0600);  // BIFF8
  put16(body, kind);    // 0x0005 workbook globals, 0x0010 worksheet
  put16(body, 0x0DBB);
  put16(body, 0x07CC);
  put32(body, 0);
  put32(body, 6);
  return body;
}
// A compressed (8-bit) unicode string: length, flags, characters.
std::string shortString(const std::string& text, bool wideLength) {
  std::string out;
  if (wideLength)
    put16(out, static_cast<unsigned>(text.size()));
  else
    out += static_cast<char>(text.size());
  out += '\0';
  return out + text;
}

// The compound-file container around one "Workbook" stream: a FAT sector, the stream, a
// directory sector.
std::string compoundFile(std::string stream) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
  if (stream.size() < 4096) stream.resize(4096, '\0');  // below 4096 bytes it would live in the mini stream
  stream.resize((stream.size() + 511) / 512 * 512, '\0');
  const std::uint32_t streamSectors = static_cast<std::uint32_t>(stream.size() / 512);
  std::string header;
  header += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  header += std::string(16, '\0');
  put16(header, 0x003E);
  put16(header, 0x0003);
  put16(header, 0xFFFE);
  put16(header, 9);
  put16(header, 6);
  header += std::string(6, '\0');
  put32(header, 0);                  // directory sectors (version 3)
  put32(header, 1);                  // FAT sectors
  put32(header, 1 + streamSectors);  // first directory sector
  put32(header, 0);
  put32(header, 4096);
  put32(header, kEnd);  // mini FAT
  put32(header, 0);
  put32(header, kEnd);  // DIFAT
  put32(header, 0);
  put32(header, 0);  // the FAT is sector 0
  for (int i = 1; i < 109; ++i) put32(header, kFree);

  std::string fat;
  put32(fat, kFatSector);
  for (std::uint32_t i = 1; i <= streamSectors; ++i) put32(fat, i == streamSectors ? kEnd : i + 1);
  put32(fat, kEnd);  // the directory
  while (fat.size() < 512) put32(fat, kFree);

  const auto entry = [](const std::string& name, int type, std::uint32_t child, std::uint32_t start, std::uint32_t size) {
    std::string out;
    for (char c : name) put16(out, static_cast<unsigned char>(c));
    out.resize(64, '\0');
    put16(out, name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
    out += static_cast<char>(type);
    out += static_cast<char>(name.empty() ? 0 : 1);  // black
    put32(out, 0xFFFFFFFF);
    put32(out, 0xFFFFFFFF);
    put32(out, child);
    out += std::string(36, '\0');  // class id, state, times
    put32(out, start);
    put32(out, size);
    put32(out, 0);
    return out;
  };
  std::string directory = entry("Root Entry", 5, 1, kEnd, 0) +
                          entry("Workbook", 2, 0xFFFFFFFF, 1, static_cast<std::uint32_t>(stream.size())) +
                          entry("", 0, 0xFFFFFFFF, 0, 0) + entry("", 0, 0xFFFFFFFF, 0, 0);
  return header + fat + stream + directory;
}

}  // namespace

std::string xlsWorkbook(const std::string& sheetName, const SheetRows& rows) {
  // The cells first, to know the shared strings.
  std::vector<std::string> shared;
  std::string cells;
  std::size_t columns = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    columns = std::max(columns, rows[r].size());
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& cell = rows[r][c];
      if (cell.empty()) continue;
      std::string body;
      put16(body, static_cast<unsigned>(r));
      put16(body, static_cast<unsigned>(c));
      if (cell.rfind("date:", 0) == 0) {
        put16(body, 17);  // the date cell format
        putDouble(body, std::stod(cell.substr(5)));
        record(cells, 0x0203, body);
      } else if (cell == "TRUE" || cell == "FALSE") {
        put16(body, 16);
        body += static_cast<char>(cell == "TRUE");
        body += '\0';
        record(cells, 0x0205, body);
      } else if (isNumber(cell)) {
        put16(body, 16);
        putDouble(body, std::stod(cell));
        record(cells, 0x0203, body);
      } else {
        put16(body, 16);
        put32(body, static_cast<std::uint32_t>(shared.size()));
        shared.push_back(cell);
        record(cells, 0x00FD, body);
      }
    }
  }

  std::string globals;
  record(globals, 0x0809, bof(0x0005));
  std::string codepage;
  put16(codepage, 1200);
  record(globals, 0x0042, codepage);
  // Sixteen style formats, a general cell format (16) and a date cell format (17, built-in 14).
  for (int i = 0; i < 18; ++i) {
    std::string xf;
    put16(xf, 0);
    put16(xf, i == 17 ? 14 : 0);
    put16(xf, i < 16 ? 0xFFF5 : 0x0001);
    xf += std::string(14, '\0');
    record(globals, 0x00E0, xf);
  }
  std::string sst;
  put32(sst, static_cast<std::uint32_t>(shared.size()));
  put32(sst, static_cast<std::uint32_t>(shared.size()));
  for (const std::string& text : shared) sst += shortString(text, true);
  record(globals, 0x00FC, sst);
  const std::size_t sheetPointerAt = globals.size() + 4;
  std::string sheetEntry;
  put32(sheetEntry, 0);  // filled in below
  put16(sheetEntry, 0);
  sheetEntry += shortString(sheetName, false);
  record(globals, 0x0085, sheetEntry);
  record(globals, 0x000A, "");

  std::string sheet;
  record(sheet, 0x0809, bof(0x0010));
  std::string dimensions;
  put32(dimensions, 0);
  put32(dimensions, static_cast<std::uint32_t>(rows.size()));
  put16(dimensions, 0);
  put16(dimensions, static_cast<unsigned>(columns));
  put16(dimensions, 0);
  record(sheet, 0x0200, dimensions);
  sheet += cells;
  record(sheet, 0x000A, "");

  std::string pointer;
  put32(pointer, static_cast<std::uint32_t>(globals.size()));
  globals.replace(sheetPointerAt, 4, pointer);
  return compoundFile(globals + sheet);
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ombrel::testing
