#pragma once
// Every JSON text the product reads from outside — workspace documents, command bodies, AI
// replies, rules, settings — goes through parseJson. It refuses nesting deeper than a fixed
// limit before the parser builds anything: a few kilobytes of "[[[[" would otherwise build a
// value whose printing, masking and destruction recurse deep enough to overflow the stack, and
// whose indented form grows with the square of the depth.

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

// Far deeper than any document, record or reply the product writes or expects.
inline constexpr int kMaxJsonDepth = 256;

// The parsed value, or a short reason that names the line: "line 12: unexpected end of
// input", "line 3: nested more than 256 levels deep", "line 1: number overflow parsing
// '1e400'", "empty input".
Result<Json> parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

// The deepest nesting of arrays and objects in `text` (strings are skipped); stops counting
// past `limit`, reporting `limit + 1` and the 1-based line where the limit was passed.
struct JsonDepth {
  int depth = 0;
  int line = 1;
};
JsonDepth scanJsonDepth(std::string_view text, int limit);

// The nesting depth of a value already in memory, counted without recursion.
int jsonDepth(const Json& value);

}  // namespace ombrel
