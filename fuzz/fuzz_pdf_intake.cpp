// Any bytes as a PDF: its form fields (qpdf) and its page text (poppler) are read or refused
// with a reason, never a crash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "intake/pdf_form_fields.h"
#include "intake/pdf_page_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto fields = ombrel::readPdfFormFields(bytes)) (void)ombrel::classifyFormFieldNames(*fields);
  (void)ombrel::readPdfPageText(bytes, std::nullopt);
  return 0;
}
