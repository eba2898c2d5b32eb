#include "engine/calculators/schedule_c.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ombrel {
namespace {

// Yields a reference to the year's rule set, which is how a test switches mileage rates without
// changing its input.
const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

// Leaves returns, cost of goods, mileage and home office at their defaults, so a test adds only
// what it is about.
ScheduleCBusiness business(const char* name, double receipts, double expenses) {
  ScheduleCBusiness b;
  b.name = name;
  b.grossReceipts = receipts;
  b.totalExpenses = expenses;
  return b;
}

// Takes the business by value and returns the changed copy, so calls can be nested and the
// caller's record stays untouched. An area without a HomeOfficeRecord selects the flat rate of 5
// per square foot, as in 100 x 5 = 500.
ScheduleCBusiness withSimplifiedOffice(ScheduleCBusiness b, double squareFeet) {
  b.homeOfficeSqFt = squareFeet;
  return b;
}

// Attaches a detailed record, whose contents then decide between the regular and the simplified
// method. It can wrap withSimplifiedOffice when the area should come from the business.
ScheduleCBusiness withRecord(ScheduleCBusiness b, HomeOfficeRecord record) {
  b.homeOffice = std::move(record);
  return b;
}

// Sets a net profit but neither receipts nor expenses. The calculator then takes the given figure
// as the tentative profit and still subtracts a home office from it: 5,000 - 500 = 4,500.
ScheduleCBusiness profitOnly(double netProfit) {
  ScheduleCBusiness b;
  b.name = "Consulting";
  b.netProfit = netProfit;
  return b;
}

struct BusinessExpectation {
  double tentativeProfit;
  double homeOffice;
  double netProfit;
};

TEST(ScheduleC, ProfitAndHomeOffice) {
  HomeOfficeRecord regular;  // the total area alone selects the regular method
  // The business share is 200 / 2,000 = 10 %, giving 1,000 of mortgage interest and 300 of
  // utilities. With 500 of profit the interest is deducted in full and the utilities are not,
  // which leaves -500.
  regular.businessSqFt = 200;
  regular.totalHomeSqFt = 2'000;
  regular.indirectMortgageInterest = 10'000;
  regular.indirectUtilities = 3'000;

  HomeOfficeRecord areaFromBusiness;
  // No business area is set here. The 100 square feet of the business itself give 100 / 1,000 = 10
  // %, and 10 % of 2,000 is 200.
  areaFromBusiness.totalHomeSqFt = 1'000;
  areaFromBusiness.indirectUtilities = 2'000;

  HomeOfficeRecord simplifiedRecord;
  // The explicit method wins over the total area, which would otherwise select the regular method.
  // The result is 150 x 5 = 750, and the carryover of 400 adds nothing to it.
  simplifiedRecord.method = "simplified";
  simplifiedRecord.businessSqFt = 150;
  simplifiedRecord.totalHomeSqFt = 1'500;
  simplifiedRecord.priorYearOperatingCarryover = 400;

  HomeOfficeRecord areaOnly;
  // This sets businessUseSqFt, not the businessSqFt used by the other records. Without a total
  // area it leads to the simplified method: 100 x 5 = 500.
  areaOnly.businessUseSqFt = 100;

  ScheduleCBusiness withCogs = business("Shop", 50'000, 8'000);
  // 50,000 - 2,000 - 10,000 - 8,000 = 30,000.
  withCogs.returnsAndAllowances = 2'000;
  withCogs.cogs = 10'000;

  ScheduleCBusiness driving = business("Courier", 20'000, 5'000);
  // At 0.70 a mile this costs 700, so 20,000 - 5,000 - 700 = 14,300.
  driving.vehicleMiles = 1'000;

  // Order matters in the first row: A uses 200 of the 300 square feet shared by all businesses, so
  // B gets only the remaining 100, worth 500. A simplified office stops at the tentative profit,
  // so 300 square feet on a profit of 600 give 600, not 1,500.
  const struct {
    const char* name;
    std::vector<ScheduleCBusiness> businesses;
    std::vector<BusinessExpectation> expected;
    double total;
    double homeOfficeTotal;
  } cases[] = {
      {"the 300 square feet are shared in input order",
       {withSimplifiedOffice(business("A", 10'000, 2'000), 200), withSimplifiedOffice(business("B", 10'000, 2'000), 200)},
       {{8'000, 1'000, 7'000}, {8'000, 500, 7'500}},
       14'500,
       1'500},
      {"simplified office limited to tentative profit",
       {withSimplifiedOffice(business("A", 1'000, 400), 300)},
       {{600, 600, 0}},
       0,
       600},
      // The simplified method cannot create a loss (Rev. Proc. 2013-13 §4.03), not even for a
      // business whose amounts are not entered yet.
      {"no amounts and zero profit: the office creates no loss", {withSimplifiedOffice(profitOnly(0), 300)}, {{0, 0, 0}}, 0, 0},
      {"no amounts keeps the given profit", {profitOnly(5'000)}, {{5'000, 0, 5'000}}, 5'000, 0},
      {"no amounts, given profit and a simplified office",
       {withSimplifiedOffice(profitOnly(5'000), 100)},
       {{5'000, 500, 4'500}},
       4'500,
       500},
      {"a loss stays a loss", {business("A", 1'000, 4'000)}, {{-3'000, 0, -3'000}}, -3'000, 0},
      {"returns and cost of goods sold", {withCogs}, {{30'000, 0, 30'000}}, 30'000, 0},
      {"business miles at the year's rate", {driving}, {{14'300, 0, 14'300}}, 14'300, 0},
      // Tier 1 (10 % of 10,000 mortgage interest) is allowed beyond the 500 of profit.
      {"regular method selected by the total area",
       {withRecord(business("A", 1'500, 1'000), regular)},
       {{500, 1'000, -500}},
       -500,
       1'000},
      {"regular record without an area takes the business's area",
       {withRecord(withSimplifiedOffice(business("A", 10'000, 0), 100), areaFromBusiness)},
       {{10'000, 200, 9'800}},
       9'800,
       200},
      {"a record saying simplified uses the flat rate",
       {withRecord(business("A", 10'000, 0), simplifiedRecord)},
       {{10'000, 750, 9'250}},
       9'250,
       750},
      {"a record with an area only is simplified",
       {withRecord(business("A", 10'000, 0), areaOnly)},
       {{10'000, 500, 9'500}},
       9'500,
       500},
      {"nothing to work on", {}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    const ScheduleCResult r = computeScheduleC(c.businesses, rules(2025));
    // Stops the test before the inner loop can index a missing business.
    ASSERT_EQ(r.output.businesses.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.output.businesses[i].tentativeProfit, c.expected[i].tentativeProfit) << c.name << " #" << i;
      EXPECT_DOUBLE_EQ(r.output.businesses[i].homeOfficeDeduction, c.expected[i].homeOffice) << c.name << " #" << i;
      EXPECT_DOUBLE_EQ(r.output.businesses[i].netProfit, c.expected[i].netProfit) << c.name << " #" << i;
    }
    // The total is held twice, in the result and in its output record, and both copies have to
    // agree.
    EXPECT_DOUBLE_EQ(r.totalNetProfit, c.total) << c.name;
    EXPECT_DOUBLE_EQ(r.output.totalNetProfit, c.total) << c.name;
    EXPECT_DOUBLE_EQ(r.output.totalHomeOfficeDeduction, c.homeOfficeTotal) << c.name;
  }
}

TEST(ScheduleC, OutputRecordAndCarryovers) {
  ScheduleCBusiness b = business("Shop", 50'000, 8'000);
  b.returnsAndAllowances = 2'000;
  b.cogs = 10'000;
  b.isSpouse = true;
  b.vehicleMiles = 100;
  HomeOfficeRecord record;
  record.businessSqFt = 200;
  record.totalHomeSqFt = 2'000;
  record.indirectUtilities = 1'000;
  b.homeOffice = record;
  // Copies the business out of the temporary result. A reference from at() would dangle once this
  // statement ends.
  const ScheduleCBusinessResult r = computeScheduleC({b}, rules(2025)).output.businesses.at(0);
  EXPECT_EQ(r.name, "Shop");
  EXPECT_TRUE(r.isSpouse);
  EXPECT_DOUBLE_EQ(r.returnsAndAllowances, 2'000);
  EXPECT_DOUBLE_EQ(r.netReceipts, 48'000);
  EXPECT_DOUBLE_EQ(r.grossIncome, 38'000);
  EXPECT_DOUBLE_EQ(r.tentativeProfit, 29'930);  // 38,000 − 8,000 − 100 mi × 0.70
  // The area share is 200 / 2,000 = 10 % of 1,000 in utilities.
  EXPECT_DOUBLE_EQ(r.homeOfficeDeduction, 100);
  EXPECT_DOUBLE_EQ(r.totalExpenses, 18'100);  // expenses + cost of goods + home office; mileage not included
  EXPECT_DOUBLE_EQ(r.netProfit, 29'830);

  // A simplified year keeps last year's Form 8829 carryovers for a later regular year.
  HomeOfficeRecord simplified;
  // The office takes 100 x 5 = 500 out of a profit of 5,000. Even with that much profit left, both
  // carryovers must pass through unchanged and not be used up this year.
  simplified.method = "simplified";
  simplified.businessSqFt = 100;
  simplified.priorYearOperatingCarryover = 400;
  simplified.priorYearCasualtyDepreciationCarryover = 250;
  const ScheduleCBusinessResult s =
      computeScheduleC({withRecord(business("A", 5'000, 0), simplified)}, rules(2025)).output.businesses.at(0);
  EXPECT_DOUBLE_EQ(s.operatingCarryoverToNextYear, 400);
  EXPECT_DOUBLE_EQ(s.casualtyDepreciationCarryoverToNextYear, 250);
}

// The same 1,000 miles cost 670 in 2024 and 725 in 2026, so a rate fixed in the calculator would
// fail at least one of the two checks.
TEST(ScheduleC, MileageRateFollowsTheYear) {
  ScheduleCBusiness driving = business("Courier", 20'000, 0);
  driving.vehicleMiles = 1'000;
  EXPECT_DOUBLE_EQ(computeScheduleC({driving}, rules(2024)).totalNetProfit, 19'330);  // 0.67 a mile
  EXPECT_DOUBLE_EQ(computeScheduleC({driving}, rules(2026)).totalNetProfit, 19'275);  // 0.725 a mile
}

TEST(ScheduleC, Lines) {
  // The first business is meant to print nearly every kind of line. The second has only a given
  // profit and prints just C-1, C-28 and C-31, the first two as 0.
  ScheduleCBusiness b = withSimplifiedOffice(business("Design Studio", 20'000, 5'000), 100);
  b.returnsAndAllowances = 0;  // present, so lines 2 and 3 are shown
  b.vehicleMiles = 1'000;
  const ScheduleCBusiness plain = profitOnly(2'500);
  const ScheduleCResult r = computeScheduleC({b, plain}, rules(2025));
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"C-1", "Schedule C: Design Studio — gross receipts", 20'000},
      {"C-2", "Schedule C: Design Studio — returns and allowances", 0},
      {"C-3", "Schedule C: Design Studio — net receipts (line 1 minus line 2)", 20'000},
      {"C-7", "Schedule C: Design Studio — gross income", 20'000},
      {"C-9", "Schedule C: Design Studio — car and truck expenses (1000 mi)", 700},
      {"C-27a", "Schedule C: Design Studio — other expenses", 5'000},  // a total the record does not itemise
      {"C-28", "Schedule C: Design Studio — total expenses", 5'700},
      {"C-29", "Schedule C: Design Studio — tentative profit (loss)", 14'300},
      {"C-30", "Schedule C: Design Studio — home office deduction (Form 8829, 100 sq ft)", 500},
      {"C-31", "Schedule C: Design Studio — net profit (loss)", 13'800},
      {"C-1", "Schedule C: Consulting — gross receipts", 0},
      {"C-28", "Schedule C: Consulting — total expenses", 0},
      {"C-31", "Schedule C: Consulting — net profit (loss)", 2'500},
      {"C-total", "Schedule C: total net profit (loss) all businesses", 16'300},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line) << i;
    EXPECT_EQ(r.lineItems[i].description, expected[i].description) << i;
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << i;
  }

  const ScheduleCResult empty = computeScheduleC({}, rules(2025));
  // The grand total is printed even without a business.
  ASSERT_EQ(empty.lineItems.size(), 1u);
  EXPECT_EQ(empty.lineItems[0].line, "C-total");
}

// One record for the expense part of the form. The situation also becomes the test's name, so it
// must be unique and use only letters, digits and underscores.
struct PartTwoCase {
  const char* situation;
  std::vector<ScheduleCExpense> itemised;
  double totalExpenses;
  double miles;
  std::vector<std::pair<std::string, double>> expected;  // the lines between C-7 and C-29
};

class ScheduleCPartTwo : public ::testing::TestWithParam<PartTwoCase> {};

TEST_P(ScheduleCPartTwo, ExpenseLinesAddUpToLine28) {
  const PartTwoCase& c = GetParam();
  ScheduleCBusiness b = business("Studio", 50'000, c.totalExpenses);
  b.expenses = c.itemised;
  // Zero miles leave the field unset, so the record looks like one without any mileage entry.
  if (c.miles > 0) b.vehicleMiles = c.miles;
  const ScheduleCResult r = computeScheduleC({b}, rules(2025));
  std::vector<std::pair<std::string, double>> printed;
  // Collects the lines strictly between C-7 and C-28. Closing is checked before the append and
  // opening after it, which keeps both boundary lines out of the list.
  bool inPartTwo = false;
  for (const LineItem& item : r.lineItems) {
    if (item.line == "C-28" || item.line == "C-29") inPartTwo = false;
    if (inPartTwo) printed.emplace_back(item.line, item.value);
    if (item.line == "C-7") inPartTwo = true;
  }
  // Compares order, line names and amounts together, and the amounts must match exactly, without
  // the tolerance of EXPECT_DOUBLE_EQ.
  EXPECT_EQ(printed, c.expected);
  double sum = 0;
  for (const auto& [line, value] : printed) sum += value;
  const auto line28 = std::find_if(r.lineItems.begin(), r.lineItems.end(), [](const LineItem& i) { return i.line == "C-28"; });
  ASSERT_NE(line28, r.lineItems.end());
  EXPECT_DOUBLE_EQ(line28->value, c.totalExpenses + c.miles * 0.70);
  // Only a record that itemises more than its own total leaves Part II short of line 28.
  if (std::string(c.situation) != "itemised_above_the_given_total") {
    EXPECT_DOUBLE_EQ(sum, line28->value);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, ScheduleCPartTwo,
    ::testing::Values(
        PartTwoCase{"itemised_expenses_in_line_order", {{"22", 500}, {"8", 1'000}}, 1'500, 0, {{"C-8", 1'000}, {"C-22", 500}}},
        PartTwoCase{"mileage_joins_car_expenses_on_line_9", {{"9", 300}}, 300, 1'000, {{"C-9", 1'000}}},
        PartTwoCase{"unitemised_part_of_a_total_goes_to_27a", {{"18", 200}}, 1'000, 0, {{"C-18", 200}, {"C-27a", 800}}},
        PartTwoCase{"other_expenses_and_the_remainder_share_27a", {{"27a", 100}}, 300, 0, {{"C-27a", 300}}},
        PartTwoCase{"only_a_total", {}, 2'000, 0, {{"C-27a", 2'000}}},
        PartTwoCase{"itemised_above_the_given_total", {{"18", 2'000}}, 1'000, 0, {}}),
    [](const auto& info) { return std::string(info.param.situation); });

TEST(ScheduleC, JsonKeys) {
  const Json json = toJson(computeScheduleC({withSimplifiedOffice(business("A", 10'000, 2'000), 100)}, rules(2025)).output);
  EXPECT_DOUBLE_EQ(json["totalNetProfit"].get<double>(), 7'500);
  EXPECT_DOUBLE_EQ(json["totalHomeOfficeDeduction"].get<double>(), 500);
  // The keys are compared as a sequence, so moving a field in the JSON output fails the test even
  // if every value is right. The expected order is not alphabetical, so the Json type has to keep
  // insertion order.
  std::vector<std::string> keys;
  for (const auto& [key, value] : json["businesses"][0].items()) keys.push_back(key);
  const std::vector<std::string> expected = {"name",
                                             "isSpouse",
                                             "grossReceipts",
                                             "returnsAndAllowances",
                                             "netReceipts",
                                             "grossIncome",
                                             "totalExpenses",
                                             "tentativeProfit",
                                             "homeOfficeDeduction",
                                             "netProfit",
                                             "operatingCarryoverToNextYear",
                                             "casualtyDepreciationCarryoverToNextYear"};
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace ombrel
