#pragma once
// One field list per record, written once and walked by several visitors, so that reading,
// checking and writing a record cannot drift apart and its JSON keys keep the listed order.
//
// A record is described by a function template found by argument-dependent lookup:
//
//   template <class V>
//   void describe(V& v, Person& r) {
//     v.text("firstName", r.firstName);
//     v.number("income", r.income, check::kNonNegative);
//     v.list("children", r.children);           // each row described by its own describe()
//   }
//
// The visitors:
// - `JsonReader` reads a JSON object into the record, failing with "{path}: {rule}"
//   (check::CheckFailure) on the first value that does not fit.
// - `RecordChecker` applies the same rules, with the same paths and texts, to a record already
//   in memory, without turning it into JSON.
// - `JsonWriter` writes the record as a JSON object, keys in the listed order; an absent
//   optional field and an empty `optionalList` are left out.
// - `KeyLister` lists the top-level keys in order.
//
// A plain field is required and an optional one may be absent, except `list` (empty when
// absent) and `flag` (false when absent). `requiredList` and `strings` of a plain vector must
// be present; `recordOrNull` must be present and may be null, which is its empty form.
//
// `record` and `list` also take a describing function in place of the row type's own
// describe(): a record written under another shape (a subset of its fields, say) lists that
// shape once, next to the record that holds it. `value` takes a kind: a small type with
// static `read(const Json&, const std::string& path)`, `write(const T&)` and
// `validate(const T&, const std::string& path)` for a field whose JSON form is not one of the
// plain shapes (a filing status, a number-or-object).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/json_check.h"

namespace ombrel::described {

using Choices = std::initializer_list<std::string_view>;
using check::kAny;
using check::Range;

// The row type's own describe(), found by argument-dependent lookup.
struct OwnDescription {
  template <class V, class T>
  void operator()(V& v, T& row) const {
    describe(v, row);
  }
};

// The common case of the number rules, shared by the readers: the value when it is a finite
// number within its range (and whole, for an integer), nothing when a rule's message is due.
inline std::optional<double> fittingNumber(const Json& value, Range range) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number) || !check::within(number, range)) return std::nullopt;
  return number;
}
inline std::optional<double> fittingInteger(const Json& value, Range range) {
  const auto number = fittingNumber(value, range);
  if (!number || *number != std::floor(*number)) return std::nullopt;
  return number;
}

class JsonReader {
 public:
  JsonReader(const Json& object, std::string path) : m_object(object), m_root(std::move(path)) {
    if (!object.is_object()) check::fail(m_root, "expected an object");
  }

