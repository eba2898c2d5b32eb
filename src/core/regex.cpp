#include "core/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

namespace ombrel {

struct Regex::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

namespace {

struct MatchData {
  explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* data;
};

PCRE2_SPTR bytes(std::string_view text) {
  return reinterpret_cast<PCRE2_SPTR>(text.data());
}

}  // namespace

Result<Regex> Regex::compile(std::string_view pattern, bool caseless) {
  uint32_t options = PCRE2_DOLLAR_ENDONLY;
  if (caseless) options |= PCRE2_CASELESS;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(bytes(pattern), pattern.size(), options, &errorCode, &errorOffset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    return Result<Regex>::failure("Invalid pattern " + std::string(pattern) + " at offset " + std::to_string(errorOffset) + ": " +
                                  reinterpret_cast<const char*>(message));
  }
  // The JIT is an optimisation only; without it (an unsupported CPU) the interpreter runs.
  (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  auto shared = std::make_shared<Code>();
  shared->code = code;
  return Result<Regex>::success(Regex(std::string(pattern), std::move(shared)));
}

Regex Regex::fromLiteral(std::string_view pattern, bool caseless) {
  auto compiled = compile(pattern, caseless);
  if (!compiled) throw std::logic_error(compiled.error());
  return std::move(compiled).value();
}

bool Regex::fullMatch(std::string_view subject) const {
  MatchData match(m_code->code);
  const int rc =
      pcre2_match(m_code->code, bytes(subject), subject.size(), 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED, match.data, nullptr);
  return rc >= 0;
}

bool Regex::search(std::string_view subject) const {
  MatchData match(m_code->code);
  return pcre2_match(m_code->code, bytes(subject), subject.size(), 0, 0, match.data, nullptr) >= 0;
}

std::string Regex::replaceAll(std::string_view subject, const std::function<std::string(const Match&)>& replacement) const {
  MatchData match(m_code->code);
  std::string out;
  out.reserve(subject.size());
  std::size_t copiedUpTo = 0;
  std::size_t searchFrom = 0;
  while (searchFrom <= subject.size()) {
    const int rc = pcre2_match(m_code->code, bytes(subject), subject.size(), searchFrom, 0, match.data, nullptr);
    if (rc < 0) break;  // no further match, or the engine gave up: keep the rest as it is
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(match.data);
    const std::size_t groupCount = pcre2_get_ovector_count(match.data);
    Match found;
    found.m_groups.reserve(groupCount);
    for (std::size_t i = 0; i < groupCount; ++i) {
      const PCRE2_SIZE start = offsets[2 * i], end = offsets[2 * i + 1];
      found.m_groups.push_back(start == PCRE2_UNSET ? std::string_view() : subject.substr(start, end - start));
    }
    const std::size_t start = offsets[0], end = offsets[1];
    out.append(subject.substr(copiedUpTo, start - copiedUpTo));
    out.append(replacement(found));
    copiedUpTo = end;
    // An empty match must still move the search forward.
    searchFrom = end > start ? end : end + 1;
    if (end == start && start < subject.size()) {
      out.push_back(subject[start]);
      copiedUpTo = start + 1;
    }
  }
  if (copiedUpTo < subject.size()) out.append(subject.substr(copiedUpTo));
  return out;
}

}  // namespace ombrel
