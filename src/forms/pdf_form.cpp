#include "forms/pdf_form.h"

#include <qpdf/Constants.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <set>

namespace ombrel {
namespace {

constexpr int kReadOnlyFlag = 1;          // field flag bit 1
constexpr int kCombFlag = 1 << 24;        // field flag bit 25: one character per box
constexpr double kPadding = 2;            // points between the text and the box edge
constexpr double kDefaultFontSize = 10;   // for auto-sized text (size 0 in /DA), capped by the box
constexpr double kAutoSizeShare = 0.7;    // auto-sized text takes this share of the box height
constexpr double kCapHeight = 0.7;        // digits and capitals of Helvetica, as a share of the size
constexpr double kFallbackWidth = 0.556;  // Helvetica's digit width, for fonts without /Widths

std::string number(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  std::string text(buffer, result.ptr);
  // Trim "12.50" to "12.5" and "12.00" to "12": shorter streams, same meaning.
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

std::string hexString(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (const unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  out.push_back('>');
  return out;
}

std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The parts of a default-appearance string: "/Helv 8 Tf 0 0 0.5 rg" gives the font resource
// name, the size (0 means fit the box) and the remaining operators (the colour).
struct DefaultAppearance {
  std::string fontName;
  double fontSize = 0;
  std::string otherOperators;
};

DefaultAppearance parseDefaultAppearance(const std::string& da) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < da.size()) {
    while (i < da.size() && std::isspace(static_cast<unsigned char>(da[i]))) ++i;
    const std::size_t start = i;
    while (i < da.size() && !std::isspace(static_cast<unsigned char>(da[i]))) ++i;
    if (i > start) tokens.emplace_back(da.substr(start, i - start));
  }
  DefaultAppearance out;
  std::vector<std::string> rest;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    if (tokens[t] == "Tf" && t >= 2 && !tokens[t - 2].empty() && tokens[t - 2][0] == '/') {
      out.fontName = tokens[t - 2].substr(1);
      double size = 0;
      const std::string& s = tokens[t - 1];
      std::from_chars(s.data(), s.data() + s.size(), size);
      out.fontSize = size;
      rest.resize(rest.size() >= 2 ? rest.size() - 2 : 0);
      continue;
    }
    rest.push_back(tokens[t]);
  }
  for (const auto& token : rest) out.otherOperators += (out.otherOperators.empty() ? "" : " ") + token;
  return out;
}

// Glyph widths of a simple font in thousandths of the size, from /FirstChar and /Widths.
class FontMetrics {
 public:
  explicit FontMetrics(QPDFObjectHandle font) {
    if (!font.isDictionary()) return;
    QPDFObjectHandle first = font.getKey("/FirstChar");
    QPDFObjectHandle widths = font.getKey("/Widths");
    if (!first.isInteger() || !widths.isArray()) return;
    m_firstChar = first.getIntValueAsInt();
    for (int i = 0; i < widths.getArrayNItems(); ++i) {
      QPDFObjectHandle w = widths.getArrayItem(i);
      m_widths.push_back(w.isNumber() ? w.getNumericValue() : 0.0);
    }
  }
  double width(std::string_view winAnsi, double size) const {
    double total = 0;
    for (const unsigned char c : winAnsi) total += glyph(c);
    return total * size;
  }
  double glyph(unsigned char c) const {
    const int index = static_cast<int>(c) - m_firstChar;
    if (index >= 0 && index < static_cast<int>(m_widths.size()) && m_widths[index] > 0) return m_widths[index] / 1000.0;
    return kFallbackWidth;
  }

