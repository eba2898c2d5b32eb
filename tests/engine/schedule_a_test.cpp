/*
 * Checks computeScheduleA, which turns one ScheduleAInput and one year's TaxRules into deduction
 * amounts and printable form lines. Two table-driven tests mostly isolate one kind of deduction at
 * a time and compare output fields. The last test fills several deductions at once and compares
 * the line items by position. The tests share no mutable state, so their order does not matter.
 */
#include "engine/calculators/schedule_a.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

// Binds to the rule set itself and does not copy it, so that object must outlive the call.
const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

// Puts the whole payment into state taxes and sets the AGI that drives the phase-down, so a row
// exercises only cap, threshold and floor.
ScheduleAInput salt(double paid, double agi, FilingStatus status = FilingStatus::Single) {
  ScheduleAInput in;
  in.stateTaxesPaid = paid;
  in.agi = agi;
  in.filingStatus = status;
  return in;
}

TEST(ScheduleA, SaltCapAndPhaseDown) {
  const auto Mfs = FilingStatus::Mfs;
  // Separate filers get half of the 2025 figures: 20,000 - 30 % x (300,000 - 250,000) = 5,000,
  // which is also their floor. At an AGI of 400,000 the formula would give 20,000 - 45,000, so the
  // floor takes over.
  const struct {
    const char* name;
    int year;
    ScheduleAInput input;
    double expected;
  } cases[] = {
      {"2025 single under the threshold: capped at 40,000", 2025, salt(50'000, 300'000), 40'000},
      {"at the threshold the cap is whole", 2025, salt(50'000, 500'000), 40'000},
      // 40,000 - 30 % x (550,000 - 500,000).
      {"AGI 550,000 reduces the cap to 25,000", 2025, salt(50'000, 550'000), 25'000},
      // The phase-down lowers the cap; taxes paid below the reduced cap stay deductible.
      {"taxes paid below the reduced cap are kept", 2025, salt(20'000, 550'000), 20'000},
      // 40,000 - 42,000 would be negative; the limitation never falls below 10,000.
      {"far above the threshold the floor of 10,000 holds", 2025, salt(50'000, 640'000), 10'000},
      {"the floor never raises a smaller payment", 2025, salt(6'000, 900'000), 6'000},
      {"2024 married filing separately: 5,000, no phase-down", 2024, salt(15'000, 2'000'000, Mfs), 5'000},
      {"2024 single at high income: 10,000", 2024, salt(15'000, 2'000'000), 10'000},
      {"2025 mfs threshold 250,000", 2025, salt(30'000, 250'000, Mfs), 20'000},
      {"2025 mfs reduced to 5,000", 2025, salt(30'000, 300'000, Mfs), 5'000},
      {"2025 mfs floor of 5,000", 2025, salt(30'000, 400'000, Mfs), 5'000},
      {"2025 head of household uses the single threshold", 2025, salt(50'000, 550'000, FilingStatus::Hoh), 25'000},
      // 40,400 - 30 % x (605,000 - 505,000).
      {"2026 indexed cap and threshold", 2026, salt(50'000, 605'000), 10'400},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(computeScheduleA(c.input, rules(c.year)).output.saltDeduction, c.expected) << c.name;
  }

  // State, local and property taxes are added before the cap.
  ScheduleAInput mixed = salt(3'000, 100'000);
  // The sum 3,000 + 1,000 + 4,000 = 8,000 stays below the 40,000 cap, so a tax left out of the
  // addition shows up directly in the result.
  mixed.localTaxesPaid = 1'000;
  mixed.propertyTaxesPaid = 4'000;
  EXPECT_DOUBLE_EQ(computeScheduleA(mixed, rules(2025)).output.saltDeduction, 8'000);
}

TEST(ScheduleA, MedicalInterestCharityAndOther) {
  // An absent netInvestmentIncome differs from a negative one: absent allows all investment
  // interest (12,000 + 3,000), while -500 allows none of it. With both kinds of gift, 50,000 +
  // 20,000 = 70,000 is cut to 60 % of 100,000.
  const struct {
    const char* name;
    ScheduleAInput input;
    double medical;
    double interest;
    double charity;
    double other;
  } cases[] = {
      {"medical above 7.5 % of AGI", {.medicalExpenses = 10'000, .agi = 100'000}, 2'500, 0, 0, 0},
      {"medical below the floor", {.medicalExpenses = 5'000, .agi = 100'000}, 0, 0, 0, 0},
      {"negative AGI: no floor, no room for gifts",
       {.medicalExpenses = 1'000, .agi = -5'000, .cashContributions = 500},
       1'000,
       0,
       0,
       0},
      {"investment interest limited to net investment income",
       {.agi = 100'000, .mortgageInterest = 12'000, .investmentInterest = 3'000, .netInvestmentIncome = 1'000},
       0,
       13'000,
       0,
       0},
      {"investment interest in full without a net investment income figure",
       {.agi = 100'000, .mortgageInterest = 12'000, .investmentInterest = 3'000},
       0,
       15'000,
       0,
       0},
      {"negative net investment income allows none",
       {.agi = 100'000, .mortgageInterest = 12'000, .investmentInterest = 3'000, .netInvestmentIncome = -500},
       0,
       12'000,
       0,
       0},
      {"cash gifts limited to 60 % of AGI", {.agi = 100'000, .cashContributions = 70'000}, 0, 0, 60'000, 0},
      {"property gifts limited to 30 %", {.agi = 100'000, .noncashContributions = 40'000}, 0, 0, 30'000, 0},
      {"both together limited to 60 %",
       {.agi = 100'000, .cashContributions = 50'000, .noncashContributions = 20'000},
       0,
       0,
       60'000,
       0},
      {"casualty losses and other deductions", {.agi = 100'000, .casualtyLosses = 500, .otherDeductions = 300}, 0, 0, 0, 800},
  };
  for (const auto& c : cases) {
    const ScheduleAOutput out = computeScheduleA(c.input, rules(2025)).output;
    EXPECT_DOUBLE_EQ(out.medicalDeduction, c.medical) << c.name;
    EXPECT_DOUBLE_EQ(out.interestDeduction, c.interest) << c.name;
    EXPECT_DOUBLE_EQ(out.charitableDeduction, c.charity) << c.name;
    EXPECT_DOUBLE_EQ(out.otherDeductions, c.other) << c.name;
    // No row pays state or local taxes, so these four columns make up the whole total. A row with
    // such taxes would need the SALT deduction added here.
    EXPECT_DOUBLE_EQ(out.totalItemized, c.medical + c.interest + c.charity + c.other) << c.name;
  }
}

TEST(ScheduleA, LinesInFormOrder) {
  ScheduleAInput in{.medicalExpenses = 10'000,
                    .agi = 100'000,
                    .stateTaxesPaid = 6'000,
                    .mortgageInterest = 9'000,
                    .cashContributions = 2'000,
                    .otherDeductions = 400};
  const ScheduleAResult r = computeScheduleA(in, rules(2025));
  // A-1 and A-3 explain A-4 (10,000 - 7,500 = 2,500) and are not part of the total: 2,500 + 6,000
  // + 9,000 + 2,000 + 400 = 19,900.
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"A-1", "Schedule A: medical and dental expenses", 10'000},
      {"A-3", "Schedule A: 7.5% AGI floor for medical", 7'500},
      {"A-4", "Schedule A: deductible medical expenses", 2'500},
      {"A-5d", "Schedule A: state and local taxes (SALT) deduction", 6'000},
      {"A-10", "Schedule A: total interest deduction", 9'000},
      {"A-14", "Schedule A: charitable contributions", 2'000},
      {"A-16", "Schedule A: other deductions", 400},
      {"A-17", "Schedule A: total itemized deductions", 19'900},
  };
  // This has to be an ASSERT: the loop indexes lineItems by the length of expected, so a shorter
  // result would be read past its end.
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line);
    EXPECT_EQ(r.lineItems[i].description, expected[i].description);
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << expected[i].line;
  }
  // With a zero amount line A-16 is left out altogether, not printed as 0.
  in.otherDeductions = 0;
  for (const LineItem& item : computeScheduleA(in, rules(2025)).lineItems) EXPECT_NE(item.line, "A-16");
}

}  // namespace
}  // namespace ombrel
