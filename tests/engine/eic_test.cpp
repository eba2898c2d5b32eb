#include "engine/calculators/eic.h"

#include <gtest/gtest.h>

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

TEST(EarnedIncomeCredit, PhaseInPlateauPhaseOutAndRefusals) {
  const auto S = FilingStatus::Single;
  const Case cases[] = {
      {"one child in the phase-in: 34 % of 10,000", 2025, S, 1, 10'000, 10'000, 0, 3'400, ""},
      // Phase-out starts at 19,104 - 649 / 0.0765 = 10,620.34; 649 - 7.65 % of the excess.
      {"no children in the phase-out", 2025, S, 0, 15'000, 15'000, 0, 313.96, ""},
      {"mfj reads the mfj income limit", 2025, FilingStatus::Mfj, 0, 20'000, 20'000, 0, 475.37, ""},
      {"single at the same income is past the limit", 2025, S, 0, 20'000, 20'000, 0, 0, "Income exceeds limit"},
      {"five children use the three-or-more column", 2025, S, 5, 20'000, 20'000, 0, 8'046, ""},
      // AGI 30,000 runs the phase-out: 4,328 - 15.98 % x (30,000 - 23,350.15).
      {"AGI above earned income drives the phase-out", 2025, S, 1, 10'000, 30'000, 0, 3'265.35, ""},
      {"income at the limit", 2025, S, 1, 50'434, 50'434, 0, 0, "Income exceeds limit"},
      {"investment income at the limit is allowed", 2025, S, 1, 10'000, 10'000, 11'950, 3'400, ""},
      {"investment income one dollar above the limit", 2025, S, 1, 10'000, 10'000, 11'951, 0, "Investment income exceeds limit"},
      {"married filing separately", 2025, FilingStatus::Mfs, 1, 10'000, 10'000, 0, 0, "MFS not eligible for EITC"},
      {"investment test runs before the mfs test", 2025, FilingStatus::Mfs, 1, 10'000, 10'000, 20'000, 0,
       "Investment income exceeds limit"},
      {"no earned income", 2025, S, 2, 0, 5'000, 0, 0, "No earned income"},
      {"2024 maximum without children", 2024, S, 0, 8'000, 8'000, 0, 612, ""},
  };
  for (const Case& c : cases) {
    const EicOutput out = computeEarnedIncomeCredit({c.earned, c.agi, c.children, c.status, c.investment}, rules(c.year));
    EXPECT_DOUBLE_EQ(out.credit, c.credit) << c.name;
    EXPECT_EQ(out.isEligible, c.credit > 0) << c.name;
    EXPECT_EQ(out.reason, c.reason) << c.name;
  }
}

}  // namespace
}  // namespace ombrel
