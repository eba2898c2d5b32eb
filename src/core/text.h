#pragma once
// Small text helpers shared across the core.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

// Replaces every byte sequence that is not valid UTF-8 with U+FFFD, as paths and tool
// output are shown to the page as text.
std::string toValidUtf8(std::string_view bytes);
// Length of the well-formed UTF-8 sequence (RFC 3629) starting at text[i], or 0 when it is not
// well formed; 1 for an ASCII byte.
std::size_t validSequenceLength(std::string_view text, std::size_t i);

std::string trim(std::string_view text);
std::vector<std::string> splitLines(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
// What a caught exception says; `unknown` for one that is not a std::exception.
std::string exceptionText(const std::exception_ptr& thrown, std::string_view unknown);

}  // namespace ombrel
