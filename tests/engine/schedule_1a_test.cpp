#include "engine/calculators/schedule_1a.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace ombrel
