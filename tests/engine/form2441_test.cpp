#include "engine/calculators/form2441.h"

#include <gtest/gtest.h>

#include <optional>

namespace ombrel {
namespace {

TEST(DependentCareCredit, RateFallsOnePointPerStartedTwoThousand) {
  const struct {
    double agi;
    double rate;
  } cases[] = {{0, 0.35},      {15'000, 0.35}, {15'001, 0.34}, {17'000, 0.34},
               {17'001, 0.33}, {43'000, 0.21}, {43'001, 0.20}, {250'000, 0.20}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(computeDependentCareCredit({1, 1'000, c.agi, 50'000, 0, 0, std::nullopt}).creditRate, c.rate) << c.agi;
  }
}

struct Case {
  const char* name;
  DependentCareInput input;
  double qualifying;
  double credit;
};

TEST(DependentCareCredit, ExpenseLimitsBenefitsAndEarnedIncome) {
  const Case cases[] = {
      {"one person: expenses capped at 3,000", {1, 5'000, 50'000, 50'000, 0, 0, std::nullopt}, 3'000, 600},
      {"two persons: expenses capped at 6,000", {2, 8'000, 50'000, 50'000, 0, 0, std::nullopt}, 6'000, 1'200},
      {"three persons still 6,000", {3, 9'000, 50'000, 50'000, 0, 0, std::nullopt}, 6'000, 1'200},
      {"employer benefits use up the limit first", {1, 5'000, 50'000, 50'000, 2'000, 0, std::nullopt}, 1'000, 200},
      {"benefits above the limit leave nothing", {1, 5'000, 50'000, 50'000, 4'000, 0, std::nullopt}, 0, 0},
      {"lower earned income limits the expenses", {1, 5'000, 50'000, 1'500, 0, 0, std::nullopt}, 1'500, 300},
      {"not joint: the student months do not apply", {1, 5'000, 50'000, 1'500, 0, 10, std::nullopt}, 1'500, 300},
      {"joint: a spouse without earnings leaves nothing", {1, 5'000, 50'000, 50'000, 0, 0, 0.0}, 0, 0},
      {"joint: the lower-earning spouse limits", {1, 5'000, 50'000, 50'000, 0, 0, 1'500.0}, 1'500, 300},
      {"joint: the taxpayer's lower earnings limit", {1, 5'000, 50'000, 1'200, 0, 0, 40'000.0}, 1'200, 240},
      {"joint: student spouse deemed 250 a month for one person", {1, 5'000, 50'000, 50'000, 0, 10, 0.0}, 2'500, 500},
      {"joint: student spouse deemed 500 a month for two", {2, 8'000, 50'000, 50'000, 0, 10, 0.0}, 5'000, 1'000},
      {"joint: the spouse's own earnings when higher", {1, 5'000, 50'000, 50'000, 0, 10, 2'800.0}, 2'800, 560},
      {"joint: deemed income never lifts the taxpayer's", {1, 5'000, 50'000, 0, 0, 12, 0.0}, 0, 0},
      {"35 % at low income", {1, 3'000, 15'000, 15'000, 0, 0, std::nullopt}, 3'000, 1'050},
      {"no qualifying person", {0, 5'000, 50'000, 50'000, 0, 0, std::nullopt}, 0, 0},
      {"no expenses", {1, 0, 50'000, 50'000, 0, 0, std::nullopt}, 0, 0},
  };
  for (const Case& c : cases) {
    const DependentCareOutput out = computeDependentCareCredit(c.input);
    EXPECT_DOUBLE_EQ(out.qualifyingExpenses, c.qualifying) << c.name;
    EXPECT_DOUBLE_EQ(out.credit, c.credit) << c.name;
  }
}

}  // namespace
}  // namespace ombrel
