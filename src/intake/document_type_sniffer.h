#pragma once
// Guessing a tax document's kind from its text, so the model gets the field template of that
// form. The rules are tried in order and the first match wins: "W-2G" before "W-2", and the
// specific 1098 forms before the plain 1098.

#include <string>

namespace ombrel {

// "W-2", "1099-INT", ... "K-1", or "unknown".
std::string sniffDocumentType(const std::string& text);

}  // namespace ombrel
