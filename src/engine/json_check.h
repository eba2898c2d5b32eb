#pragma once
// Strict readers for validating engine records given as JSON (rules files, the computation
// input). Each reader checks one value and throws CheckFailure with "{path}: {rule}" when it
// does not fit; the public parse functions catch it and return the message, so no exception
// leaves the engine. Paths read like "federalBrackets.single[6].max".

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace ombrel::check {

struct CheckFailure {
  std::string message;
};

[[noreturn]] inline void fail(const std::string& path, std::string_view rule) {
  throw CheckFailure{(path.empty() ? std::string() : path + ": ") + std::string(rule)};
}

inline std::string join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
inline std::string index(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

inline const Json& object(const Json& value, const std::string& path) {
  if (!value.is_object()) fail(path, "expected an object");
  return value;
}
inline const Json& array(const Json& value, const std::string& path) {
  if (!value.is_array()) fail(path, "expected a list");
  return value;
}

// The member, or null when absent. Null members count as absent, as JSON writers often emit
// them for "not set".
inline const Json* member(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}
inline const Json& required(const Json& object, const std::string& path, std::string_view key) {
  const Json* value = member(object, key);
  if (!value) fail(join(path, key), "required");
  return *value;
}

inline double number(const Json& value, const std::string& path) {
  if (!value.is_number()) fail(path, "expected a number");
  const double result = value.get<double>();
  if (!std::isfinite(result)) fail(path, "expected a finite number");
  return result;
}
inline double integer(const Json& value, const std::string& path) {
  const double result = number(value, path);
  if (result != std::floor(result)) fail(path, "expected an integer");
  return result;
}
inline std::string string(const Json& value, const std::string& path) {
  if (!value.is_string()) fail(path, "expected a string");
  return value.get<std::string>();
}
inline bool boolean(const Json& value, const std::string& path) {
  if (!value.is_boolean()) fail(path, "expected a boolean");
  return value.get<bool>();
}
inline std::string oneOf(const Json& value, const std::string& path, std::initializer_list<std::string_view> allowed) {
  const std::string text = string(value, path);
  std::string list;
  for (const auto& candidate : allowed) {
    if (text == candidate) return text;
    list += (list.empty() ? "" : ", ") + std::string(candidate);
  }
  fail(path, "must be one of " + list);
}

// Rules on numbers.
struct Range {
  std::optional<double> min;
  std::optional<double> max;
  bool exclusiveMin = false;
};
inline constexpr Range kAny{};
inline constexpr Range kNonNegative{0.0, std::nullopt, false};
inline constexpr Range kPositive{0.0, std::nullopt, true};

inline std::string numberText(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  return Json(value).dump();
}

inline bool within(double value, Range range) {
  const bool belowMin = range.min && (range.exclusiveMin ? !(value > *range.min) : value < *range.min);
  const bool aboveMax = range.max && value > *range.max;
  return !belowMin && !aboveMax;
}

inline double inRange(double value, const std::string& path, Range range) {
  if (within(value, range)) return value;
  if (range.min && range.max) fail(path, "must be between " + numberText(*range.min) + " and " + numberText(*range.max));
  if (range.min && range.exclusiveMin) fail(path, "must be greater than " + numberText(*range.min));
  if (range.min && *range.min == 0) fail(path, "must not be negative");
  if (range.min) fail(path, "must be at least " + numberText(*range.min));
  fail(path, "must be at most " + numberText(*range.max));
}

}  // namespace ombrel::check
