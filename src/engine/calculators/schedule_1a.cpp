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

  const double tips = std::max(0.0, input.tipsAsEmployee) + std::max(0.0, input.tipsInBusiness);
  if (tips > 0) {
    if (marriedSeparately) {
      out.notes.push_back("Qualified tips are deductible only on a joint return when married.");
    } else if (!anyValidSsn) {
      out.notes.push_back("Qualified tips need a valid social security number.");
    } else {
      out.tipsDeduction =
          reducedByFullThousands(std::min(tips, kTipsCap), magi, joint ? kTipsOvertimeThresholdJoint : kTipsOvertimeThreshold,
                                 kTipsOvertimeReductionPerThousand);
    }
  }

  const double overtime = std::max(0.0, input.overtimeOnW2) + std::max(0.0, input.overtimeOn1099);
  if (overtime > 0) {
    if (marriedSeparately) {
      out.notes.push_back("Qualified overtime is deductible only on a joint return when married.");
    } else if (!anyValidSsn) {
      out.notes.push_back("Qualified overtime needs a valid social security number.");
    } else {
      out.overtimeDeduction =
          reducedByFullThousands(std::min(overtime, joint ? kOvertimeCapJoint : kOvertimeCap), magi,
                                 joint ? kTipsOvertimeThresholdJoint : kTipsOvertimeThreshold, kTipsOvertimeReductionPerThousand);
    }
  }

  double vehicleInterest = 0;
  for (const VehicleLoan& loan : input.vehicleLoans) {
    if (loan.interest <= 0) continue;
    if (loan.vin.find_first_not_of(" \t") == std::string::npos) {
      out.notes.push_back("Vehicle loan interest without the vehicle's VIN does not qualify.");
      continue;
    }
    vehicleInterest += loan.interest;
  }
  if (vehicleInterest > 0) {
    const double line24 = std::min(vehicleInterest, kVehicleInterestCap);
    const double excess = magi - (joint ? kVehicleThresholdJoint : kVehicleThreshold);
    // Line 28: every started thousand counts.
    const double reduction = excess > 0 ? std::ceil(excess / kThousand) * kVehicleReductionPerThousand : 0.0;
    out.vehicleLoanDeduction = std::max(0.0, line24 - reduction);
  }

  const bool primarySenior = isSenior(input.primary);
  const bool spouseSenior = joint && input.spouse && isSenior(*input.spouse);
  if (primarySenior || spouseSenior) {
    if (marriedSeparately) {
      out.notes.push_back("The senior deduction is allowed only on a joint return when married.");
    } else {
      const double excess = std::max(0.0, magi - (joint ? kSeniorThresholdJoint : kSeniorThreshold));
      const double line35 = std::max(0.0, cents(kSeniorAmount - excess * kSeniorReductionRate));
      out.seniorDeduction = (primarySenior ? line35 : 0.0) + (spouseSenior ? line35 : 0.0);
    }
  }

  out.total = cents(out.tipsDeduction + out.overtimeDeduction + out.vehicleLoanDeduction + out.seniorDeduction);
  if (out.total > 0) {
    result.lineItems.push_back({"1A-1", "Schedule 1-A: adjusted gross income (Form 1040 line 11b)", magi});
    result.lineItems.push_back({"1A-3", "Schedule 1-A: modified adjusted gross income", magi});
  }
  if (out.tipsDeduction > 0) result.lineItems.push_back({"1A-13", "Schedule 1-A: qualified tips deduction", out.tipsDeduction});
  if (out.overtimeDeduction > 0) {
    result.lineItems.push_back({"1A-21", "Schedule 1-A: qualified overtime compensation deduction", out.overtimeDeduction});
  }
  if (out.vehicleLoanDeduction > 0) {
    result.lineItems.push_back(
        {"1A-30", "Schedule 1-A: qualified passenger vehicle loan interest deduction", out.vehicleLoanDeduction});
  }
  if (out.seniorDeduction > 0) {
    result.lineItems.push_back({"1A-37", "Schedule 1-A: enhanced deduction for seniors", out.seniorDeduction});
  }
  result.lineItems.push_back({"1A-38", "Schedule 1-A: total additional deductions", out.total});
  return result;
}

}  // namespace ombrel