 private:
  int m_firstChar = 0;
  std::vector<double> m_widths;
};

// The appearance stream of a filled text field: the text in the field's font and colour,
// aligned as its quadding asks, or one character centred in each box of a comb field.
void writeTextAppearance(QPDF& pdf, QPDFFormFieldObjectHelper& field, QPDFAnnotationObjectHelper& widget) {
  const QPDFObjectHandle::Rectangle rect = widget.getRect();
  const double width = std::abs(rect.urx - rect.llx);
  const double height = std::abs(rect.ury - rect.lly);
  if (width <= 0 || height <= 0) return;

  const DefaultAppearance da = parseDefaultAppearance(field.getDefaultAppearance());
  QPDFObjectHandle resources = field.getDefaultResources();
  QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
  QPDFObjectHandle font = QPDFObjectHandle::newNull();
  if (fonts.isDictionary() && !da.fontName.empty()) font = fonts.getKey("/" + da.fontName);
  if (!font.isDictionary()) {
    // No usable font: qpdf's own generator still gives a readable, left-aligned appearance.
    field.generateAppearance(widget);
    return;
  }
  const FontMetrics metrics(font);
  const std::string text = QUtil::utf8_to_win_ansi(field.getValueAsString(), '?');

  double size = da.fontSize > 0 ? da.fontSize : std::min(kDefaultFontSize, height * kAutoSizeShare);
  QPDFObjectHandle maxLenObject = field.getInheritableFieldValue("/MaxLen");
  const int maxLen = maxLenObject.isInteger() ? maxLenObject.getIntValueAsInt() : 0;
  const bool comb = (field.getFlags() & kCombFlag) != 0 && maxLen > 0;

  std::string content =
      "/Tx BMC\nq\n" + number(1) + " " + number(1) + " " + number(width - 2) + " " + number(height - 2) + " re W n\nBT\n";
  std::string showText;
  if (comb) {
    const double cell = width / maxLen;
    size = std::min(size, (cell - 1) / std::max(0.3, metrics.glyph('0')));
    const double baseline = (height - size * kCapHeight) / 2;
    for (std::size_t i = 0; i < text.size() && static_cast<int>(i) < maxLen; ++i) {
      const double glyphWidth = metrics.glyph(static_cast<unsigned char>(text[i])) * size;
      const double x = cell * static_cast<double>(i) + (cell - glyphWidth) / 2;
      showText += "1 0 0 1 " + number(x) + " " + number(baseline) + " Tm " + hexString(text.substr(i, 1)) + " Tj\n";
    }
  } else {
    // A long name in a small box shrinks rather than running past the box.
    const double room = width - 2 * kPadding;
    double textWidth = metrics.width(text, size);
    if (textWidth > room && textWidth > 0) {
      size = std::max(4.0, size * room / textWidth);
      textWidth = metrics.width(text, size);
    }
    const int quadding = field.getQuadding();
    double x = kPadding;
    if (quadding == 1) x = (width - textWidth) / 2;
    if (quadding == 2) x = width - kPadding - textWidth;
    const double baseline = (height - size * kCapHeight) / 2;
    showText = "1 0 0 1 " + number(x) + " " + number(baseline) + " Tm " + hexString(text) + " Tj\n";
  }
  content += "/" + da.fontName + " " + number(size) + " Tf" + (da.otherOperators.empty() ? "" : " " + da.otherOperators) + "\n";
  content += showText + "ET\nQ\nEMC\n";

  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, content);
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
  QPDFObjectHandle fontDict = QPDFObjectHandle::newDictionary();
  fontDict.replaceKey("/" + da.fontName, font);
  QPDFObjectHandle streamResources = QPDFObjectHandle::newDictionary();
  streamResources.replaceKey("/Font", fontDict);
  dict.replaceKey("/Resources", streamResources);
  QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
  ap.replaceKey("/N", stream);
  widget.getObjectHandle().replaceKey("/AP", ap);
}

std::shared_ptr<QPDF> openQpdf(const std::string& bytes, const std::string& description) {
  auto pdf = std::make_shared<QPDF>();
  pdf->setSuppressWarnings(true);
  pdf->processMemoryFile(description.c_str(), bytes.data(), bytes.size());
  return pdf;
}

Result<std::string> writeQpdf(QPDF& pdf) {
  try {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setPreserveEncryption(false);
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setDeterministicID(true);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return Result<std::string>::success(std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()));
  } catch (const std::exception& e) {
    return Result<std::string>::failure(std::string("Could not write PDF: ") + e.what());
  }
}

}  // namespace

// A parsed PDF and its form index. qpdf reads from `bytes` for as long as the document lives.
struct PdfDocument {
  std::string bytes;
  std::shared_ptr<QPDF> pdf;
  std::unique_ptr<QPDFAcroFormDocumentHelper> acroForm;
};

