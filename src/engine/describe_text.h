#pragma once
// The document text of a described record (toDocumentText of what JsonWriter writes: two-space
// indentation, keys in the listed order), written straight from the record without building
// the JSON tree first. A large result printed once, as the command line does, costs a fraction
// of the allocations that way. Scalars go through the JSON library's own serializer, so every
// number and string reads exactly as in the tree's text.
//
// `Amounts` says how a number is written: a type with static `Json number(double)` for each
// floating-point field and `void normalize(Json&)` for the values a kind or a list of text
// writes as JSON (the result's records write whole amounts as integers, say). Text and keys
// that need no escaping are copied straight in, as the serializer would write them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "engine/describe.h"

namespace ombrel::described {

// Numbers as they are.
struct PlainAmounts {
  static Json number(double value) { return Json(value); }
  static void normalize(Json&) {}
};

template <class Amounts = PlainAmounts>
class JsonTextWriter {
 public:
  using Serializer = nlohmann::detail::serializer<Json>;

  // The record's text appended to `out`, as the value of a key whose line is indented by
  // `indent` spaces (0 for a whole document).
  template <class T, class Describe = OwnDescription>
  static void write(std::string& out, const T& record, unsigned indent = 0, Describe describeRow = {}) {
    Serializer serializer(nlohmann::detail::output_adapter<char, std::string>(out), ' ', Json::error_handler_t::replace);
    writeRecord(out, serializer, record, indent, describeRow);
  }

  void number(std::string_view key, const double& value, Range = kAny) { scalar(key, Amounts::number(value)); }
  void number(std::string_view key, const std::optional<double>& value, Range = kAny) {
    if (value) number(key, *value);
  }
  void integer(std::string_view key, const int& value, Range = kAny) { scalar(key, Json(value)); }
  void integer(std::string_view key, const std::optional<int>& value, Range = kAny) {
    if (value) integer(key, *value);
  }
  void text(std::string_view key, const std::string& value) {
    if (!isPlain(value)) {
      scalar(key, Json(value));
      return;
    }
    writeKey(key);
    m_out += '"';
    m_out.append(value);
    m_out += '"';
  }
  void text(std::string_view key, const std::optional<std::string>& value) {
    if (value) text(key, *value);
  }
  void choice(std::string_view key, const std::string& value, Choices) { text(key, value); }
  void choice(std::string_view key, const std::optional<std::string>& value, Choices) {
    if (value) text(key, *value);
  }
  void boolean(std::string_view key, const bool& value) { scalar(key, Json(value)); }
  void flag(std::string_view key, const bool& value) {
    if (value) boolean(key, true);
  }
  void flag(std::string_view key, const std::optional<bool>& value) {
    if (value) boolean(key, *value);
  }
  void strings(std::string_view key, const std::optional<std::vector<std::string>>& value) {
    if (value) strings(key, *value);
  }
  void strings(std::string_view key, const std::vector<std::string>& value) { json(key, Json(value)); }
  template <class Kind, class T>
  void value(std::string_view key, const T& field, Kind) {
    json(key, Kind::write(field));
  }
  template <class Kind, class T>
  void value(std::string_view key, const std::optional<T>& field, Kind) {
    if (field) json(key, Kind::write(*field));
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, T& value, Describe describeRow = {}) {
    writeKey(key);
    writeRecord(m_out, m_serializer, value, m_indent + 2, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, std::optional<T>& value, Describe describeRow = {}) {
    if (value) record(key, *value, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void list(std::string_view key, std::vector<T>& rows, Describe describeRow = {}) {
    writeKey(key);
    if (rows.empty()) {
      m_out += "[]";
      return;
    }
    const unsigned rowIndent = m_indent + 4;
    m_out += "[\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) m_out += ",\n";
      m_out.append(rowIndent, ' ');
      writeRecord(m_out, m_serializer, rows[i], rowIndent, describeRow);
    }
    m_out += '\n';
    m_out.append(m_indent + 2, ' ');
    m_out += ']';
  }
  template <class T, class Describe = OwnDescription>
  void requiredList(std::string_view key, std::vector<T>& rows, Describe describeRow = {}) {
    list(key, rows, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void optionalList(std::string_view key, std::vector<T>& rows, Describe describeRow = {}) {
    if (!rows.empty()) list(key, rows, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void recordOrNull(std::string_view key, std::optional<T>& value, Describe describeRow = {}) {
    if (value) {
      record(key, *value, describeRow);
    } else {
      scalar(key, Json(nullptr));
    }
  }
  void noOtherKeys() const {}

 private:
  JsonTextWriter(std::string& out, Serializer& serializer, unsigned indent)
      : m_out(out), m_serializer(serializer), m_indent(indent) {}

  template <class T, class Describe>
  static void writeRecord(std::string& out, Serializer& serializer, const T& record, unsigned indent, Describe describeRow) {
    JsonTextWriter writer(out, serializer, indent);
    describeRow(writer, const_cast<T&>(record));
    writer.close();
  }

  // Well-formed UTF-8 without control characters, quotes or backslashes: the serializer would
  // write it as it is.
  static bool isPlain(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      if (i + 8 <= text.size() && plainAsciiWord(text.data() + i)) {
        i += 8;
        continue;
      }
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte < 0x80) {
        if (byte < 0x20 || byte == '"' || byte == '\\') return false;
        ++i;
        continue;
      }
      const std::size_t length = validSequenceLength(text, i);
      if (length == 0) return false;
      i += length;
    }
    return true;
  }

  // Whether eight bytes are all printable ASCII other than '"' and '\\', tested at once.
  static bool plainAsciiWord(const char* bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    const bool control = ((word - kOnes * 0x20) & ~word & kHighs) != 0;  // a byte below 0x20
    return (word & kHighs) == 0 && !control && !hasZeroByte(word ^ (kOnes * '"')) && !hasZeroByte(word ^ (kOnes * '\\'));
  }

  // A key of the record: the listed keys are plain names, written as they are; any other goes
  // through the serializer's escaping.
  void writeKey(std::string_view key) {
    const std::size_t start = m_out.size();
    const std::size_t spaces = m_indent + 2;
    if (isPlain(key)) {
      // One growth for the whole line start: `,\n`, the indentation, `"key": `.
      m_out.resize(start + 2 + spaces + key.size() + 4);
      char* at = m_out.data() + start;
      *at++ = m_empty ? '{' : ',';
      *at++ = '\n';
      at = std::fill_n(at, spaces, ' ');
      *at++ = '"';
      at = std::copy(key.begin(), key.end(), at);
      *at++ = '"';
      *at++ = ':';
      *at = ' ';
    } else {
      m_out += m_empty ? "{\n" : ",\n";
      m_out.append(spaces, ' ');
      m_serializer.dump(Json(std::string(key)), true, false, 2, m_indent + 2);
      m_out += ": ";
    }
    m_empty = false;
  }
  void scalar(std::string_view key, const Json& value) {
    writeKey(key);
    m_serializer.dump(value, true, false, 2, m_indent + 2);
  }
  void json(std::string_view key, Json value) {
    Amounts::normalize(value);
    scalar(key, value);
  }
  void close() {
    if (m_empty) {
      m_out += "{}";
      return;
    }
    m_out += '\n';
    m_out.append(m_indent, ' ');
    m_out += '}';
  }

  std::string& m_out;
  Serializer& m_serializer;
  unsigned m_indent;
  bool m_empty = true;
};

}  // namespace ombrel::described
