// Any bytes as a document: parsing either refuses them with a reason or gives a value that
// prints, measures and parses back to itself.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = ombrel::parseJson(text);
  if (!parsed) {
    if (parsed.error().empty()) __builtin_trap();
    return 0;
  }
  if (ombrel::jsonDepth(*parsed) > ombrel::kMaxJsonDepth) __builtin_trap();
  const auto again = ombrel::parseJson(ombrel::toDocumentText(*parsed));
  if (!again || *again != *parsed) __builtin_trap();
  return 0;
}
