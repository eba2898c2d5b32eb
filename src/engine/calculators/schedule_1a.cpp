#include "engine/calculators/schedule_1a.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"

namespace ombrel {
namespace {

// Public Law 119-21 enacted the four deductions for tax years 2025 through 2028.
constexpr int kFirstYear = 2025;
constexpr int kLastYear = 2028;

// Qualified tips, IRC §224(b): at most 25,000 a return, less 100 for each full 1,000 of MAGI
// over 150,000 (300,000 joint).
constexpr double kTipsCap = 25'000;
// Qualified overtime compensation, IRC §225(b): at most 12,500 (25,000 joint), the same
// reduction.
constexpr double kOvertimeCap = 12'500;
constexpr double kOvertimeCapJoint = 25'000;
constexpr double kTipsOvertimeThreshold = 150'000;
constexpr double kTipsOvertimeThresholdJoint = 300'000;
constexpr double kTipsOvertimeReductionPerThousand = 100;
// Qualified passenger vehicle loan interest, IRC §163(h)(4): at most 10,000, less 200 for each
// 1,000 or part of it of MAGI over 100,000 (200,000 joint).
constexpr double kVehicleInterestCap = 10'000;
constexpr double kVehicleThreshold = 100'000;
constexpr double kVehicleThresholdJoint = 200'000;
constexpr double kVehicleReductionPerThousand = 200;
// Enhanced deduction for seniors, IRC §151(d)(5)(C): 6,000 for each individual 65 or older
// with a valid SSN, less 6 % of MAGI over 75,000 (150,000 joint).
constexpr double kSeniorAmount = 6'000;
constexpr double kSeniorThreshold = 75'000;
constexpr double kSeniorThresholdJoint = 150'000;
constexpr double kSeniorReductionRate = 0.06;
constexpr int kSeniorAge = 65;

constexpr double kThousand = 1'000;

// Lines 7-13 and 15-21: the cap, less the reduction per full thousand over the threshold.
double reducedByFullThousands(double amount, double magi, double threshold, double perThousand) {
  const double excess = magi - threshold;
  if (excess <= 0) return amount;
  return std::max(0.0, amount - std::floor(excess / kThousand) * perThousand);
}

bool isSenior(const Schedule1APerson& person) {
  return person.hasValidSsn && person.ageAtYearEnd && *person.ageAtYearEnd >= kSeniorAge;
}

}  // namespace

bool schedule1AApplies(int taxYear) {
  return taxYear >= kFirstYear && taxYear <= kLastYear;
}

bool isIssuedSsnForm(std::string_view ssn) {
  std::string digits;
  for (const char c : ssn) {
    if (c == '-') continue;
    if (c < '0' || c > '9') return false;
    digits.push_back(c);
  }
  if (digits.size() != 9) return false;
  const std::string_view all(digits);
  const std::string_view area = all.substr(0, 3), group = all.substr(3, 2), serial = all.substr(5, 4);
  return area != "000" && area != "666" && area[0] != '9' && group != "00" && serial != "0000";
}

Schedule1AResult computeSchedule1A(const Schedule1AInput& input) {
  Schedule1AResult result;
  Schedule1AOutput& out = result.output;
  if (!schedule1AApplies(input.taxYear)) return result;

  const bool joint = input.filingStatus == FilingStatus::Mfj;
  // Tips, overtime and the senior deduction need a joint return from a married person.
  const bool marriedSeparately = input.filingStatus == FilingStatus::Mfs;
  const double magi = input.modifiedAgi;
  const bool anyValidSsn = input.primary.hasValidSsn || (input.spouse && input.spouse->hasValidSsn);
  LineItems lines;
  auto line = [&](const std::string& id, const std::string& text, double value) {
    lines.push_back({"1A-" + id, "Schedule 1-A line " + id + ": " + text, value});
  };
  auto refused = [&](const std::string& note, double amount) {
    out.notes.push_back(note);
    result.refusals.push_back({"1A-refused", "Schedule 1-A: " + note, amount});
  };
  // Lines 8-12 and 16-20: the MAGI against the threshold, the full thousands over it and the
  // reduction.
  auto fullThousandsReduction = [&](const char* first, double threshold) {
    const int n = std::stoi(first);
    line(std::to_string(n), "modified AGI (line 3)", magi);
    line(std::to_string(n + 1), "threshold", threshold);
    const double excess = magi - threshold;
    if (excess <= 0) return;
    line(std::to_string(n + 2), "MAGI over the threshold", excess);
    line(std::to_string(n + 3), "full thousands over the threshold", std::floor(excess / kThousand));
    line(std::to_string(n + 4), "reduction", std::floor(excess / kThousand) * kTipsOvertimeReductionPerThousand);
  };

  const double employeeTips = std::max(0.0, input.tipsAsEmployee);
  const double businessTips = std::max(0.0, input.tipsInBusiness);
  const double tips = employeeTips + businessTips;
  if (tips > 0) {
    if (marriedSeparately) {
      refused("Qualified tips are deductible only on a joint return when married.", tips);
    } else if (!anyValidSsn) {
      refused("Qualified tips need a valid social security number.", tips);
    } else {
      const double threshold = joint ? kTipsOvertimeThresholdJoint : kTipsOvertimeThreshold;
      out.tipsDeduction = reducedByFullThousands(std::min(tips, kTipsCap), magi, threshold, kTipsOvertimeReductionPerThousand);
      if (employeeTips > 0) line("4c", "qualified tips received as an employee", employeeTips);
      if (businessTips > 0) line("5", "qualified tips received in a trade or business", businessTips);
      line("6", "qualified tips", tips);
      line("7", "qualified tips, at most 25,000", std::min(tips, kTipsCap));
      fullThousandsReduction("8", threshold);
      line("13", "qualified tips deduction", out.tipsDeduction);
    }
  }

  const double overtimeW2 = std::max(0.0, input.overtimeOnW2);
  const double overtime1099 = std::max(0.0, input.overtimeOn1099);
  const double overtime = overtimeW2 + overtime1099;
  if (overtime > 0) {
    if (marriedSeparately) {
      refused("Qualified overtime is deductible only on a joint return when married.", overtime);
    } else if (!anyValidSsn) {
      refused("Qualified overtime needs a valid social security number.", overtime);
    } else {
      const double cap = joint ? kOvertimeCapJoint : kOvertimeCap;
      const double threshold = joint ? kTipsOvertimeThresholdJoint : kTipsOvertimeThreshold;
      out.overtimeDeduction = reducedByFullThousands(std::min(overtime, cap), magi, threshold, kTipsOvertimeReductionPerThousand);
      if (overtimeW2 > 0) line("14a", "qualified overtime compensation on Form W-2", overtimeW2);
      if (overtime1099 > 0) line("14b", "qualified overtime compensation on Form 1099", overtime1099);
      line("14c", "qualified overtime compensation", overtime);
      line("15", "qualified overtime compensation, at most the cap", std::min(overtime, cap));
      fullThousandsReduction("16", threshold);
      line("21", "qualified overtime compensation deduction", out.overtimeDeduction);
    }
  }

  double vehicleInterest = 0;
  int loanRow = 0;
  for (const VehicleLoan& loan : input.vehicleLoans) {
    if (loan.interest <= 0) continue;
    if (loan.vin.find_first_not_of(" \t") == std::string::npos) {
      refused("Vehicle loan interest without the vehicle's VIN does not qualify.", loan.interest);
      continue;
    }
    vehicleInterest += loan.interest;
    // Line 22 has two rows (a and b); further loans count on line 23 only.
    if (loanRow < 2) line(loanRow == 0 ? "22a" : "22b", "interest on the loan for VIN " + loan.vin, loan.interest);
    ++loanRow;
  }
  if (vehicleInterest > 0) {
    const double line24 = std::min(vehicleInterest, kVehicleInterestCap);
    const double threshold = joint ? kVehicleThresholdJoint : kVehicleThreshold;
    const double excess = magi - threshold;
    // Line 28: every started thousand counts.
    const double thousands = excess > 0 ? std::ceil(excess / kThousand) : 0.0;
    const double reduction = thousands * kVehicleReductionPerThousand;
    out.vehicleLoanDeduction = std::max(0.0, line24 - reduction);
    line("23", "qualified passenger vehicle loan interest", vehicleInterest);
    line("24", "qualified interest, at most 10,000", line24);
    line("25", "modified AGI (line 3)", magi);
    line("26", "threshold", threshold);
    if (excess > 0) {
      line("27", "MAGI over the threshold", excess);
      line("28", "thousands over the threshold, a part counting as one", thousands);
      line("29", "reduction", reduction);
    }
    line("30", "qualified passenger vehicle loan interest deduction", out.vehicleLoanDeduction);
  }

  const bool primarySenior = isSenior(input.primary);
  const bool spouseSenior = joint && input.spouse && isSenior(*input.spouse);
  if (primarySenior || spouseSenior) {
    if (marriedSeparately) {
      refused("The senior deduction is allowed only on a joint return when married.", kSeniorAmount);
    } else {
      const double threshold = joint ? kSeniorThresholdJoint : kSeniorThreshold;
      const double excess = std::max(0.0, magi - threshold);
      const double line35 = std::max(0.0, cents(kSeniorAmount - excess * kSeniorReductionRate));
      out.seniorDeduction = (primarySenior ? line35 : 0.0) + (spouseSenior ? line35 : 0.0);
      line("31", "modified AGI (line 3)", magi);
      line("32", "threshold", threshold);
      if (excess > 0) {
        line("33", "MAGI over the threshold", excess);
        line("34", "6 % of the excess", cents(excess * kSeniorReductionRate));
      }
      line("35", "6,000 less line 34", line35);
      if (primarySenior) line("36a", "you: 65 or older with a valid SSN", line35);
      if (spouseSenior) line("36b", "spouse: 65 or older with a valid SSN", line35);
      line("37", "enhanced deduction for seniors", out.seniorDeduction);
    }
  }

  out.total = cents(out.tipsDeduction + out.overtimeDeduction + out.vehicleLoanDeduction + out.seniorDeduction);
  if (!lines.empty()) {
    // Part I: line 1 and line 3 (no excluded Puerto Rico or foreign income is recorded).
    result.lineItems.push_back({"1A-1", "Schedule 1-A line 1: adjusted gross income (Form 1040 line 11b)", magi});
    result.lineItems.push_back({"1A-3", "Schedule 1-A line 3: modified adjusted gross income", magi});
    result.lineItems.insert(result.lineItems.end(), lines.begin(), lines.end());
  }
  result.lineItems.push_back({"1A-38", "Schedule 1-A line 38: total additional deductions", out.total});
  return result;
}

}  // namespace ombrel
