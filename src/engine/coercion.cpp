#include "engine/coercion.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace ombrel::coerce {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// "1,234" or "12,345,678.90": one to three digits, then groups of exactly three.
bool hasThousandsGroups(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::size_t digitsInGroup = 0;
  bool firstGroup = true;
  for (const char c : whole) {
    if (c == ',') {
      if (digitsInGroup == 0 || (firstGroup && digitsInGroup > 3) || (!firstGroup && digitsInGroup != 3)) return false;
      firstGroup = false;
      digitsInGroup = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      ++digitsInGroup;
    } else {
      return false;
    }
  }
  if (firstGroup || digitsInGroup != 3) return false;
  return point == std::string_view::npos || text.substr(point + 1).find(',') == std::string_view::npos;
}

std::optional<double> parseNumberText(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return 0.0;  // blank text reads as zero, as it does in the screens' own arithmetic
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Amounts copied from a statement often carry a dollar sign and thousands separators
  // ("$42,000.00"); reading those as 0 would silently drop the amount.
  std::string plain;
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  if (text.find(',') != std::string_view::npos) {
    if (!hasThousandsGroups(text)) return std::nullopt;
    for (const char c : text) {
      if (c != ',') plain.push_back(c);
    }
    text = plain;
  }
  // Only plain decimal notation: from_chars would also take "inf" and "nan".
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

thread_local UnreadableAmounts* t_unreadable = nullptr;

void reportUnreadable(const Json& value) {
  if (t_unreadable) t_unreadable->report(value);
}

}  // namespace

UnreadableAmounts::UnreadableAmounts() : m_previous(t_unreadable) {
  t_unreadable = this;
}

UnreadableAmounts::~UnreadableAmounts() {
  t_unreadable = m_previous;
}

void UnreadableAmounts::report(const Json& value) {
  for (const Json& known : m_values)
    if (known == value) return;
  m_values.push_back(value);
}

const Json* field(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json* firstPresent(const Json& object, std::initializer_list<std::string_view> keys) {
  for (const auto key : keys) {
    const Json* value = field(object, key);
    if (value && !value->is_null()) return value;
  }
  return nullptr;
}

double number(const Json* value) {
  if (!value) return 0;
  if (value->is_number()) {
    const double result = value->get<double>();
    return std::isfinite(result) ? result : 0;
  }
  if (value->is_string()) {
    const auto parsed = parseNumberText(value->get_ref<const std::string&>());
    if (!parsed) reportUnreadable(*value);
    return parsed.value_or(0);
  }
  if (value->is_structured() || value->is_binary()) reportUnreadable(*value);
  return 0;
}

std::optional<double> optionalNumber(const Json* value) {
  if (!value || value->is_null()) return std::nullopt;
  if (value->is_number()) {
    const double result = value->get<double>();
    if (!std::isfinite(result)) return std::nullopt;
    return result;
  }
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    const auto parsed = parseNumberText(text);
    if (!parsed) reportUnreadable(*value);
    return parsed;
  }
  if (value->is_structured() || value->is_binary()) reportUnreadable(*value);
  return std::nullopt;
}

std::string text(const Json* value, std::string fallback) {
  if (value && value->is_string()) return value->get<std::string>();
  return fallback;
}

bool flag(const Json* value) {
  return value && value->is_boolean() && value->get<bool>();
}

std::optional<std::string> nonEmptyText(const Json* value) {
  if (value && value->is_string() && !value->get_ref<const std::string&>().empty()) return value->get<std::string>();
  return std::nullopt;
}

std::optional<int> birthYear(std::string_view isoDate) {
  auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
    if (isoDate.size() < from + count) return std::nullopt;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(isoDate[i]))) return std::nullopt;
      value = value * 10 + (isoDate[i] - '0');
    }
    return value;
  };
  const auto year = digits(0, 4);
  const auto month = digits(5, 2);
  const auto day = digits(8, 2);
  if (!year || !month || !day || isoDate[4] != '-' || isoDate[7] != '-') return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  if (isoDate.size() > 10 && isoDate[10] != 'T' && isoDate[10] != ' ') return std::nullopt;
  return *year;
}

std::optional<int> irsAgeAtYearEnd(std::string_view isoDate, int taxYear) {
  const auto year = birthYear(isoDate);
  if (!year) return std::nullopt;
  // Pub. 501 and Pub. 596: "considered to reach age 65 on the day before your 65th birthday".
  const bool bornOnNewYearsDay = isoDate.substr(5, 5) == "01-01";
  return taxYear - *year + (bornOnNewYearsDay ? 1 : 0);
}

}  // namespace ombrel::coerce
