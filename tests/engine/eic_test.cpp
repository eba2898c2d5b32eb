#include "engine/calculators/eic.h"

#include <gtest/gtest.h>

#include <optional>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

struct Case {
  const char* name;
  int year;
  FilingStatus status;
  int children;
  double earned;
  double agi;
  double investment;
  double credit;
  const char* reason;
};

// The amounts are the EIC Table's: the 50-dollar row's midpoint through the phase-in and the
// phase-out from the year's published threshold, rounded to whole dollars (Form 1040
// instructions, line 27; 2025 thresholds 10,620 / 23,350, mfj 17,730 / 30,470).
TEST(EarnedIncomeCredit, ReadsTheEicTableAtItsThresholds) {
  const auto S = FilingStatus::Single;
  const Case cases[] = {
      {"one child in the phase-in: 34 % of the midpoint 10,025 = 3,408.50", 2025, S, 1, 10'000, 10'000, 0, 3'409, ""},
      {"the first row: 34 % of 25 = 8.50", 2025, S, 1, 1, 1, 0, 9, ""},
      {"no children, first row: 7.65 % of 25 = 1.91", 2025, S, 0, 1, 1, 0, 2, ""},
      // 649 − 7.65 % of (15,025 − 10,620) = 312.02.
      {"no children in the phase-out", 2025, S, 0, 15'000, 15'000, 0, 312, ""},
      {"mfj reads the mfj threshold and limit", 2025, FilingStatus::Mfj, 0, 20'000, 20'000, 0, 473, ""},
      {"single at the same income is past the limit", 2025, S, 0, 20'000, 20'000, 0, 0, "Income exceeds limit"},
      {"five children use the three-or-more column", 2025, S, 5, 20'000, 20'000, 0, 8'046, ""},
      {"the row below the threshold keeps the maximum", 2025, S, 1, 23'349, 23'349, 0, 4'328, ""},
      // 4,328 − 15.98 % of (23,375 − 23,350) = 4,324.005.
      {"the row starting at the threshold", 2025, S, 1, 23'350, 23'350, 0, 4'324, ""},
      {"AGI below the threshold: earned income alone decides", 2025, S, 1, 20'000, 23'349, 0, 4'328, ""},
      // AGI row 40,000-40,050: 4,328 − 15.98 % of 16,675 = 1,663.33.
      {"AGI above the threshold: the smaller table amount", 2025, S, 1, 20'000, 40'000, 0, 1'663, ""},
      {"the last row with a credit", 2025, S, 0, 19'050, 19'050, 0, 2, ""},
      {"the row whose midpoint is past the end", 2025, S, 0, 19'100, 19'100, 0, 0, "Income exceeds limit"},
      {"income at the limit", 2025, S, 1, 50'434, 50'434, 0, 0, "Income exceeds limit"},
      {"investment income at the limit is allowed", 2025, S, 1, 10'000, 10'000, 11'950, 3'409, ""},
      {"investment income one dollar above the limit", 2025, S, 1, 10'000, 10'000, 11'951, 0, "Investment income exceeds limit"},
      {"married filing separately", 2025, FilingStatus::Mfs, 1, 10'000, 10'000, 0, 0, "MFS not eligible for EITC"},
      {"investment test runs before the mfs test", 2025, FilingStatus::Mfs, 1, 10'000, 10'000, 20'000, 0,
       "Investment income exceeds limit"},
      {"no earned income", 2025, S, 2, 0, 5'000, 0, 0, "No earned income"},
      {"2024 table without children: 7.65 % of 8,025", 2024, S, 0, 8'000, 8'000, 0, 614, ""},
      // 2026 threshold 23,890: 4,427 − 15.98 % of (30,025 − 23,890) = 3,446.63.
      {"2026 thresholds", 2026, S, 1, 30'000, 30'000, 0, 3'447, ""},
  };
  for (const Case& c : cases) {
    EicInput input;
    input.earnedIncome = c.earned;
    input.agi = c.agi;
    input.qualifyingChildren = c.children;
    input.filingStatus = c.status;
    input.investmentIncome = c.investment;
    const EicOutput out = computeEarnedIncomeCredit(input, rules(c.year));
    EXPECT_DOUBLE_EQ(out.credit, c.credit) << c.name;
    EXPECT_EQ(out.isEligible, c.credit > 0) << c.name;
    EXPECT_EQ(out.reason, c.reason) << c.name;
  }
}

struct AgeCase {
  const char* name;
  FilingStatus status;
  int children;
  std::optional<int> primaryAge;
  std::optional<int> spouseAge;
  bool eligible;
};

// Without a qualifying child the taxpayer, or either spouse on a joint return, must be at least
// 25 and under 65 at the end of the year (IRC §32(c)(1)(A)(ii)(II)).
TEST(EarnedIncomeCredit, AgeTestWithoutAQualifyingChild) {
  const auto S = FilingStatus::Single;
  const auto J = FilingStatus::Mfj;
  const AgeCase cases[] = {
      {"24 is too young", S, 0, 24, std::nullopt, false},
      {"25 qualifies", S, 0, 25, std::nullopt, true},
      {"64 qualifies", S, 0, 64, std::nullopt, true},
      {"65 is too old", S, 0, 65, std::nullopt, false},
      {"a joint return where one spouse is in range", J, 0, 70, 30, true},
      {"a joint return where neither is in range", J, 0, 70, 22, false},
      {"no birth date: nothing disproves the test", S, 0, std::nullopt, std::nullopt, true},
      {"a qualifying child removes the test", S, 1, 70, std::nullopt, true},
  };
  for (const AgeCase& c : cases) {
    EicInput input;
    input.earnedIncome = 10'000;
    input.agi = 10'000;
    input.qualifyingChildren = c.children;
    input.filingStatus = c.status;
    input.primaryAge = c.primaryAge;
    input.spouseAge = c.spouseAge;
    const EicOutput out = computeEarnedIncomeCredit(input, rules(2025));
    EXPECT_EQ(out.isEligible, c.eligible) << c.name;
    if (!c.eligible) {
      EXPECT_EQ(out.reason, "Without a qualifying child the taxpayer or spouse must be 25 to 64 at the end of the year")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace ombrel
