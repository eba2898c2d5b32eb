/*
 * Checks computeScheduleH, which works out employment taxes for household employees from their
 * wages, the withheld income tax and two optional answers that affect FUTA. The first test runs a
 * table of wage situations for 2024 and 2025 through the amounts. The second follows one employee
 * through the JSON text and the form lines, in order.
 */
#include "engine/calculators/schedule_h.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

// Both answers default to absent, and the calculator treats that as the normal case: FUTA is due,
// at 0.6 %. Only a quarter figure that is too low removes it, and only an explicit false raises
// the rate to 6 %.
HouseholdEmploymentInput employees(std::vector<HouseholdEmployee> list, std::optional<double> highestQuarter = std::nullopt,
                                   std::optional<bool> paidState = std::nullopt) {
  return {std::move(list), highestQuarter, paidState};
}

// Leaves the first, optional field empty, since no amount depends on it.
HouseholdEmployee paid(double wages, double withheld = 0) {
  return {std::nullopt, wages, withheld};
}

// The initialisers are positional, so the columns must stay in this order. Withheld income tax has
// no column but is part of total: 3,720 + 870 + 2,000 + 42 = 6,632.
struct Case {
  const char* name;
  int year;
  HouseholdEmploymentInput input;
  double ssWages;
  double ssTax;
  double medicareTax;
  double addlWithholding;
  double futaWages;
  double futaTax;
  double total;
};

TEST(ScheduleH, CashWageTestFutaAndTotals) {
  // Wage tests and limits apply to each employee, not to the household. In the last row the 1,000
  // stays free of social security and Medicare but counts for FUTA: 7,000 + 1,000 = 8,000, taxed
  // at 48. Medicare has no wage base, so 2.9 % applies to all of the 250,000, and the extra 0.9 %
  // to the 50,000 above 200,000.
  const Case cases[] = {
      // Below the 2025 cash-wage test of 2,800: no social security or Medicare, but FUTA 0.6 %.
      {"2025 employee paid 2,700", 2025, employees({paid(2'700)}), 0, 0, 0, 0, 2'700, 16.20, 16.20},
      // 2024's test was 2,700, so the same wages are covered.
      {"2024 employee paid 2,700", 2024, employees({paid(2'700)}), 2'700, 334.80, 78.30, 0, 2'700, 16.20, 429.30},
      // 12.4 % and 2.9 % of 30,000, 2,000 withheld, FUTA on the first 7,000.
      {"one nanny with withholding", 2025, employees({paid(30'000, 2'000)}), 30'000, 3'720, 870, 0, 7'000, 42, 6'632},
      {"state contributions not all paid: 6 % FUTA", 2025, employees({paid(30'000)}, std::nullopt, false), 30'000, 3'720, 870, 0,
       7'000, 420, 5'010},
      {"quarterly test not met: no FUTA", 2025, employees({paid(30'000)}, 900.0), 30'000, 3'720, 870, 0, 0, 0, 4'590},
      // Social security stops at the 176,100 wage base; Additional Medicare withholding above 200,000.
      {"wage base and Additional Medicare", 2025, employees({paid(250'000)}), 176'100, 21'836.40, 7'250, 450, 7'000, 42,
       29'578.40},
      {"a covered and an uncovered employee", 2025, employees({paid(10'000), paid(1'000, 100)}), 10'000, 1'240, 290, 0, 8'000, 48,
       1'678},
  };
  for (const Case& c : cases) {
    const ScheduleHOutput out = computeScheduleH(c.input, rules(c.year)).output;
    EXPECT_DOUBLE_EQ(out.socialSecurityWages, c.ssWages) << c.name;
    EXPECT_DOUBLE_EQ(out.socialSecurityTax, c.ssTax) << c.name;
    EXPECT_DOUBLE_EQ(out.medicareTax, c.medicareTax) << c.name;
    EXPECT_DOUBLE_EQ(out.additionalMedicareWithholding, c.addlWithholding) << c.name;
    EXPECT_DOUBLE_EQ(out.futaWages, c.futaWages) << c.name;
    EXPECT_DOUBLE_EQ(out.futaTax, c.futaTax) << c.name;
    EXPECT_DOUBLE_EQ(out.totalHouseholdEmploymentTax, c.total) << c.name;
  }
}

TEST(ScheduleH, LinesInOrder) {
  const ScheduleHResult r = computeScheduleH(employees({paid(30'000, 2'000)}), rules(2025));
  // H-8 is a subtotal without FUTA: 3,720 + 870 + 0 + 2,000 = 6,590, and adding 42 gives H-26. H-5
  // and H-6 are printed although they are 0.
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"H-1", "Schedule H: cash wages subject to social security tax", 30'000},
      {"H-2", "Schedule H: social security tax (12.4%)", 3'720},
      {"H-3", "Schedule H: cash wages subject to Medicare tax", 30'000},
      {"H-4", "Schedule H: Medicare tax (2.9%)", 870},
      {"H-5", "Schedule H: cash wages subject to Additional Medicare Tax withholding", 0},
      {"H-6", "Schedule H: Additional Medicare Tax withholding (0.9%)", 0},
      {"H-7", "Schedule H: federal income tax withheld from household employees", 2'000},
      {"H-8", "Schedule H: social security, Medicare and withheld income taxes", 6'590},
      {"H-15", "Schedule H: cash wages subject to FUTA tax", 7'000},
      {"H-16", "Schedule H: FUTA tax", 42},
      {"H-26", "Schedule H: total household employment taxes", 6'632},
  };
  // Compares the exact text, so key order and the trailing .0 of whole amounts matter. The social
  // security wages are in the output record but not in the JSON.
  EXPECT_EQ(toCompactText(toJson(r.output)),
            R"({"socialSecurityTax":3720.0,"medicareTax":870.0,"additionalMedicareWithholding":0.0,)"
            R"("federalIncomeTaxWithheld":2000.0,"futaWages":7000.0,"futaTax":42.0,"totalHouseholdEmploymentTax":6632.0})");
  // The loop below relies on equal lengths, so a mismatch ends the test here.
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line);
    EXPECT_EQ(r.lineItems[i].description, expected[i].description);
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << expected[i].line;
  }
}

}  // namespace
}  // namespace ombrel
