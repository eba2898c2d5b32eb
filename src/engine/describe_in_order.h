#pragma once
// Reads a described record straight from its document text, without building the JSON tree
// first, when the text lists the record's keys in the described order, as every text written
// from the same description does. It gives up on anything else — keys in another order, a key
// the list does not name, a value a rule refuses, text the quick reader leaves to the library
// — and the caller then reads the text the ordinary way (parseJson and JsonReader), which finds
// the same record or says what is wrong. A record it does read is the one JsonReader reads.

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_parse.h"
#include "core/json_quick_parse.h"
#include "engine/describe.h"

namespace ombrel::described {

class InOrderTextReader {
 public:
  template <class T, class Describe = OwnDescription>
  static std::optional<T> read(std::string_view text, Describe describeRow = {}) {
    QuickJsonCursor cursor(text, kMaxJsonDepth);
    T record;
    try {
      readRecord(cursor, record, 1, describeRow);
    } catch (const GiveUp&) {
      return std::nullopt;
    } catch (const check::CheckFailure&) {  // a kind's own reading refused its value
      return std::nullopt;
    }
    cursor.skipBlanks();
    if (!cursor.atEnd()) return std::nullopt;
    return record;
  }

  void number(std::string_view key, double& out, Range range = kAny) { out = numberOf(requiredScalar(key), range); }
  void number(std::string_view key, std::optional<double>& out, Range range = kAny) {
    out.reset();
    if (const Json* value = optionalScalar(key)) out = numberOf(*value, range);
  }
  void integer(std::string_view key, int& out, Range range = kAny) { out = integerOf(requiredScalar(key), range); }
  void integer(std::string_view key, std::optional<int>& out, Range range = kAny) {
    out.reset();
    if (const Json* value = optionalScalar(key)) out = integerOf(*value, range);
  }
  void text(std::string_view key, std::string& out) { out = textOf(requiredScalar(key)); }
  void text(std::string_view key, std::optional<std::string>& out) {
    out.reset();
    if (const Json* value = optionalScalar(key)) out = textOf(*value);
  }
  void choice(std::string_view key, std::string& out, Choices allowed) { out = choiceOf(requiredScalar(key), allowed); }
  void choice(std::string_view key, std::optional<std::string>& out, Choices allowed) {
    out.reset();
    if (const Json* value = optionalScalar(key)) out = choiceOf(*value, allowed);
  }
  void boolean(std::string_view key, bool& out) { out = booleanOf(requiredScalar(key)); }
  void flag(std::string_view key, bool& out) {
    const Json* value = optionalScalar(key);
    out = value && booleanOf(*value);
  }
  void flag(std::string_view key, std::optional<bool>& out) {
    out.reset();
    if (const Json* value = optionalScalar(key)) out = booleanOf(*value);
  }
  void strings(std::string_view key, std::optional<std::vector<std::string>>& out) {
    out.reset();
    if (const Json* value = optionalScalar(key)) stringsOf(*value, out.emplace());
  }
  void strings(std::string_view key, std::vector<std::string>& out) { stringsOf(requiredScalar(key), out); }
  template <class Kind, class T>
  void value(std::string_view key, T& out, Kind) {
    out = Kind::read(requiredScalar(key), std::string());
  }
  template <class Kind, class T>
  void value(std::string_view key, std::optional<T>& out, Kind) {
    out.reset();
    if (const Json* found = optionalScalar(key)) out = Kind::read(*found, std::string());
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, T& out, Describe describeRow = {}) {
    if (!present(key) || isNull()) giveUp();
    readRecord(m_cursor, out, m_depth + 1, describeRow);
    next();
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, std::optional<T>& out, Describe describeRow = {}) {
    out.reset();
    if (!present(key)) return;
    if (!skippedNull()) readRecord(m_cursor, out.emplace(), m_depth + 1, describeRow);
    next();
  }
  template <class T, class Describe = OwnDescription>
  void list(std::string_view key, std::vector<T>& out, Describe describeRow = {}) {
    out.clear();
    if (!present(key)) return;
    if (!skippedNull()) readRows(out, describeRow);
    next();
  }
  template <class T, class Describe = OwnDescription>
  void requiredList(std::string_view key, std::vector<T>& out, Describe describeRow = {}) {
    out.clear();
    if (!present(key) || isNull()) giveUp();
    readRows(out, describeRow);
    next();
  }
  template <class T, class Describe = OwnDescription>
  void optionalList(std::string_view key, std::vector<T>& out, Describe describeRow = {}) {
    list(key, out, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void recordOrNull(std::string_view key, std::optional<T>& out, Describe describeRow = {}) {
    out.reset();
    if (!present(key)) giveUp();
    if (!skippedNull()) readRecord(m_cursor, out.emplace(), m_depth + 1, describeRow);
    next();
  }
  // Every key of the text is a described one, or reading has given up by the record's end.
  void noOtherKeys() const {}

 private:
  struct GiveUp {};
  [[noreturn]] static void giveUp() { throw GiveUp{}; }

  InOrderTextReader(QuickJsonCursor& cursor, int depth) : m_cursor(cursor), m_depth(depth) {}

  // The record at the cursor, an object whose members come in the described order.
  template <class T, class Describe>
  static void readRecord(QuickJsonCursor& cursor, T& out, int depth, Describe& describeRow) {
    if (depth > kMaxJsonDepth) giveUp();
    cursor.skipBlanks();
    if (!cursor.consume('{')) giveUp();
    InOrderTextReader reader(cursor, depth);
    cursor.skipBlanks();
    if (cursor.consume('}')) {
      reader.m_closed = true;
    } else {
      reader.readKey();
    }
    describeRow(reader, out);
    if (!reader.m_closed) giveUp();  // a key left over: one not described, or out of order
  }

  template <class T, class Describe>
  void readRows(std::vector<T>& out, Describe& describeRow) {
    if (!m_cursor.consume('[')) giveUp();
    m_cursor.skipBlanks();
    if (m_cursor.consume(']')) return;
    while (true) {
      readRecord(m_cursor, out.emplace_back(), m_depth + 2, describeRow);
      m_cursor.skipBlanks();
      if (m_cursor.consume(']')) return;
      if (!m_cursor.consume(',')) giveUp();
    }
  }

  void readKey() {
    m_key.clear();
    if (!m_cursor.readString(m_key)) giveUp();
    m_cursor.skipBlanks();
    if (!m_cursor.consume(':')) giveUp();
    m_cursor.skipBlanks();
  }
  // After a member's value: the next member's key, or the record's end.
  void next() {
    m_cursor.skipBlanks();
    if (m_cursor.consume(',')) {
      m_cursor.skipBlanks();
      readKey();
    } else if (m_cursor.consume('}')) {
      m_closed = true;
    } else {
      giveUp();
    }
  }
  // Whether the next member is `key`; the cursor is then at its value.
  bool present(std::string_view key) const { return !m_closed && m_key == key; }
  bool isNull() const { return m_cursor.peek() == 'n'; }
  // A null value, read: null stands for absent.
  bool skippedNull() {
    if (!isNull()) return false;
    if (!m_cursor.readValue(m_value, m_depth) || !m_value.is_null()) giveUp();
    return true;
  }

  // The value of `key`, or nullptr when it is absent or null.
  const Json* optionalScalar(std::string_view key) {
    if (!present(key)) return nullptr;
    if (!m_cursor.readValue(m_value, m_depth)) giveUp();
    next();
    return m_value.is_null() ? nullptr : &m_value;
  }
  const Json& requiredScalar(std::string_view key) {
    const Json* value = optionalScalar(key);
    if (!value) giveUp();
    return *value;
  }

  // The same rules as JsonReader's; what they refuse is left to it, for its message.
  static double numberOf(const Json& value, Range range) {
    const auto number = fittingNumber(value, range);
    if (!number) giveUp();
    return *number;
  }
  static int integerOf(const Json& value, Range range) {
    const auto number = fittingInteger(value, range);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) giveUp();
    return static_cast<int>(*number);
  }
  static std::string textOf(const Json& value) {
    if (!value.is_string()) giveUp();
    return value.get<std::string>();
  }
  static std::string choiceOf(const Json& value, Choices allowed) {
    std::string text = textOf(value);
    for (const auto& candidate : allowed) {
      if (text == candidate) return text;
    }
    giveUp();
  }
  static bool booleanOf(const Json& value) {
    if (!value.is_boolean()) giveUp();
    return value.get<bool>();
  }
  static void stringsOf(const Json& value, std::vector<std::string>& out) {
    if (!value.is_array()) giveUp();
    out.clear();
    out.reserve(value.size());
    for (const Json& item : value) out.push_back(textOf(item));
  }

  QuickJsonCursor& m_cursor;
  int m_depth;
  std::string m_key;      // the next member's key
  bool m_closed = false;  // the record's closing brace is read
  Json m_value;           // the last scalar read
};

}  // namespace ombrel::described
