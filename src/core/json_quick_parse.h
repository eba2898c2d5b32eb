#pragma once
// A fast reader for the JSON the product usually reads: well-formed documents of plain text.
// It builds exactly the value the library's parser builds (key order kept, a repeated key in
// its first place with its last value, positive integers unsigned, negative ones signed) and
// gives up on anything else — a syntax error, nesting past the limit, an escaped \u, a byte
// order mark, a number that does not fit. parseJson then reads the text again with the
// library's parser, which finds the same value or says what is wrong.

#include <optional>
#include <string_view>

#include "core/json.h"

namespace ombrel {

std::optional<Json> quickParseJson(std::string_view text, int maxDepth);

}  // namespace ombrel
