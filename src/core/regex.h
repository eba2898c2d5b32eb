#pragma once
// Regular expressions over bytes, backed by PCRE2. std::regex is not used anywhere: its
// backtracking recurses once per repeated character and overflows the stack on a prompt or an
// argument of a few hundred kilobytes.
//
// Patterns are compiled in byte mode (no UTF-8 check), so text that is not valid UTF-8 still
// matches; `\d`, `\w`, `\s` and `\b` have their ASCII meaning. "$" matches only at the very end
// of the subject, never before a final line break, as in JavaScript.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ombrel {

class Regex {
 public:
  // The groups of one match: group(0) is the whole match; a group that did not take part is "".
  class Match {
   public:
    std::string_view group(std::size_t index) const { return index < m_groups.size() ? m_groups[index] : std::string_view(); }

   private:
    friend class Regex;
    std::vector<std::string_view> m_groups;
  };

  // Fails with PCRE2's message and the offset for a pattern that does not compile.
  static Result<Regex> compile(std::string_view pattern, bool caseless = false);
  // For patterns written in code: a pattern that does not compile is a programming error.
  static Regex fromLiteral(std::string_view pattern, bool caseless = false);

  // True when the pattern matches the whole subject. A match that hits the engine's limits
  // counts as no match.
  bool fullMatch(std::string_view subject) const;
  // True when the pattern matches somewhere in the subject (same limits as above).
  bool search(std::string_view subject) const;
  // Every non-overlapping match from left to right, replaced by what `replacement` returns.
  // If the engine gives up part-way (its limits), the rest of the subject is kept unchanged.
  std::string replaceAll(std::string_view subject, const std::function<std::string(const Match&)>& replacement) const;

  const std::string& pattern() const { return m_pattern; }

 private:
  struct Code;
  Regex(std::string pattern, std::shared_ptr<const Code> code) : m_pattern(std::move(pattern)), m_code(std::move(code)) {}
  std::string m_pattern;
  std::shared_ptr<const Code> m_code;  // compiled once, shared read-only across threads
};

}  // namespace ombrel
