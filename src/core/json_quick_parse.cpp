#include "core/json_quick_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"

namespace ombrel {

namespace {
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

QuickJsonCursor::QuickJsonCursor(std::string_view text, int maxDepth)
    : m_at(text.data()), m_end(text.data() + text.size()), m_maxDepth(maxDepth) {}

void QuickJsonCursor::skipBlanks() {
  while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
}

bool QuickJsonCursor::readValue(Json& out, int depth) {
  if (m_at == m_end) return false;
  switch (*m_at) {
    case '{':
      return readObject(out, depth + 1);
    case '[':
      return readArray(out, depth + 1);
    case '"': {
      std::string text;
      if (!readString(text)) return false;
      out = Json(std::move(text));
      return true;
    }
    case 't':
      return readWord("true", out, Json(true));
    case 'f':
      return readWord("false", out, Json(false));
    case 'n':
      return readWord("null", out, Json(nullptr));
    default:
      return readNumber(out);
  }
}

bool QuickJsonCursor::readWord(std::string_view word, Json& out, Json value) {
  if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word) return false;
  m_at += word.size();
  out = std::move(value);
  return true;
}

// An object's members are gathered first and the object made once they are all known: the
// ordered map keeps its keys as constants, so growing it one member at a time would copy
// every key already in it each time it grows. One gathering list serves each depth.
bool QuickJsonCursor::readObject(Json& out, int depth) {
  if (depth > m_maxDepth) return false;
  ++m_at;  // '{'
  out = Json(Json::value_t::object);
  skipBlanks();
  if (m_at != m_end && *m_at == '}') {
    ++m_at;
    return true;
  }
  if (m_gathered.size() <= static_cast<std::size_t>(depth)) m_gathered.resize(static_cast<std::size_t>(depth) + 1);
  auto& members = m_gathered[static_cast<std::size_t>(depth)];
  members.clear();
  const auto made = [&] {
    auto& object = out.get_ref<Json::object_t&>();
    object.reserve(members.size());
    for (auto& member : members) object.emplace_back(std::move(member.first), std::move(member.second));
    members.clear();
    return true;
  };
  while (true) {
    std::string key;
    if (!readString(key)) return false;
    skipBlanks();
    if (m_at == m_end || *m_at != ':') return false;
    ++m_at;
    skipBlanks();
    Json value;
    if (!readValue(value, depth)) return false;
    const auto same = std::find_if(members.begin(), members.end(), [&](const auto& kept) { return kept.first == key; });
    if (same != members.end()) {
      same->second = std::move(value);
    } else {
      members.emplace_back(std::move(key), std::move(value));
    }
    skipBlanks();
    if (m_at == m_end) return false;
    if (*m_at == '}') {
      ++m_at;
      return made();
    }
    if (*m_at != ',') return false;
    ++m_at;
    skipBlanks();
  }
}

bool QuickJsonCursor::readArray(Json& out, int depth) {
  if (depth > m_maxDepth) return false;
  ++m_at;  // '['
  out = Json(Json::value_t::array);
  auto& values = out.get_ref<Json::array_t&>();
  skipBlanks();
  if (m_at != m_end && *m_at == ']') {
    ++m_at;
    return true;
  }
  while (true) {
    values.emplace_back();
    if (!readValue(values.back(), depth)) return false;
    skipBlanks();
    if (m_at == m_end) return false;
    if (*m_at == ']') {
      ++m_at;
      return true;
    }
    if (*m_at != ',') return false;
    ++m_at;
    skipBlanks();
  }
}

bool QuickJsonCursor::readString(std::string& out) {
  if (m_at == m_end || *m_at != '"') return false;
  ++m_at;  // '"'
  const char* run = m_at;
  while (true) {
    if (m_at == m_end) return false;
    const auto c = static_cast<unsigned char>(*m_at);
    if (c == '"') {
      out.append(run, m_at);
      ++m_at;
      return true;
    }
    if (c < 0x20) return false;
    if (c >= 0x80) {
      const std::size_t length = validSequenceLength(std::string_view(m_at, static_cast<std::size_t>(m_end - m_at)), 0);
      if (length == 0) return false;
      m_at += length;
      continue;
    }
    if (c != '\\') {
      ++m_at;
      continue;
    }
    out.append(run, m_at);
    if (++m_at == m_end) return false;
    switch (*m_at) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        return false;  // \u and anything unknown: the library's parser decides
    }
    run = ++m_at;
  }
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, stored as the library stores it.
bool QuickJsonCursor::readNumber(Json& out) {
  const char* start = m_at;
  const bool negative = m_at != m_end && *m_at == '-';
  if (negative) ++m_at;
  if (m_at == m_end || !isDigit(*m_at)) return false;
  if (*m_at == '0') {
    ++m_at;
  } else {
    while (m_at != m_end && isDigit(*m_at)) ++m_at;
  }
  bool whole = true;
  if (m_at != m_end && *m_at == '.') {
    whole = false;
    ++m_at;
    if (m_at == m_end || !isDigit(*m_at)) return false;
    while (m_at != m_end && isDigit(*m_at)) ++m_at;
  }
  if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
    whole = false;
    ++m_at;
    if (m_at != m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
    if (m_at == m_end || !isDigit(*m_at)) return false;
    while (m_at != m_end && isDigit(*m_at)) ++m_at;
  }
  if (whole) {
    if (negative) {
      std::int64_t value = 0;
      const auto [end, error] = std::from_chars(start, m_at, value);
      if (error != std::errc() || end != m_at) return false;
      out = Json(value);
    } else {
      std::uint64_t value = 0;
      const auto [end, error] = std::from_chars(start, m_at, value);
      if (error != std::errc() || end != m_at) return false;
      out = Json(value);
    }
    return true;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(start, m_at, value);
  if (error != std::errc() || end != m_at || !std::isfinite(value)) return false;
  out = Json(value);
  return true;
}

std::optional<Json> quickParseJson(std::string_view text, int maxDepth) {
  if (!text.empty() && static_cast<unsigned char>(text.front()) == 0xEF) return std::nullopt;  // a byte order mark
  QuickJsonCursor cursor(text, maxDepth);
  Json value;
  cursor.skipBlanks();
  if (!cursor.readValue(value, 0)) return std::nullopt;
  cursor.skipBlanks();
  if (!cursor.atEnd()) return std::nullopt;
  return value;
}

}  // namespace ombrel