  void number(std::string_view key, double& out, Range range = kAny) { out = numberAt(need(key), key, range); }
  void number(std::string_view key, std::optional<double>& out, Range range = kAny) {
    out.reset();
    if (const Json* value = get(key)) out = numberAt(*value, key, range);
  }
  void integer(std::string_view key, int& out, Range range = kAny) { out = static_cast<int>(integerAt(need(key), key, range)); }
  void integer(std::string_view key, std::optional<int>& out, Range range = kAny) {
    out.reset();
    if (const Json* value = get(key)) out = static_cast<int>(integerAt(*value, key, range));
  }
  void text(std::string_view key, std::string& out) { out = textAt(need(key), key); }
  void text(std::string_view key, std::optional<std::string>& out) {
    out.reset();
    if (const Json* value = get(key)) out = textAt(*value, key);
  }
  void choice(std::string_view key, std::string& out, Choices allowed) { out = check::oneOf(need(key), at(key), allowed); }
  void choice(std::string_view key, std::optional<std::string>& out, Choices allowed) {
    out.reset();
    if (const Json* value = get(key)) out = check::oneOf(*value, at(key), allowed);
  }
  void boolean(std::string_view key, bool& out) { out = booleanAt(need(key), key); }
  // A boolean that is false when absent.
  void flag(std::string_view key, bool& out) {
    const Json* value = get(key);
    out = value && booleanAt(*value, key);
  }
  void flag(std::string_view key, std::optional<bool>& out) {
    out.reset();
    if (const Json* value = get(key)) out = booleanAt(*value, key);
  }
  void strings(std::string_view key, std::optional<std::vector<std::string>>& out) {
    out.reset();
    if (const Json* value = get(key)) readStrings(*value, key, out.emplace());
  }
  void strings(std::string_view key, std::vector<std::string>& out) { readStrings(need(key), key, out); }
  template <class Kind, class T>
  void value(std::string_view key, T& out, Kind) {
    out = Kind::read(need(key), at(key));
  }
  template <class Kind, class T>
  void value(std::string_view key, std::optional<T>& out, Kind) {
    out.reset();
    if (const Json* found = get(key)) out = Kind::read(*found, at(key));
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, T& out, Describe describeRow = {}) {
    JsonReader child(need(key), this, key);
    describeRow(child, out);
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, std::optional<T>& out, Describe describeRow = {}) {
    out.reset();
    const Json* value = get(key);
    if (!value) return;
    JsonReader child(*value, this, key);
    out.emplace();
    describeRow(child, *out);
  }
  // A list that is empty when absent.
  template <class T, class Describe = OwnDescription>
  void list(std::string_view key, std::vector<T>& out, Describe describeRow = {}) {
    out.clear();
    if (const Json* value = get(key)) readRows(*value, key, out, describeRow);
  }
  // A list that must be present; it may be empty.
  template <class T, class Describe = OwnDescription>
  void requiredList(std::string_view key, std::vector<T>& out, Describe describeRow = {}) {
    out.clear();
    readRows(need(key), key, out, describeRow);
  }
  // Same as list when reading; JsonWriter leaves an empty one out.
  template <class T, class Describe = OwnDescription>
  void optionalList(std::string_view key, std::vector<T>& out, Describe describeRow = {}) {
    list(key, out, describeRow);
  }
  // A record that must be present, where null stands for "none".
  template <class T, class Describe = OwnDescription>
  void recordOrNull(std::string_view key, std::optional<T>& out, Describe describeRow = {}) {
    out.reset();
    const Json* found = member(key);
    if (!found) check::fail(at(key), "required");
    if (found->is_null()) return;
    JsonReader child(*found, this, key);
    out.emplace();
    describeRow(child, *out);
  }
  // For records that accept no keys but their own.
  void noOtherKeys() const {
    const auto& members = m_object.get_ref<const Json::object_t&>();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (!seen(i)) check::fail(at(members.begin()[static_cast<std::ptrdiff_t>(i)].first), "unrecognized key");
    }
  }

 private:
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  // The member `key` of `parent`, or its row `row` of the list under `key`. Its path is made
  // only when a message needs it: reading a valid document builds no path texts.
  JsonReader(const Json& object, const JsonReader* parent, std::string_view key, std::size_t row = kNoRow)
      : m_object(object), m_parent(parent), m_key(key), m_row(row) {
    if (!object.is_object()) check::fail(path(), "expected an object");
  }

  std::string path() const {
    if (!m_parent) return m_root;
    const std::string member = m_parent->at(m_key);
    return m_row == kNoRow ? member : check::index(member, m_row);
  }
  std::string at(std::string_view key) const { return check::join(path(), key); }

  // The member `key`, marked as read, or nullptr when absent. Records are mostly written in
  // their listed order, so the member after the last one read is tried first.
  const Json* member(std::string_view key) {
    const auto& members = m_object.get_ref<const Json::object_t&>();
    const auto name = [&](std::size_t i) -> const std::string& { return members.begin()[static_cast<std::ptrdiff_t>(i)].first; };
    std::size_t index = m_next;
    if (index >= members.size() || name(index) != key) {
      index = 0;
      while (index < members.size() && name(index) != key) ++index;
      if (index == members.size()) return nullptr;
    }
    m_next = index + 1;
    markSeen(index);
    return &members.begin()[static_cast<std::ptrdiff_t>(index)].second;
  }
  // A member, or null when absent; null members count as absent, as JSON writers often emit
  // them for "not set".
  const Json* get(std::string_view key) {
    const Json* found = member(key);
    return found && !found->is_null() ? found : nullptr;
  }
  // The members read, by position, for noOtherKeys: the first 64 in a mask, any others listed.
  void markSeen(std::size_t index) {
    if (index < 64) {
      m_seenMask |= std::uint64_t{1} << index;
    } else {
      m_seenPast64.push_back(index);
    }
  }
  bool seen(std::size_t index) const {
    if (index < 64) return (m_seenMask >> index) & 1U;
    return std::find(m_seenPast64.begin(), m_seenPast64.end(), index) != m_seenPast64.end();
  }
  const Json& need(std::string_view key) {
    const Json* value = get(key);
    if (!value) check::fail(at(key), "required");
    return *value;
  }

  // Each reader takes the common case first and leaves the message to the checks.
  double numberAt(const Json& value, std::string_view key, Range range) const {
    if (const auto number = fittingNumber(value, range)) return *number;
    const std::string path = at(key);
    return check::inRange(check::number(value, path), path, range);
  }
  double integerAt(const Json& value, std::string_view key, Range range) const {
    if (const auto number = fittingInteger(value, range)) return *number;
    const std::string path = at(key);
    return check::inRange(check::integer(value, path), path, range);
  }
  std::string textAt(const Json& value, std::string_view key) const {
    if (value.is_string()) return value.get<std::string>();
    return check::string(value, at(key));
  }
  bool booleanAt(const Json& value, std::string_view key) const {
    if (value.is_boolean()) return value.get<bool>();
    return check::boolean(value, at(key));
  }
  void readStrings(const Json& value, std::string_view key, std::vector<std::string>& out) const {
    if (!value.is_array()) check::array(value, at(key));
    out.clear();
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_string()) check::string(value[i], check::index(at(key), i));
      out.push_back(value[i].get<std::string>());
    }
  }
  template <class T, class Describe>
  void readRows(const Json& value, std::string_view key, std::vector<T>& out, Describe& describeRow) const {
    if (!value.is_array()) check::array(value, at(key));
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      JsonReader child(value[i], this, key, i);
      describeRow(child, out.emplace_back());
    }
  }

  const Json& m_object;
  std::string m_root;  // the path of a reader made with one
  const JsonReader* m_parent = nullptr;
  std::string_view m_key;
  std::size_t m_row = kNoRow;
  std::size_t m_next = 0;  // the position after the member read last
  std::uint64_t m_seenMask = 0;
  std::vector<std::size_t> m_seenPast64;
};

