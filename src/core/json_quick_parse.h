#pragma once
// A fast reader for the JSON the product usually reads: well-formed documents of plain text.
// It builds exactly the value the library's parser builds (key order kept, a repeated key in
// its first place with its last value, positive integers unsigned, negative ones signed) and
// gives up on anything else — a syntax error, nesting past the limit, an escaped \u, a byte
// order mark, a number that does not fit. parseJson then reads the text again with the
// library's parser, which finds the same value or says what is wrong.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace ombrel {

std::optional<Json> quickParseJson(std::string_view text, int maxDepth);

// The reader itself, for readers that walk a text of their own: each call reads one piece at
// the current place and returns false to give up, leaving the place undefined.
class QuickJsonCursor {
 public:
  QuickJsonCursor(std::string_view text, int maxDepth);

  void skipBlanks();
  bool atEnd() const { return m_at == m_end; }
  // The next character, or '\0' at the end.
  char peek() const { return m_at == m_end ? '\0' : *m_at; }
  bool consume(char c) {
    if (m_at == m_end || *m_at != c) return false;
    ++m_at;
    return true;
  }
  // A string at the current place (its opening quote included).
  bool readString(std::string& out);
  // A value nested `depth` levels below the top.
  bool readValue(Json& out, int depth);

 private:
  bool readWord(std::string_view word, Json& out, Json value);
  bool readObject(Json& out, int depth);
  bool readArray(Json& out, int depth);
  bool readNumber(Json& out);

  const char* m_at;
  const char* m_end;
  int m_maxDepth;
  std::deque<std::vector<std::pair<std::string, Json>>> m_gathered;  // growing keeps each list in place
};

}  // namespace ombrel
