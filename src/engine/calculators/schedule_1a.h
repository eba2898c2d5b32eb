#pragma once
// Schedule 1-A (Form 1040), Additional Deductions, tax years 2025 through 2028: qualified tips,
// qualified overtime compensation, qualified passenger vehicle loan interest and the enhanced
// deduction for seniors. The total goes to Form 1040 line 13b and is deducted whether or not
// the taxpayer itemizes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

// One loan for an applicable passenger vehicle (Part IV, line 22).
struct VehicleLoan {
  std::string vin;      // required: a loan without a VIN does not qualify
  double interest = 0;  // qualified interest paid in the year not deducted elsewhere (column iii)
};

// A person of the return for the senior deduction (Part V, lines 36a and 36b).
struct Schedule1APerson {
  std::optional<int> ageAtYearEnd;  // by the IRS rule (born before January 2, 1961 is 65 for 2025)
  bool hasValidSsn = false;
};

struct Schedule1AInput {
  int taxYear = 2025;
  FilingStatus filingStatus = FilingStatus::Single;
  double modifiedAgi = 0;     // Form 1040 line 11b plus the exclusions of lines 2a-2d (line 3)
  double tipsAsEmployee = 0;  // line 4c
  double tipsInBusiness = 0;  // line 5, at most the business's net profit
  double overtimeOnW2 = 0;    // line 14a
  double overtimeOn1099 = 0;  // line 14b
  std::vector<VehicleLoan> vehicleLoans;
  Schedule1APerson primary;
  std::optional<Schedule1APerson> spouse;
};

struct Schedule1AOutput {
  double tipsDeduction = 0;         // line 13
  double overtimeDeduction = 0;     // line 21
  double vehicleLoanDeduction = 0;  // line 30
  double seniorDeduction = 0;       // line 37
  double total = 0;                 // line 38, to Form 1040 line 13b
  std::vector<std::string> notes;   // why an amount given was not deducted
};

struct Schedule1AResult {
  Schedule1AOutput output;
  // The schedule's lines as the form prints them, "1A-1" to "1A-38", for each part the return
  // claims (line 22a and 22b: each loan's interest, its VIN in the description); "1A-38"
  // always, last.
  LineItems lineItems;
  // One "1A-refused" item per amount given but not deducted: the note and the amount.
  LineItems refusals;
};

// Whether the schedule exists in a tax year (2025 through 2028).
bool schedule1AApplies(int taxYear);

// Whether `ssn` (hyphens optional) has the form of a number the Social Security Administration
// issues: nine digits, no area 000, 666 or 900-999 (those are ITINs), no group 00, no serial
// 0000. Schedule 1-A asks for a valid SSN; the return can check no more than its form.
bool isIssuedSsnForm(std::string_view ssn);

// Pure. Zero in a year outside 2025-2028.
Schedule1AResult computeSchedule1A(const Schedule1AInput& input);

}  // namespace ombrel