class JsonWriter {
 public:
  explicit JsonWriter(Json& out) : m_out(out) { m_out = Json::object(); }

  void number(std::string_view key, const double& value, Range = kAny) { put(key, value); }
  void number(std::string_view key, const std::optional<double>& value, Range = kAny) {
    if (value) put(key, *value);
  }
  void integer(std::string_view key, const int& value, Range = kAny) { put(key, value); }
  void integer(std::string_view key, const std::optional<int>& value, Range = kAny) {
    if (value) put(key, *value);
  }
  void text(std::string_view key, const std::string& value) { put(key, value); }
  void text(std::string_view key, const std::optional<std::string>& value) {
    if (value) put(key, *value);
  }
  void choice(std::string_view key, const std::string& value, Choices) { put(key, value); }
  void choice(std::string_view key, const std::optional<std::string>& value, Choices) {
    if (value) put(key, *value);
  }
  void boolean(std::string_view key, const bool& value) { put(key, value); }
  // A boolean written only when true.
  void flag(std::string_view key, const bool& value) {
    if (value) put(key, true);
  }
  void flag(std::string_view key, const std::optional<bool>& value) {
    if (value) put(key, *value);
  }
  void strings(std::string_view key, const std::optional<std::vector<std::string>>& value) {
    if (value) put(key, *value);
  }
  void strings(std::string_view key, const std::vector<std::string>& value) { put(key, value); }
  template <class Kind, class T>
  void value(std::string_view key, const T& field, Kind) {
    put(key, Kind::write(field));
  }
  template <class Kind, class T>
  void value(std::string_view key, const std::optional<T>& field, Kind) {
    if (field) put(key, Kind::write(*field));
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, T& value, Describe describeRow = {}) {
    put(key, write(value, describeRow));
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, std::optional<T>& value, Describe describeRow = {}) {
    if (value) record(key, *value, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void list(std::string_view key, std::vector<T>& rows, Describe describeRow = {}) {
    Json out = Json::array();
    for (auto& row : rows) out.push_back(write(row, describeRow));
    put(key, std::move(out));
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
      put(key, nullptr);
    }
  }
  void noOtherKeys() const {}

  // The record as a JSON object. The visitor only reads it.
  template <class T, class Describe = OwnDescription>
  static Json write(const T& record, Describe describeRow = {}) {
    Json out;
    JsonWriter writer(out);
    describeRow(writer, const_cast<T&>(record));
    return out;
  }

 private:
  void put(std::string_view key, Json value) { m_out[std::string(key)] = std::move(value); }
  Json& m_out;
};

// The rules JsonReader applies to a value, applied to a record already typed: the same checks
// in the same order with the same paths and messages, so checking a record gives the answer
// reading its JSON would.
class RecordChecker {
 public:
  explicit RecordChecker(std::string path) : m_path(std::move(path)) {}

