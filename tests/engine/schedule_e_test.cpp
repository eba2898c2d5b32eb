/*
 * Checks computeScheduleE, which works out net rental income for each property, adds the
 * properties up and lists the form lines. One test runs two properties through it, one with a
 * profit and one with a loss, and then an empty list.
 */
#include "engine/calculators/schedule_e.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

TEST(ScheduleE, PropertiesAndLines) {
  RentalProperty house;
  house.address = "12 Oak St";
  house.rentReceived = 24'000;
  house.totalExpenses = 15'000;
  // Mortgage interest and depreciation are already part of totalExpenses. They get lines of their
  // own but are not subtracted again: 24,000 - 15,000 = 9,000.
  house.mortgageInterest = 6'000;
  house.depreciation = 4'000;
  RentalProperty condo;
  condo.address = "4 Bay Rd #2";
  condo.rentReceived = 9'000;
  condo.totalExpenses = 12'500;
  condo.mortgageInterest = 0;  // zero amounts get no line

  const ScheduleEResult r = computeScheduleE({house, condo});
  ASSERT_EQ(r.output.properties.size(), 2u);
  // Results keep the order of the input.
  EXPECT_EQ(r.output.properties[1].address, "4 Bay Rd #2");
  EXPECT_DOUBLE_EQ(r.output.properties[0].netIncome, 9'000);
  EXPECT_DOUBLE_EQ(r.output.properties[1].netIncome, -3'500);  // shown in full; Form 8582 limits it
  // The loss of one property offsets the profit of the other: 9,000 - 3,500 = 5,500.
  EXPECT_DOUBLE_EQ(r.output.totalNetIncome, 5'500);
  // The condo has no E-12 line because its interest is zero and no E-18 line because its
  // depreciation was never set.
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"E-3", "Schedule E: 12 Oak St — rents received", 24'000},
      {"E-12", "Schedule E: 12 Oak St — mortgage interest", 6'000},
      {"E-18", "Schedule E: 12 Oak St — depreciation", 4'000},
      {"E-20", "Schedule E: 12 Oak St — total expenses", 15'000},
      {"E-21", "Schedule E: 12 Oak St — net income (loss)", 9'000},
      {"E-3", "Schedule E: 4 Bay Rd #2 — rents received", 9'000},
      {"E-20", "Schedule E: 4 Bay Rd #2 — total expenses", 12'500},
      {"E-21", "Schedule E: 4 Bay Rd #2 — net income (loss)", -3'500},
      {"E-total", "Schedule E: total net rental income (loss)", 5'500},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line) << i;
    EXPECT_EQ(r.lineItems[i].description, expected[i].description) << i;
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << i;
  }

  const ScheduleEResult empty = computeScheduleE({});
  // The total line remains even without a property.
  ASSERT_EQ(empty.lineItems.size(), 1u);
  EXPECT_DOUBLE_EQ(empty.output.totalNetIncome, 0);
}

}  // namespace
}  // namespace ombrel
