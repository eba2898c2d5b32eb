#include "engine/coercion.h"

#include <gtest/gtest.h>

#include <optional>

namespace ombrel {
namespace {

// The IRS counts an age as reached on the day before the birthday, so a person born on
// January 1 has the next year's age on December 31 (Pub. 501: born before January 2, 1961 is
// 65 for 2025; Pub. 596: the EIC's 25 and 65).
TEST(IrsAge, BirthdayEveRule) {
  const struct {
    const char* dateOfBirth;
    int taxYear;
    std::optional<int> age;
  } cases[] = {
      {"1961-01-01", 2025, 65},           {"1961-01-02", 2025, 64},           {"1960-12-31", 2025, 65},
      {"2001-01-01", 2025, 25},           {"2001-01-02", 2025, 24},           {"1961-12-31", 2025, 64},
      {"1961-01-01T00:00:00Z", 2025, 65}, {"not a date", 2025, std::nullopt}, {"", 2025, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(coerce::irsAgeAtYearEnd(c.dateOfBirth, c.taxYear), c.age) << c.dateOfBirth;
}

}  // namespace
}  // namespace ombrel
