#pragma once
// The first and cheapest way to read a PDF: the values of its fill-in form fields, keyed by each
// field's full name, and the document's kind guessed from those names.

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

// Text fields give their text, check boxes true or false, choice fields and radio groups their
// selected option(s); push buttons and signatures are left out, and a field that cannot be read
// is skipped with a warning. Fails (with the PDF library's text) when the bytes cannot be opened,
// for example an encrypted file, since this step never uses a password.
Result<Json> readPdfFormFields(std::string_view pdfBytes);

// "w2", "1099-int", "1099-div", "1099-nec", "1099-g", "1098", "1095-a", "schedule-c",
// "schedule-e", "1040" or "unknown", from the field names joined and lower-cased.
std::string classifyFormFieldNames(const Json& fields);

}  // namespace ombrel
