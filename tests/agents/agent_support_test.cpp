#include "agents/agent_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace ombrel::agents {
namespace {

TEST(AgentSupport, NumberTexts) {
  struct Row {
    const char* name;
    std::function<std::string()> text;
    const char* expected;
  };
  const Row rows[] = {
      {"separators and decimals", [] { return amount(1234567.891); }, "1,234,567.891"},
      {"trailing zeros dropped", [] { return amount(1234.5); }, "1,234.5"},
      {"three decimals at most", [] { return amount(2.34567); }, "2.346"},
      // 0.0625 is exact in binary; halves go away from zero, not to even.
      {"exact half rounds up", [] { return amount(0.0625); }, "0.063"},
      {"exact half of a sixteenth", [] { return amount(0.1875); }, "0.188"},
      {"exact half carried into a new digit", [] { return fixed(-99.5, 0); }, "-100"},
      {"exact half at two places", [] { return fixed(0.125, 2); }, "0.13"},
      {"large amount", [] { return amount(1e21); }, "1,000,000,000,000,000,000,000"},
      {"negative", [] { return amount(-5000); }, "-5,000"},
      {"tiny negative shows no sign", [] { return amount(-0.0004); }, "0"},
      {"two decimals", [] { return fixed(-71.5, 2); }, "-71.50"},
      // 1.005 is 1.00499999999999989... in binary.
      {"two decimals of the binary value", [] { return fixed(1.005, 2); }, "1.00"},
      {"one-decimal percentage", [] { return percent1(0.4567); }, "45.7"},
      {"whole without separators", [] { return whole(4102.5); }, "4103"},
      {"whole of a negative half", [] { return whole(-2.5); }, "-2"},
      {"rounded with separators", [] { return rounded(12345.6); }, "12,346"},
      {"plain number", [] { return plain(-250.5); }, "-250.5"},
      {"plain whole number", [] { return plain(1500); }, "1500"},
      {"plain shortest round trip", [] { return plain(0.1 + 0.2); }, "0.30000000000000004"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text(), row.expected);
  }
}

TEST(AgentSupport, AgesFromDatesOfBirth) {
  EXPECT_EQ(ageInYear("2010-05-01", 2025), 15);
  EXPECT_EQ(ageInYear("1955-12-31T00:00:00Z", 2025), 70);
  for (const char* unreadable : {"", "05/01/2010", "2010-13-01", "2010-5-1", "born 2010"}) {
    SCOPED_TRACE(unreadable);
    EXPECT_FALSE(ageInYear(unreadable, 2025));
    EXPECT_FALSE(reachesSeventyAndAHalf(unreadable, 2025));
  }
  EXPECT_TRUE(reachesSeventyAndAHalf("1955-06-30", 2025));
  EXPECT_FALSE(reachesSeventyAndAHalf("1955-07-01", 2025));
  EXPECT_TRUE(reachesSeventyAndAHalf("1954-12-31", 2025));
  EXPECT_FALSE(reachesSeventyAndAHalf("1956-01-01", 2025));
}

TEST(AgentSupport, MarginalBracketOfTheDefaultYear) {
  EXPECT_EQ(marginalBracket(FilingStatus::Single, 0).rate, 0.10);
  // A bracket holds its own bottom.
  EXPECT_EQ(marginalBracket(FilingStatus::Single, 48475).rate, 0.22);
  EXPECT_EQ(marginalBracket(FilingStatus::Single, 48474.99).top, 48475);
  EXPECT_EQ(marginalBracket(FilingStatus::Mfj, 2000000).rate, 0.37);
  const MarginalBracket negative = marginalBracket(FilingStatus::Single, -1);
  EXPECT_EQ(negative.rate, 0.37);
  EXPECT_FALSE(negative.top);
}

}  // namespace
}  // namespace ombrel::agents