  void number(std::string_view key, const double& value, Range range = kAny) { checkNumber(at(key), value, range); }
  void number(std::string_view key, const std::optional<double>& value, Range range = kAny) {
    if (value) checkNumber(at(key), *value, range);
  }
  void integer(std::string_view key, const int& value, Range range = kAny) { check::inRange(value, at(key), range); }
  void integer(std::string_view key, const std::optional<int>& value, Range range = kAny) {
    if (value) check::inRange(*value, at(key), range);
  }
  template <class T>
  void text(std::string_view, const T&) {}
  void choice(std::string_view key, const std::string& value, Choices allowed) { check::oneOf(Json(value), at(key), allowed); }
  void choice(std::string_view key, const std::optional<std::string>& value, Choices allowed) {
    if (value) check::oneOf(Json(*value), at(key), allowed);
  }
  template <class T>
  void boolean(std::string_view, const T&) {}
  template <class T>
  void flag(std::string_view, const T&) {}
  template <class T>
  void strings(std::string_view, const T&) {}
  template <class Kind, class T>
  void value(std::string_view key, const T& field, Kind) {
    Kind::validate(field, at(key));
  }
  template <class Kind, class T>
  void value(std::string_view key, const std::optional<T>& field, Kind) {
    if (field) Kind::validate(*field, at(key));
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, T& value, Describe describeRow = {}) {
    RecordChecker child(at(key));
    describeRow(child, value);
  }
  template <class T, class Describe = OwnDescription>
  void record(std::string_view key, std::optional<T>& value, Describe describeRow = {}) {
    if (value) record(key, *value, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void list(std::string_view key, std::vector<T>& rows, Describe describeRow = {}) {
    const std::string path = at(key);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      RecordChecker child(check::index(path, i));
      describeRow(child, rows[i]);
    }
  }
  template <class T, class Describe = OwnDescription>
  void requiredList(std::string_view key, std::vector<T>& rows, Describe describeRow = {}) {
    list(key, rows, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void optionalList(std::string_view key, std::vector<T>& rows, Describe describeRow = {}) {
    list(key, rows, describeRow);
  }
  template <class T, class Describe = OwnDescription>
  void recordOrNull(std::string_view key, std::optional<T>& value, Describe describeRow = {}) {
    record(key, value, describeRow);
  }
  void noOtherKeys() const {}

  // A number the JSON form could hold: finite and within its range.
  static void checkNumber(const std::string& path, double value, Range range) {
    if (!std::isfinite(value)) check::fail(path, "expected a finite number");
    check::inRange(value, path, range);
  }

  // Checks a record; the visitor only reads it.
  template <class T, class Describe = OwnDescription>
  static void checkRecord(const T& record, Describe describeRow = {}) {
    RecordChecker checker("");
    describeRow(checker, const_cast<T&>(record));
  }

 private:
  std::string at(std::string_view key) const { return check::join(m_path, key); }

  std::string m_path;
};

// Collects the keys a record describes, in order, without looking inside them.
class KeyLister {
 public:
  template <class... Rest>
  void number(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void integer(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void text(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class T>
  void choice(std::string_view key, T&, Choices) {
    add(key);
  }
  template <class... Rest>
  void boolean(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void flag(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void strings(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void value(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void record(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void list(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void requiredList(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void optionalList(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void recordOrNull(std::string_view key, Rest&&...) {
    add(key);
  }
  void noOtherKeys() const {}

  std::vector<std::string> keys;

 private:
  void add(std::string_view key) { keys.emplace_back(key); }
};

}  // namespace ombrel::described
