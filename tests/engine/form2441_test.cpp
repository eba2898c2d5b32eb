#include "engine/calculators/form2441.h"

#include <gtest/gtest.h>

#include <optional>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return **rulesForYear(year);
}

// A return with care expenses: every status but joint repeats the taxpayer's earnings on line 5.
DependentCareInput care(FilingStatus status, double persons, double expenses, double agi, double earned, double benefits = 0,
                        double studentMonths = 0, std::optional<double> spouseEarned = std::nullopt, bool livedApart = false) {
  DependentCareInput in;
  in.filingStatus = status;
  in.qualifyingPersons = persons;
  in.totalExpenses = expenses;
  in.agi = agi;
  in.earnedIncome = earned;
  in.dependentCareBenefits = benefits;
  in.spouseStudentOrDisabledMonths = studentMonths;
  in.spouseEarnedIncome = spouseEarned;
  in.livedApartFromSpouse = livedApart;
  return in;
}

struct RateCase {
  const char* name;
  int year;
  FilingStatus status;
  double agi;
  double rate;
};

class CareCreditRate : public testing::TestWithParam<RateCase> {};

TEST_P(CareCreditRate, FallsOnePointPerStepOrPartOfIt) {
  const RateCase& c = GetParam();
  EXPECT_DOUBLE_EQ(dependentCareCreditRate(c.agi, c.status, rules(c.year)), c.rate);
  const DependentCareOutput out =
      computeDependentCareCredit(care(c.status, 1, 1'000, c.agi, 50'000, 0, 0, 50'000.0), rules(c.year));
  EXPECT_DOUBLE_EQ(out.creditRate, c.rate);
}

INSTANTIATE_TEST_SUITE_P(Years, CareCreditRate,
                         testing::Values(RateCase{"y2025_zero", 2025, FilingStatus::Single, 0, 0.35},
                                         RateCase{"y2025_at_15000", 2025, FilingStatus::Single, 15'000, 0.35},
                                         RateCase{"y2025_one_dollar_over", 2025, FilingStatus::Single, 15'001, 0.34},
                                         RateCase{"y2025_at_17000", 2025, FilingStatus::Single, 17'000, 0.34},
                                         RateCase{"y2025_17001", 2025, FilingStatus::Single, 17'001, 0.33},
                                         RateCase{"y2025_43000", 2025, FilingStatus::Single, 43'000, 0.21},
                                         RateCase{"y2025_43001_floor", 2025, FilingStatus::Single, 43'001, 0.20},
                                         RateCase{"y2025_joint_same_table", 2025, FilingStatus::Mfj, 43'001, 0.20},
                                         RateCase{"y2025_high_income", 2025, FilingStatus::Mfj, 250'000, 0.20},
                                         RateCase{"y2024_same_as_2025", 2024, FilingStatus::Hoh, 21'000, 0.32},
                                         RateCase{"y2026_fifty_percent_at_15000", 2026, FilingStatus::Single, 15'000, 0.50},
                                         RateCase{"y2026_15001", 2026, FilingStatus::Single, 15'001, 0.49},
                                         RateCase{"y2026_43000_first_floor", 2026, FilingStatus::Single, 43'000, 0.36},
                                         RateCase{"y2026_43001_floor_35", 2026, FilingStatus::Single, 43'001, 0.35},
                                         RateCase{"y2026_single_at_75000", 2026, FilingStatus::Single, 75'000, 0.35},
                                         RateCase{"y2026_single_75001", 2026, FilingStatus::Single, 75'001, 0.34},
                                         RateCase{"y2026_single_77001", 2026, FilingStatus::Single, 77'001, 0.33},
                                         RateCase{"y2026_single_103000", 2026, FilingStatus::Single, 103'000, 0.21},
                                         RateCase{"y2026_single_103001_floor", 2026, FilingStatus::Single, 103'001, 0.20},
                                         RateCase{"y2026_hoh_reads_single", 2026, FilingStatus::Hoh, 80'000, 0.32},
                                         RateCase{"y2026_joint_at_150000", 2026, FilingStatus::Mfj, 150'000, 0.35},
                                         RateCase{"y2026_joint_150001", 2026, FilingStatus::Mfj, 150'001, 0.34},
                                         RateCase{"y2026_joint_154000", 2026, FilingStatus::Mfj, 154'000, 0.34},
                                         RateCase{"y2026_joint_154001", 2026, FilingStatus::Mfj, 154'001, 0.33},
                                         RateCase{"y2026_joint_206000", 2026, FilingStatus::Mfj, 206'000, 0.21},
                                         RateCase{"y2026_joint_206001_floor", 2026, FilingStatus::Mfj, 206'001, 0.20},
                                         RateCase{"y2026_joint_100000_still_35", 2026, FilingStatus::Mfj, 100'000, 0.35}),
                         [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

struct Case {
  const char* name;
  DependentCareInput input;
  double qualifying;
  double credit;
};

TEST(DependentCareCredit, ExpenseLimitsBenefitsAndEarnedIncome) {
  const auto single = FilingStatus::Single;
  const auto joint = FilingStatus::Mfj;
  const Case cases[] = {
      {"one person: expenses capped at 3,000", care(single, 1, 5'000, 50'000, 50'000), 3'000, 600},
      {"two persons: expenses capped at 6,000", care(single, 2, 8'000, 50'000, 50'000), 6'000, 1'200},
      {"three persons still 6,000", care(single, 3, 9'000, 50'000, 50'000), 6'000, 1'200},
      {"employer benefits use up the limit first", care(single, 1, 5'000, 50'000, 50'000, 2'000), 1'000, 200},
      {"benefits above the limit leave nothing", care(single, 1, 5'000, 50'000, 50'000, 4'000), 0, 0},
      {"expenses the benefits paid earn no credit", care(single, 1, 1'500, 50'000, 50'000, 2'000), 0, 0},
      {"benefits pay part: the rest of the expenses", care(single, 2, 4'000, 50'000, 50'000, 1'000), 3'000, 600},
      {"lower earned income limits the expenses", care(single, 1, 5'000, 50'000, 1'500), 1'500, 300},
      {"not joint: the student months do not apply", care(single, 1, 5'000, 50'000, 1'500, 0, 10), 1'500, 300},
      {"joint: a spouse without earnings leaves nothing", care(joint, 1, 5'000, 50'000, 50'000, 0, 0, 0.0), 0, 0},
      {"joint: the lower-earning spouse limits", care(joint, 1, 5'000, 50'000, 50'000, 0, 0, 1'500.0), 1'500, 300},
      {"joint: the taxpayer's lower earnings limit", care(joint, 1, 5'000, 50'000, 1'200, 0, 0, 40'000.0), 1'200, 240},
      {"joint: student spouse deemed 250 a month for one person", care(joint, 1, 5'000, 50'000, 50'000, 0, 10, 0.0), 2'500, 500},
      {"joint: student spouse deemed 500 a month for two", care(joint, 2, 8'000, 50'000, 50'000, 0, 10, 0.0), 5'000, 1'000},
      {"joint: the spouse's own earnings when higher", care(joint, 1, 5'000, 50'000, 50'000, 0, 10, 2'800.0), 2'800, 560},
      {"joint: deemed income never lifts the taxpayer's", care(joint, 1, 5'000, 50'000, 0, 0, 12, 0.0), 0, 0},
      {"35 % at low income", care(single, 1, 3'000, 15'000, 15'000), 3'000, 1'050},
      {"no qualifying person", care(single, 0, 5'000, 50'000, 50'000), 0, 0},
      {"no expenses", care(single, 1, 0, 50'000, 50'000), 0, 0},
  };
  for (const Case& c : cases) {
    const DependentCareOutput out = computeDependentCareCredit(c.input, rules(2025));
    EXPECT_DOUBLE_EQ(out.qualifyingExpenses, c.qualifying) << c.name;
    EXPECT_DOUBLE_EQ(out.credit, c.credit) << c.name;
  }
}

struct SeparateCase {
  const char* name;
  int year;
  DependentCareInput input;
  double credit;
  bool refused;
  double excluded;
  double taxable;
};

class MarriedFilingSeparately : public testing::TestWithParam<SeparateCase> {};

TEST_P(MarriedFilingSeparately, CreditOnlyWhenLivingApartAndTheSmallerExclusion) {
  const SeparateCase& c = GetParam();
  const DependentCareOutput out = computeDependentCareCredit(c.input, rules(c.year));
  EXPECT_DOUBLE_EQ(out.credit, c.credit);
  EXPECT_EQ(out.refusedMarriedFilingSeparately, c.refused);
  EXPECT_DOUBLE_EQ(out.benefits.excludedBenefits, c.excluded);
  EXPECT_DOUBLE_EQ(out.benefits.taxableBenefits, c.taxable);
}

const auto kMfs = FilingStatus::Mfs;

INSTANTIATE_TEST_SUITE_P(
    Form2441, MarriedFilingSeparately,
    testing::Values(SeparateCase{"together_no_credit", 2025, care(kMfs, 1, 3'000, 40'000, 40'000), 0, true, 0, 0},
                    SeparateCase{"lived_apart_credit_as_unmarried", 2025, care(kMfs, 1, 3'000, 40'000, 40'000, 0, 0, {}, true),
                                 660, false, 0, 0},
                    SeparateCase{"together_benefits_over_2500_taxed", 2025, care(kMfs, 1, 6'000, 40'000, 40'000, 4'000), 0, true,
                                 2'500, 1'500},
                    SeparateCase{"together_exclusion_limited_by_spouse_earnings", 2025,
                                 care(kMfs, 1, 6'000, 40'000, 40'000, 2'000, 0, 1'200.0), 0, true, 1'200, 800},
                    SeparateCase{"lived_apart_5000_exclusion", 2025, care(kMfs, 2, 8'000, 40'000, 40'000, 5'000, 0, 0.0, true),
                                 220, false, 5'000, 0},
                    SeparateCase{"together_2026_exclusion_3750", 2026, care(kMfs, 1, 8'000, 40'000, 40'000, 5'000), 0, true,
                                 3'750, 1'250},
                    SeparateCase{"single_2026_exclusion_7500", 2026, care(FilingStatus::Single, 2, 9'000, 40'000, 40'000, 8'000),
                                 0, false, 7'500, 500},
                    SeparateCase{"single_2025_exclusion_5000", 2025, care(FilingStatus::Single, 2, 9'000, 40'000, 40'000, 6'000),
                                 220, false, 5'000, 1'000},
                    SeparateCase{"benefits_above_expenses_taxed", 2025,
                                 care(FilingStatus::Single, 1, 1'500, 40'000, 40'000, 2'000), 0, false, 1'500, 500}),
    [](const testing::TestParamInfo<SeparateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrel
