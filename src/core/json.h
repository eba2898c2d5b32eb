#pragma once
// Documents keep the order in which their writer put the keys, so the whole product uses
// the ordered flavour of nlohmann::json.

#include <nlohmann/json.hpp>
#include <string>

namespace ombrel {

using Json = nlohmann::ordered_json;

// Two-space indentation, no trailing line break: the on-disk form of every document.
inline std::string toDocumentText(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

// One-line JSON for logs and wire formats; invalid UTF-8 in strings is replaced, never thrown.
inline std::string toCompactText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace ombrel
