#include "intake/pdf_form_fields.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "core/app_log.h"
#include "core/text.h"

namespace ombrel {
namespace {

// Nothing for a field that holds no value of its own (push buttons, signatures).
std::optional<Json> fieldValue(QPDFFormFieldObjectHelper& field) {
  const std::string type = field.getFieldType();
  if (type == "/Tx") return toValidUtf8(field.getValueAsString());
  if (type == "/Btn") {
    if (field.isCheckbox()) {
      QPDFObjectHandle value = field.getValue();
      return value.isName() && value.getName() != "/Off";
    }
    if (field.isRadioButton()) {
      QPDFObjectHandle value = field.getValue();
      if (!value.isName() || value.getName() == "/Off") return Json(nullptr);  // nothing selected
      return toValidUtf8(value.getName().substr(1));
    }
    return std::nullopt;  // a push button
  }
  if (type == "/Ch") {
    QPDFObjectHandle value = field.getValue();
    if (value.isArray()) {
      Json selected = Json::array();
      for (QPDFObjectHandle item : value.getArrayAsVector()) {
        if (item.isString()) selected.push_back(toValidUtf8(item.getUTF8Value()));
      }
      return selected;
    }
    return toValidUtf8(field.getValueAsString());
  }
  return std::nullopt;  // signatures and anything unknown
}

}  // namespace

Result<Json> readPdfFormFields(std::string_view pdfBytes) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    pdf.processMemoryFile("document.pdf", pdfBytes.data(), pdfBytes.size());
    QPDFAcroFormDocumentHelper form(pdf);
    Json fields = Json::object();
    if (!form.hasAcroForm()) return Result<Json>::success(fields);
    for (QPDFFormFieldObjectHelper& field : form.getFormFields()) {
      std::string name;
      try {
        name = toValidUtf8(field.getFullyQualifiedName());
        if (auto value = fieldValue(field)) fields[name] = std::move(*value);
      } catch (const std::exception& error) {
        appLog::warn("parser", "Skipping unreadable PDF field:", Json{{"field", name}, {"error", error.what()}});
      }
    }
    return Result<Json>::success(std::move(fields));
  } catch (const std::exception& error) {
    return Result<Json>::failure(error.what());
  }
}

std::string classifyFormFieldNames(const Json& fields) {
  std::string joined;
  for (const auto& [name, value] : fields.items()) {
    if (!joined.empty()) joined += ' ';
    joined += name;
  }
  std::transform(joined.begin(), joined.end(), joined.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto has = [&](std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return joined.find(word) != std::string::npos; });
  };
  if (has({"w2", "wage", "employer"})) return "w2";
  if (has({"1099int", "interest income"})) return "1099-int";
  if (has({"1099div", "dividend"})) return "1099-div";
  if (has({"1099nec", "nonemployee"})) return "1099-nec";
  if (has({"1099g", "unemployment"})) return "1099-g";
  if (has({"1098", "mortgage interest"})) return "1098";
  if (has({"1095", "marketplace"})) return "1095-a";
  if (has({"schedule c", "business income"})) return "schedule-c";
  if (has({"schedule e", "rental"})) return "schedule-e";
  if (has({"1040", "adjusted gross"})) return "1040";
  return "unknown";
}

}  // namespace ombrel
