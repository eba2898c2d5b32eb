#include "engine/calculators/schedule_1a.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ombrel {
namespace {

struct Case {
  const char* name;
  Schedule1AInput input;
  double tips, overtime, vehicle, senior;
};

Schedule1AInput base(FilingStatus status, double magi) {
  Schedule1AInput in;
  in.filingStatus = status;
  in.modifiedAgi = magi;
  in.primary = {40, true};
  if (status == FilingStatus::Mfj || status == FilingStatus::Mfs) in.spouse = Schedule1APerson{40, true};
  return in;
}

Schedule1AInput with(Schedule1AInput in, void (*change)(Schedule1AInput&)) {
  change(in);
  return in;
}

// Thresholds of IRC §224, §225, §163(h)(4) and §151(d)(5)(C) as the 2025 Schedule 1-A applies
// them (lines 7-13, 15-21, 24-30, 31-37).
TEST(Schedule1A, EachDeductionAtAndAroundItsThresholds) {
  const auto S = FilingStatus::Single;
  const auto J = FilingStatus::Mfj;
  const Case cases[] = {
      {"tips capped at 25,000", with(base(S, 100'000), [](auto& i) { i.tipsAsEmployee = 30'000; }), 25'000, 0, 0, 0},
      {"tips at the MAGI threshold", with(base(S, 150'000), [](auto& i) { i.tipsAsEmployee = 10'000; }), 10'000, 0, 0, 0},
      // 999 over: no full thousand, no reduction (line 11 rounds down).
      {"tips 999 over the threshold", with(base(S, 150'999), [](auto& i) { i.tipsAsEmployee = 10'000; }), 10'000, 0, 0, 0},
      {"tips 1,000 over: 100 less", with(base(S, 151'000), [](auto& i) { i.tipsAsEmployee = 10'000; }), 9'900, 0, 0, 0},
      {"tips joint threshold 300,000", with(base(J, 310'500), [](auto& i) { i.tipsAsEmployee = 10'000; }), 9'000, 0, 0, 0},
      {"tips gone at 400,000 single", with(base(S, 400'000), [](auto& i) { i.tipsAsEmployee = 25'000; }), 0, 0, 0, 0},
      {"tips married separately: none", with(base(FilingStatus::Mfs, 50'000), [](auto& i) { i.tipsAsEmployee = 5'000; }), 0, 0, 0,
       0},
      {"overtime capped at 12,500 single", with(base(S, 80'000), [](auto& i) { i.overtimeOnW2 = 20'000; }), 0, 12'500, 0, 0},
      {"overtime capped at 25,000 joint", with(base(J, 80'000), [](auto& i) { i.overtimeOnW2 = 30'000; }), 0, 25'000, 0, 0},
      {"overtime reduced 2,500 at 25,500 over", with(base(S, 175'500), [](auto& i) { i.overtimeOnW2 = 12'500; }), 0, 10'000, 0,
       0},
      {"vehicle interest capped at 10,000",
       with(base(S, 90'000),
            [](auto& i) {
              i.vehicleLoans = {{"1HGCM82633A004352", 12'000}};
            }),
       0, 0, 10'000, 0},
      {"vehicle interest at the threshold",
       with(base(S, 100'000),
            [](auto& i) {
              i.vehicleLoans = {{"1HGCM82633A004352", 5'000}};
            }),
       0, 0, 5'000, 0},
      // One dollar over: a started thousand already costs 200 (line 28 rounds up).
      {"vehicle interest one dollar over",
       with(base(S, 100'001),
            [](auto& i) {
              i.vehicleLoans = {{"1HGCM82633A004352", 5'000}};
            }),
       0, 0, 4'800, 0},
      {"vehicle joint threshold 200,000",
       with(base(J, 210'000),
            [](auto& i) {
              i.vehicleLoans = {{"1HGCM82633A004352", 5'000}};
            }),
       0, 0, 3'000, 0},
      {"vehicle loan without a VIN",
       with(base(S, 50'000),
            [](auto& i) {
              i.vehicleLoans = {{" ", 5'000}};
            }),
       0, 0, 0, 0},
      {"vehicle interest married separately is allowed",
       with(base(FilingStatus::Mfs, 50'000),
            [](auto& i) {
              i.vehicleLoans = {{"1HGCM82633A004352", 2'000}};
            }),
       0, 0, 2'000, 0},
      {"senior at 65 below the threshold", with(base(S, 75'000), [](auto& i) { i.primary.ageAtYearEnd = 65; }), 0, 0, 0, 6'000},
      {"senior at 64: none", with(base(S, 50'000), [](auto& i) { i.primary.ageAtYearEnd = 64; }), 0, 0, 0, 0},
      // 6 % of 10,000 over 75,000.
      {"senior reduced by 6 %", with(base(S, 85'000), [](auto& i) { i.primary.ageAtYearEnd = 70; }), 0, 0, 0, 5'400},
      {"senior gone at 175,000", with(base(S, 175'000), [](auto& i) { i.primary.ageAtYearEnd = 70; }), 0, 0, 0, 0},
      {"senior without a valid SSN",
       with(base(S, 50'000),
            [](auto& i) {
              i.primary = {70, false};
            }),
       0, 0, 0, 0},
      {"two seniors joint, each reduced",
       with(base(J, 160'000),
            [](auto& i) {
              i.primary.ageAtYearEnd = 70;
              i.spouse->ageAtYearEnd = 66;
            }),
       0, 0, 0, 10'800},
      {"one senior of a joint couple", with(base(J, 100'000), [](auto& i) { i.spouse->ageAtYearEnd = 67; }), 0, 0, 0, 6'000},
      {"senior married separately: none", with(base(FilingStatus::Mfs, 50'000), [](auto& i) { i.primary.ageAtYearEnd = 70; }), 0,
       0, 0, 0},
  };
  for (const Case& c : cases) {
    const Schedule1AResult r = computeSchedule1A(c.input);
    EXPECT_DOUBLE_EQ(r.output.tipsDeduction, c.tips) << c.name;
    EXPECT_DOUBLE_EQ(r.output.overtimeDeduction, c.overtime) << c.name;
    EXPECT_DOUBLE_EQ(r.output.vehicleLoanDeduction, c.vehicle) << c.name;
    EXPECT_DOUBLE_EQ(r.output.seniorDeduction, c.senior) << c.name;
    EXPECT_DOUBLE_EQ(r.output.total, c.tips + c.overtime + c.vehicle + c.senior) << c.name;
    EXPECT_EQ(r.lineItems.back().line, "1A-38") << c.name;
  }
}

TEST(Schedule1A, OnlyTaxYears2025Through2028) {
  for (const int year : {2024, 2025, 2028, 2029}) {
    Schedule1AInput in = base(FilingStatus::Single, 50'000);
    in.taxYear = year;
    in.primary.ageAtYearEnd = 70;
    const bool applies = year >= 2025 && year <= 2028;
    EXPECT_EQ(schedule1AApplies(year), applies) << year;
    EXPECT_DOUBLE_EQ(computeSchedule1A(in).output.total, applies ? 6'000 : 0) << year;
  }
}

TEST(Schedule1A, SaysWhyAnAmountWasNotDeducted) {
  Schedule1AInput in = base(FilingStatus::Mfs, 50'000);
  in.tipsAsEmployee = 1'000;
  in.vehicleLoans = {{"", 500}};
  const auto notes = computeSchedule1A(in).output.notes;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "Qualified tips are deductible only on a joint return when married.");
  EXPECT_EQ(notes[1], "Vehicle loan interest without the vehicle's VIN does not qualify.");
}

struct PrintedCase {
  const char* situation;
  Schedule1AInput input;
  std::map<std::string, double> lines;  // every "1A-" line the schedule must print, and its amount
};

class Schedule1APrinted : public testing::TestWithParam<PrintedCase> {};

// The schedule prints every line of each part it claims, in the form's arithmetic, so that the
// paper form adds up; lines 10-12, 18-20, 27-29 and 33-34 only above their threshold.
TEST_P(Schedule1APrinted, EveryLineOfTheClaimedParts) {
  const PrintedCase& c = GetParam();
  const Schedule1AResult r = computeSchedule1A(c.input);
  std::map<std::string, double> printed;
  for (const LineItem& item : r.lineItems) printed[item.line] = item.value;
  EXPECT_EQ(printed, c.lines);
}

Schedule1AInput vehicle(double magi, std::vector<VehicleLoan> loans) {
  Schedule1AInput in = base(FilingStatus::Single, magi);
  in.vehicleLoans = std::move(loans);
  return in;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, Schedule1APrinted,
    testing::Values(PrintedCase{"tips_over_the_threshold",
                                with(base(FilingStatus::Single, 165'500), [](auto& i) { i.tipsAsEmployee = 30'000; }),
                                {{"1A-1", 165'500},
                                 {"1A-3", 165'500},
                                 {"1A-4c", 30'000},
                                 {"1A-6", 30'000},
                                 {"1A-7", 25'000},
                                 {"1A-8", 165'500},
                                 {"1A-9", 150'000},
                                 {"1A-10", 15'500},
                                 {"1A-11", 15},
                                 {"1A-12", 1'500},
                                 {"1A-13", 23'500},
                                 {"1A-38", 23'500}}},
                    PrintedCase{"overtime_at_the_joint_threshold",
                                with(base(FilingStatus::Mfj, 300'000),
                                     [](auto& i) {
                                       i.overtimeOnW2 = 20'000;
                                       i.overtimeOn1099 = 10'000;
                                     }),
                                {{"1A-1", 300'000},
                                 {"1A-3", 300'000},
                                 {"1A-14a", 20'000},
                                 {"1A-14b", 10'000},
                                 {"1A-14c", 30'000},
                                 {"1A-15", 25'000},
                                 {"1A-16", 300'000},
                                 {"1A-17", 300'000},
                                 {"1A-21", 25'000},
                                 {"1A-38", 25'000}}},
                    PrintedCase{"two_loans_a_part_of_a_thousand_over",
                                vehicle(100'500, {{"1HGCM82633A004352", 4'000}, {"", 900}, {"5YJ3E1EA7KF317000", 7'000}}),
                                {{"1A-1", 100'500},
                                 {"1A-3", 100'500},
                                 {"1A-22a", 4'000},
                                 {"1A-22b", 7'000},
                                 {"1A-23", 11'000},
                                 {"1A-24", 10'000},
                                 {"1A-25", 100'500},
                                 {"1A-26", 100'000},
                                 {"1A-27", 500},
                                 {"1A-28", 1},
                                 {"1A-29", 200},
                                 {"1A-30", 9'800},
                                 {"1A-38", 9'800}}},
                    PrintedCase{"senior_over_the_threshold",
                                with(base(FilingStatus::Single, 80'000), [](auto& i) { i.primary.ageAtYearEnd = 66; }),
                                {{"1A-1", 80'000},
                                 {"1A-3", 80'000},
                                 {"1A-31", 80'000},
                                 {"1A-32", 75'000},
                                 {"1A-33", 5'000},
                                 {"1A-34", 300},
                                 {"1A-35", 5'700},
                                 {"1A-36a", 5'700},
                                 {"1A-37", 5'700},
                                 {"1A-38", 5'700}}},
                    PrintedCase{"joint_spouse_senior_below_the_threshold",
                                with(base(FilingStatus::Mfj, 90'000), [](auto& i) { i.spouse->ageAtYearEnd = 65; }),
                                {{"1A-1", 90'000},
                                 {"1A-3", 90'000},
                                 {"1A-31", 90'000},
                                 {"1A-32", 150'000},
                                 {"1A-35", 6'000},
                                 {"1A-36b", 6'000},
                                 {"1A-37", 6'000},
                                 {"1A-38", 6'000}}},
                    PrintedCase{"nothing_claimed", base(FilingStatus::Single, 50'000), {{"1A-38", 0}}}),
    [](const testing::TestParamInfo<PrintedCase>& info) { return std::string(info.param.situation); });

struct RefusalCase {
  const char* situation;
  Schedule1AInput input;
  std::vector<std::pair<std::string, double>> refusals;  // the note after "Schedule 1-A: " and the amount
};

class Schedule1ARefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Schedule1ARefusals, EachRefusalKeepsItsReasonAndAmount) {
  const RefusalCase& c = GetParam();
  const Schedule1AResult r = computeSchedule1A(c.input);
  ASSERT_EQ(r.refusals.size(), c.refusals.size());
  for (std::size_t i = 0; i < c.refusals.size(); ++i) {
    EXPECT_EQ(r.refusals[i].line, "1A-refused");
    EXPECT_EQ(r.refusals[i].description, "Schedule 1-A: " + c.refusals[i].first);
    EXPECT_DOUBLE_EQ(r.refusals[i].value, c.refusals[i].second);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Notes, Schedule1ARefusals,
    testing::Values(RefusalCase{"married_separately",
                                with(base(FilingStatus::Mfs, 60'000),
                                     [](auto& i) {
                                       i.tipsAsEmployee = 1'000;
                                       i.overtimeOnW2 = 2'000;
                                       i.primary.ageAtYearEnd = 70;
                                     }),
                                {{"Qualified tips are deductible only on a joint return when married.", 1'000},
                                 {"Qualified overtime is deductible only on a joint return when married.", 2'000},
                                 {"The senior deduction is allowed only on a joint return when married.", 6'000}}},
                    RefusalCase{"no_valid_ssn",
                                with(base(FilingStatus::Single, 60'000),
                                     [](auto& i) {
                                       i.primary.hasValidSsn = false;
                                       i.tipsAsEmployee = 800;
                                     }),
                                {{"Qualified tips need a valid social security number.", 800}}},
                    RefusalCase{"loan_without_vin",
                                vehicle(60'000, {{"  ", 450}}),
                                {{"Vehicle loan interest without the vehicle's VIN does not qualify.", 450}}},
                    RefusalCase{"nothing_refused", vehicle(60'000, {{"1HGCM82633A004352", 450}}), {}}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.situation); });

}  // namespace
}  // namespace ombrel