namespace {

Result<std::shared_ptr<PdfDocument>> openDocument(std::string_view bytes, const std::string& description) {
  using R = Result<std::shared_ptr<PdfDocument>>;
  auto document = std::make_shared<PdfDocument>();
  document->bytes.assign(bytes);
  try {
    document->pdf = openQpdf(document->bytes, description);
    document->acroForm = std::make_unique<QPDFAcroFormDocumentHelper>(*document->pdf);
    // Builds the name index now, so a damaged field tree fails here rather than mid-fill.
    document->acroForm->getFormFields();
  } catch (const std::exception& e) {
    return R::failure("Could not open " + description + ": " + e.what());
  }
  return R::success(std::move(document));
}

// The name of a field below its form's root: "topmostSubform[0]+2.Page1[0].f1_1[0]" and
// "topmostSubform[0].Page1[0].f1_1[0]" both give "Page1[0].f1_1[0]".
std::string nameBelowRoot(const std::string& qualified) {
  const auto dot = qualified.find('.');
  return dot == std::string::npos ? std::string() : qualified.substr(dot + 1);
}

// Removes what would make a viewer ignore the filled values: the usage-rights signature, the
// XFA layer, and the request to rebuild appearances (every filled field has its own).
void removeViewerOverrides(QPDF& pdf) {
  try {
    QPDFObjectHandle root = pdf.getRoot();
    root.removeKey("/Perms");
    QPDFObjectHandle acroForm = root.getKey("/AcroForm");
    if (acroForm.isDictionary()) {
      acroForm.removeKey("/XFA");
      acroForm.removeKey("/NeedAppearances");
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

struct PdfForm::Impl {
  std::shared_ptr<PdfDocument> document;
  // For a copy inside a packet: its fields by their names below the root, since the packet
  // renames each copy's root. Empty for a form that is its own document (or the packet's first).
  std::optional<std::map<std::string, QPDFObjGen>> copyFields;
  std::vector<QPDFObjGen> filledText;

  std::optional<QPDFFormFieldObjectHelper> field(const std::string& name) {
    if (!document->acroForm) return std::nullopt;
    if (copyFields) {
      const auto found = copyFields->find(nameBelowRoot(name));
      if (found == copyFields->end()) return std::nullopt;
      return QPDFFormFieldObjectHelper(document->pdf->getObject(found->second));
    }
    const std::set<QPDFObjGen> found = document->acroForm->getFieldsWithQualifiedName(name);
    if (found.empty()) return std::nullopt;
    return QPDFFormFieldObjectHelper(document->pdf->getObject(*found.begin()));
  }
};

PdfForm::PdfForm(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PdfForm::PdfForm(PdfForm&&) noexcept = default;
PdfForm& PdfForm::operator=(PdfForm&&) noexcept = default;
PdfForm::~PdfForm() = default;

Result<PdfForm> PdfForm::open(std::string_view bytes, const std::string& description) {
  auto document = openDocument(bytes, description);
  if (!document) return Result<PdfForm>::failure(document.error());
  auto impl = std::make_unique<Impl>();
  impl->document = std::move(document).value();
  return Result<PdfForm>::success(PdfForm(std::move(impl)));
}

std::optional<int> PdfForm::maxLength(const std::string& fieldName) {
  try {
    auto field = m_impl->field(fieldName);
    if (!field || !field->isText()) return std::nullopt;
    QPDFObjectHandle maxLen = field->getInheritableFieldValue("/MaxLen");
    if (!maxLen.isInteger()) return std::nullopt;
    return maxLen.getIntValueAsInt();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool PdfForm::setText(const std::string& fieldName, const std::string& text) {
  try {
    auto field = m_impl->field(fieldName);
    if (!field || !field->isText()) return false;
    QPDFObjectHandle maxLen = field->getInheritableFieldValue("/MaxLen");
    if (maxLen.isInteger() && characterCount(text) > static_cast<std::size_t>(std::max(0, maxLen.getIntValueAsInt()))) {
      return false;
    }
    field->setV(text, false);
    field->getObjectHandle().replaceKey("/Ff", QPDFObjectHandle::newInteger(field->getFlags() | kReadOnlyFlag));
    m_impl->filledText.push_back(field->getObjectHandle().getObjGen());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool PdfForm::setChecked(const std::string& fieldName, bool checked) {
  try {
    auto field = m_impl->field(fieldName);
    if (!field || !field->isCheckbox()) return false;
    if (checked) {
      // Each IRS box has its own on-state ("/1" ... "/5"), the name of its appearance beside
      // "/Off": the value and each widget's appearance state take that name, so viewers that
      // rebuild appearances from the value show the box checked.
      std::string onState;
      std::vector<QPDFAnnotationObjectHelper> widgets = m_impl->document->acroForm->getAnnotationsForField(*field);
      for (QPDFAnnotationObjectHelper& widget : widgets) {
        QPDFObjectHandle normal = widget.getAppearanceDictionary().getKey("/N");
        if (!normal.isDictionary()) continue;
        for (const std::string& key : normal.getKeys()) {
          if (key != "/Off" && onState.empty()) onState = key;
        }
      }
      if (onState.empty()) return false;  // a box that cannot be drawn checked is left alone
      const QPDFObjectHandle on = QPDFObjectHandle::newName(onState);
      field->getObjectHandle().replaceKey("/V", on);
      for (QPDFAnnotationObjectHelper& widget : widgets) {
        QPDFObjectHandle normal = widget.getAppearanceDictionary().getKey("/N");
        const bool hasOn = normal.isDictionary() && normal.hasKey(onState);
        widget.getObjectHandle().replaceKey("/AS", hasOn ? on : QPDFObjectHandle::newName("/Off"));
      }
    }
    field->getObjectHandle().replaceKey("/Ff", QPDFObjectHandle::newInteger(field->getFlags() | kReadOnlyFlag));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void PdfForm::finish() {
  QPDF& pdf = *m_impl->document->pdf;
  std::set<QPDFObjGen> done;
  for (const QPDFObjGen& og : m_impl->filledText) {
    if (!done.insert(og).second) continue;
    try {
      QPDFFormFieldObjectHelper field(pdf.getObject(og));
      for (auto& widget : m_impl->document->acroForm->getAnnotationsForField(field)) writeTextAppearance(pdf, field, widget);
    } catch (const std::exception&) {
      // A field whose appearance cannot be built keeps its value; viewers that draw fields
      // themselves still show it.
    }
  }
  m_impl->filledText.clear();
  removeViewerOverrides(pdf);
}

Result<std::string> PdfForm::save() {
  return writeQpdf(*m_impl->document->pdf);
}

namespace {

// The text as WinAnsi bytes for a standard font: Latin-1 characters keep their code (WinAnsi
// agrees with Latin-1 from 0xA0 up), anything else becomes "?".
std::string winAnsi(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (length == 2 && i + 1 < utf8.size()) {
      const unsigned code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      out += code >= 0xA0 ? static_cast<char>(code) : '?';
    } else {
      out += '?';
    }
    i += std::min(length, utf8.size() - i);
  }
  return out;
}

// A PDF literal string: backslash, parentheses escaped.
std::string literal(std::string_view bytes) {
  std::string out = "(";
  for (char c : bytes) {
    if (c == '\\' || c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out + ")";
}

constexpr double kPageWidth = 612;  // US Letter, points
constexpr double kPageHeight = 792;
constexpr double kMargin = 54;
constexpr double kLineHeight = 13;
constexpr std::size_t kLinesPerPage = 48;

// The statement's pages: the title and name line on each, then up to kLinesPerPage lines.
std::vector<QPDFObjectHandle> statementPages(QPDF& pdf, const StatementPage& statement) {
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")));
  fonts.replaceKey("/F2", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>")));
  std::vector<QPDFObjectHandle> pages;
  const std::size_t count = std::max<std::size_t>(1, (statement.lines.size() + kLinesPerPage - 1) / kLinesPerPage);
  for (std::size_t p = 0; p < count; ++p) {
    std::string content = "BT\n/F1 12 Tf\n" + number(kMargin) + " " + number(kPageHeight - kMargin) + " Td\n";
    std::string title = statement.title;
    if (count > 1) title += " (page " + std::to_string(p + 1) + " of " + std::to_string(count) + ")";
    content += literal(winAnsi(title)) + " Tj\n";
    content += "/F2 9 Tf\n" + number(kLineHeight) + " TL\nT* T*\n" + literal(winAnsi(statement.nameLine)) + " Tj\nT* T*\n";
    for (std::size_t i = p * kLinesPerPage; i < std::min(statement.lines.size(), (p + 1) * kLinesPerPage); ++i) {
      content += literal(winAnsi(statement.lines[i])) + " Tj T*\n";
    }
    content += "ET\n";
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 " + number(kPageWidth) + " " + number(kPageHeight) + "]"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    pages.push_back(pdf.makeIndirectObject(page));
  }
  return pages;
}

}  // namespace

struct PdfPacket::Impl {
  PdfForm first;
  std::map<std::string, std::shared_ptr<PdfDocument>> originals;  // by form key, never filled
  QPDFPageObjectHelper lastLeadingPage;                           // statements go after this page
};

PdfPacket::PdfPacket(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PdfPacket::PdfPacket(PdfPacket&&) noexcept = default;
PdfPacket& PdfPacket::operator=(PdfPacket&&) noexcept = default;
PdfPacket::~PdfPacket() = default;

Result<PdfPacket> PdfPacket::open(std::string_view bytes, const std::string& description) {
  using R = Result<PdfPacket>;
  Result<PdfForm> first = PdfForm::open(bytes, description);
  if (!first) return R::failure(first.error());
  try {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*first->m_impl->document->pdf).getAllPages();
    if (pages.empty()) return R::failure("Could not open " + description + ": it has no pages");
    QPDFPageObjectHelper last = pages.back();
    return R::success(PdfPacket(std::make_unique<Impl>(Impl{std::move(first).value(), {}, last})));
  } catch (const std::exception& e) {
    return R::failure("Could not open " + description + ": " + e.what());
  }
}

PdfForm& PdfPacket::first() {
  return m_impl->first;
}

Result<PdfForm> PdfPacket::appendCopy(const std::string& formKey, std::string_view bytes, const std::string& description) {
  using R = Result<PdfForm>;
  auto& original = m_impl->originals[formKey];
  if (!original) {
    auto opened = openDocument(bytes, description);
    if (!opened) {
      m_impl->originals.erase(formKey);
      return R::failure(opened.error());
    }
    original = std::move(opened).value();
  }
  const std::shared_ptr<PdfDocument>& base = m_impl->first.m_impl->document;
  QPDF& to = *base->pdf;
  QPDF& from = *original->pdf;
  try {
    // The pages are copied bare: their contents and resources are copied from the original
    // once and shared by every copy. The widgets of all the pages are then copied together
    // with one private copy of the form's field tree (renamed by qpdf where the names are
    // taken, as every IRS form's root is "topmostSubform[0]"), and joined to the packet's
    // /AcroForm.
    QPDFPageDocumentHelper pages(to);
    QPDFObjectHandle annotations = QPDFObjectHandle::newArray();
    std::vector<std::pair<QPDFObjectHandle, int>> copied;  // each page and its widget count
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(from).getAllPages()) {
      QPDFObjectHandle source = page.getObjectHandle();
      QPDFObjectHandle bare = source.shallowCopy();
      bare.removeKey("/Annots");
      bare.removeKey("/StructParents");
      bare.removeKey("/Parent");
      QPDFObjectHandle target = to.copyForeignObject(from.makeIndirectObject(bare));
      pages.addPage(QPDFPageObjectHelper(target), false);
      int count = 0;
      QPDFObjectHandle own = source.getKey("/Annots");
      if (own.isArray()) {
        for (QPDFObjectHandle& annotation : own.getArrayAsVector()) {
          if (annotation.isStream()) continue;  // skipped by the copy as well
          annotations.appendItem(annotation);
          ++count;
        }
      }
      copied.emplace_back(target, count);
    }
    std::vector<QPDFObjectHandle> newAnnotations;
    std::vector<QPDFObjectHandle> newFields;
    std::set<QPDFObjGen> oldFields;
    base->acroForm->transformAnnotations(annotations, newAnnotations, newFields, oldFields, QPDFMatrix(), &from,
                                         original->acroForm.get());
    std::size_t next = 0;
    for (auto& [page, count] : copied) {
      std::vector<QPDFObjectHandle> own;
      for (int i = 0; i < count && next < newAnnotations.size(); ++i) own.push_back(newAnnotations[next++]);
      if (!own.empty()) page.replaceKey("/Annots", QPDFObjectHandle::newArray(own));
    }
    base->acroForm->addAndRenameFormFields(newFields);

    // The copy's fields by their names below the renamed root: those the copy's widgets belong to.
    std::map<std::string, QPDFObjGen> fields;
    for (QPDFObjectHandle& annotation : newAnnotations) {
      QPDFFormFieldObjectHelper field = base->acroForm->getFieldForAnnotation(QPDFAnnotationObjectHelper(annotation));
      // A widget without a name of its own is a kid of the named field it shows.
      for (int up = 0; !field.isNull() && !field.getObjectHandle().hasKey("/T") && up < 32; ++up) {
        field = field.getParent();
      }
      if (field.isNull()) continue;
      const std::string name = nameBelowRoot(field.getFullyQualifiedName());
      if (!name.empty()) fields.emplace(name, field.getObjectHandle().getObjGen());
    }
    auto impl = std::make_unique<PdfForm::Impl>();
    impl->document = base;
    impl->copyFields = std::move(fields);
    return R::success(PdfForm(std::move(impl)));
  } catch (const std::exception& e) {
    return R::failure("Could not add " + description + " to the packet: " + e.what());
  }
}

void PdfPacket::addStatements(const std::vector<StatementPage>& statements) {
  QPDF& base = *m_impl->first.m_impl->document->pdf;
  QPDFPageDocumentHelper pages(base);
  for (const StatementPage& statement : statements) {
    for (QPDFObjectHandle& page : statementPages(base, statement)) {
      QPDFPageObjectHelper added(page);
      pages.addPageAt(added, false, m_impl->lastLeadingPage);
      m_impl->lastLeadingPage = added;
    }
  }
}

Result<std::string> PdfPacket::save() {
  QPDF& base = *m_impl->first.m_impl->document->pdf;
  removeViewerOverrides(base);
  return writeQpdf(base);
}

}  // namespace ombrel
