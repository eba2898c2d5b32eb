// Any bytes as text to mask, and as a JSON record to mask: masking never crashes or overflows,
// and a masked record still prints.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "assistant/redact_pii.h"
#include "core/json_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ombrel::redactPii(text);
  if (const auto parsed = ombrel::parseJson(text)) {
    const ombrel::Json record = ombrel::redactPii(*parsed);
    (void)ombrel::toCompactText(record);
  }
  return 0;
}
