#pragma once
// Lenient readers for workspace documents. Documents are written by screens, the import
// pipeline and the assistant, each with its own habits (amounts as text, missing keys, nulls),
// so the assembler never fails on a value: it coerces. A null pointer means "absent".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace ombrel::coerce {

// The member of an object, or null when the value is not an object or lacks the key.
const Json* field(const Json& object, std::string_view key);
// The first of the keys that is present and not null.
const Json* firstPresent(const Json& object, std::initializer_list<std::string_view> keys);

// While one is alive on a thread, number() and optionalNumber() on that thread report each value
// they could not read as an amount (text such as "seventy thousand", an object, a list): the assembler turns them into notes
// instead of silently counting them as 0.
class UnreadableAmounts {
 public:
  UnreadableAmounts();
  ~UnreadableAmounts();
  UnreadableAmounts(const UnreadableAmounts&) = delete;
  UnreadableAmounts& operator=(const UnreadableAmounts&) = delete;
  // The values in the order they were met, each once.
  const std::vector<Json>& values() const { return m_values; }
  void report(const Json& value);

 private:
  std::vector<Json> m_values;
  UnreadableAmounts* m_previous;
};

// A finite number, or a string holding one ("1200", " 12.5 ", "1e3", "$42,000.00"); anything
// else is 0.
double number(const Json* value);
// Absent, null and "" give nothing; otherwise the number, and nothing when it is not finite.
std::optional<double> optionalNumber(const Json* value);
// The string itself (an empty string included), otherwise the fallback.
std::string text(const Json* value, std::string fallback = {});
// True only for the boolean true.
bool flag(const Json* value);
// A string that is not empty, or nothing.
std::optional<std::string> nonEmptyText(const Json* value);

// The year of an ISO calendar date "YYYY-MM-DD" (a time part after it is ignored), read from
// the text as written with no time-zone conversion; nothing when the text is not such a date.
std::optional<int> birthYear(std::string_view isoDate);

// Age on December 31 of `taxYear` as the IRS counts it: a person reaches an age on the day
// before the birthday, so someone born on January 1 has the next year's age on December 31
// (born January 1, 1961: 65 for 2025). Nothing when the date cannot be read. Serves every
// age-65 test (additional standard deduction, senior deduction, credit for the elderly) and
// the earned income credit's age test.
std::optional<int> irsAgeAtYearEnd(std::string_view isoDate, int taxYear);

}  // namespace ombrel::coerce
