#include "forms/packet_reader.h"

#include <poppler-document.h>
#include <poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdlib>
#include <memory>
#include <utility>

namespace ombrel::testing {
namespace {

// Titles at the top of each form's first page, the more specific first.
const std::vector<std::pair<const char*, const char*>> kTitles = {
    {"SCHEDULE 8812", "f8812"},
    {"SCHEDULE SE", "f1040sse"},
    {"SCHEDULE 1-A", "f1040s1a"},
    {"SCHEDULE 1", "f1040s1"},
    {"SCHEDULE 2", "f1040s2"},
    {"SCHEDULE 3", "f1040s3"},
    {"SCHEDULE A", "f1040sa"},
    {"SCHEDULE B", "f1040sb"},
    {"SCHEDULE C", "f1040sc"},
    {"SCHEDULE D", "f1040sd"},
    {"SCHEDULE E", "f1040se"},
    {"U.S. Individual Income Tax Return", "f1040"},
    {"Health Savings Accounts", "f8889"},
    {"Premium Tax Credit", "f8962"},
    {"Sales and Other Dispositions of Capital Assets", "f8949"},
    {"Self-Employed Health Insurance Deduction", "f7206"},
    {"Sales of Business Property", "f4797"},
    {"Additional Taxes on Qualified Plans", "f5329"},
};

std::string keyOf(const std::string& top) {
  for (const auto& [title, key] : kTitles) {
    if (top.find(title) != std::string::npos) return key;
  }
  return {};
}

// The field's name below its root: "topmostSubform[0]+2.Page1[0].f1_01[0]" gives "Page1[0].f1_01[0]".
std::string withinForm(const std::string& qualified) {
  const auto dot = qualified.find('.');
  return dot == std::string::npos ? qualified : qualified.substr(dot + 1);
}

}  // namespace

std::optional<double> PrintedForm::amount(const std::string& field) const {
  const auto found = values.find(field);
  if (found == values.end() || found->second.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(found->second.c_str(), &end);
  if (end == found->second.c_str() || *end != '\0') return std::nullopt;
  return value;
}

std::string PrintedForm::text(const std::string& field) const {
  const auto found = values.find(field);
  return found == values.end() ? std::string() : found->second;
}

std::vector<PrintedForm> readPacketForms(const std::string& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("packet", pdf.data(), pdf.size());
  QPDFAcroFormDocumentHelper acroForm(q);
  std::vector<char> data(pdf.begin(), pdf.end());
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(data.data(), static_cast<int>(data.size())));

  std::vector<PrintedForm> forms;
  int pageIndex = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
    std::map<std::string, std::string> values;
    bool firstPage = false;
    for (QPDFAnnotationObjectHelper& widget : acroForm.getWidgetAnnotationsForPage(page)) {
      QPDFFormFieldObjectHelper field = acroForm.getFieldForAnnotation(widget);
      if (field.isNull()) continue;
      const std::string name = withinForm(field.getFullyQualifiedName());
      if (name.rfind("Page1[0].", 0) == 0) firstPage = true;
      if (field.isCheckbox()) {
        values[name] = widget.getAppearanceState();
      } else {
        values[name] = field.getValueAsString();
      }
    }
    if (firstPage || forms.empty()) {
      PrintedForm form;
      form.firstPage = pageIndex;
      if (doc) {
        std::unique_ptr<poppler::page> p(doc->create_page(pageIndex));
        if (p) {
          const poppler::byte_array bytes = p->text().to_utf8();
          form.key = keyOf(std::string(bytes.begin(), bytes.end()).substr(0, 400));
        }
      }
      forms.push_back(std::move(form));
    }
    for (auto& [name, value] : values) forms.back().values[name] = value;
    ++pageIndex;
  }
  return forms;
}

}  // namespace ombrel::testing
