#include "forms/pdf_reader.h"

#include <poppler-document.h>
#include <poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <memory>

namespace ombrel::testing {
namespace {

std::unique_ptr<QPDF> open(const std::string& pdf) {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  q->processMemoryFile("test", pdf.data(), pdf.size());
  return q;
}

FieldState stateOf(QPDFObjectHandle object, bool isCheckbox, int flags) {
  FieldState state;
  state.isCheckbox = isCheckbox;
  state.flags = flags;
  if (isCheckbox) {
    QPDFObjectHandle as = object.getKey("/AS");
    state.value = as.isName() ? as.getName() : "";
  } else {
    QPDFObjectHandle v = object.getKey("/V");
    state.value = v.isString() ? v.getUTF8Value() : "";
  }
  return state;
}

}  // namespace

std::map<std::string, FieldState> readFormFields(const std::string& pdf) {
  auto q = open(pdf);
  QPDFAcroFormDocumentHelper form(*q);
  std::map<std::string, FieldState> out;
  for (auto& field : form.getFormFields()) {
    out[field.getFullyQualifiedName()] = stateOf(field.getObjectHandle(), field.isCheckbox(), field.getFlags());
  }
  return out;
}

std::vector<std::map<std::string, FieldState>> readPageWidgets(const std::string& pdf) {
  auto q = open(pdf);
  std::vector<std::map<std::string, FieldState>> out;
  for (auto& page : QPDFPageDocumentHelper(*q).getAllPages()) {
    auto& widgets = out.emplace_back();
    for (auto& annot : page.getAnnotations("/Widget")) {
      QPDFObjectHandle object = annot.getObjectHandle();
      QPDFObjectHandle t = object.getKey("/T");
      if (!t.isString()) continue;
      QPDFObjectHandle ff = object.getKey("/Ff");
      QPDFObjectHandle ft = object.getKey("/FT");
      const bool isCheckbox = ft.isName() && ft.getName() == "/Btn";
      widgets[t.getUTF8Value()] = stateOf(object, isCheckbox, ff.isInteger() ? ff.getIntValueAsInt() : 0);
    }
  }
  return out;
}

int pageCount(const std::string& pdf) {
  auto q = open(pdf);
  return static_cast<int>(q->getAllPages().size());
}

std::vector<std::string> pageContents(const std::string& pdf) {
  auto q = open(pdf);
  std::vector<std::string> contents;
  for (QPDFObjectHandle page : q->getAllPages()) contents.push_back(page.getKey("/Contents").unparse());
  return contents;
}

bool hasXfa(const std::string& pdf) {
  auto q = open(pdf);
  QPDFObjectHandle acroForm = q->getRoot().getKey("/AcroForm");
  return acroForm.isDictionary() && acroForm.hasKey("/XFA");
}

bool hasUsageRights(const std::string& pdf) {
  auto q = open(pdf);
  return q->getRoot().hasKey("/Perms");
}

std::string popplerPageText(const std::string& pdf, int page) {
  std::vector<char> data(pdf.begin(), pdf.end());
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(data.data(), static_cast<int>(data.size())));
  if (!doc) return {};
  std::unique_ptr<poppler::page> p(doc->create_page(page));
  if (!p) return {};
  const poppler::byte_array bytes = p->text().to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace ombrel::testing
