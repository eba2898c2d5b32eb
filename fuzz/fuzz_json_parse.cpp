// Any bytes as a document: parsing either refuses them with a reason or gives the library
// parser's value, which prints, measures and parses back to itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = ombrel::parseJson(text);
  if (!parsed) {
    if (parsed.error().empty()) __builtin_trap();
    // What the library's parser takes is refused only for its depth.
    if (ombrel::Json::accept(text) && parsed.error().find("levels deep") == std::string::npos) __builtin_trap();
    return 0;
  }
  // The value, key order and repeated keys included, is the library parser's.
  if (ombrel::toDocumentText(ombrel::Json::parse(text)) != ombrel::toDocumentText(*parsed)) __builtin_trap();
  if (ombrel::jsonDepth(*parsed) > ombrel::kMaxJsonDepth) __builtin_trap();
  const auto again = ombrel::parseJson(ombrel::toDocumentText(*parsed));
  if (!again || *again != *parsed) __builtin_trap();
  return 0;
}
