/*
 * Pins down how amounts are rounded to cents and to whole dollars: halves go up, toward positive
 * infinity, judged on the value the double really holds.
 */
#include "core/money.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

struct RoundingCase {
  const char* name;
  double amount;
  double expected;
};

TEST(Cents, RoundsHalfUpOnTheBinaryValue) {
  const RoundingCase cases[] = {
      {"exact cents stay", 12.34, 12.34},
      {"half a cent rounds up", 0.125, 0.13},
      {"1.005 is below the half in binary", 1.005, 1.0},
      {"negative half rounds toward +infinity", -0.125, -0.12},
      {"negative beyond the half rounds down", -0.126, -0.13},
      {"tiny negative becomes zero, not -0", -0.001, 0.0},
      {"large amount", 1234567.891, 1234567.89},
      {"zero", 0.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(cents(c.amount), c.expected) << c.name;
  }
  // EXPECT_DOUBLE_EQ treats 0.0 and -0.0 as equal, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(cents(-0.001)));
}

TEST(WholeDollars, RoundsHalfUp) {
  EXPECT_EQ(wholeDollars(71.5), 72);
  EXPECT_EQ(wholeDollars(-71.5), -71);
  EXPECT_EQ(wholeDollars(10.49), 10);
}

}  // namespace
}  // namespace ombrel
