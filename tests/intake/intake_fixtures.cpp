#include "intake/intake_fixtures.h"

#include <leptonica/allheaders.h>
#include <minizip/zip.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <charconv>
#include <cstdio>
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

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ombrel::testing
