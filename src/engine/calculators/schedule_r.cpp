#include "engine/calculators/schedule_r.h"

#include <algorithm>

#include "core/money.h"

namespace ombrel {
namespace {

// Initial amounts, IRC §22(c)(2).
constexpr double kInitialSingle = 5'000;
constexpr double kInitialJointBoth = 7'500;
constexpr double kInitialJointOne = 5'000;
constexpr double kInitialMfs = 3'750;
// AGI above which half the excess reduces the base, IRC §22(d).
constexpr double kAgiThresholdSingle = 17'500;
constexpr double kAgiThresholdMfj = 20'000;
constexpr double kAgiThresholdMfs = 10'000;
constexpr double kAgiExcessShare = 0.5;
constexpr double kCreditRate = 0.15;  // IRC §22(a)

}  // namespace

ElderlyCreditResult computeScheduleR(const ElderlyCreditInput& input) {
  ElderlyCreditResult result;
  ElderlyCreditOutput& out = result.output;
  LineItems& lines = result.lineItems;
  const ScheduleRInput& d = input.details;
  out.qualifies = d.isElderly || d.isDisabled;
  if (!out.qualifies) {
    lines.push_back({"R-22", "Schedule R: credit for elderly/disabled", 0});
    return result;
  }

  double threshold = kAgiThresholdSingle;
  switch (input.filingStatus) {
    case FilingStatus::Mfj:
      out.initialAmount = d.bothSpousesQualify.value_or(false) ? kInitialJointBoth : kInitialJointOne;
      threshold = kAgiThresholdMfj;
      break;
    case FilingStatus::Mfs:
      out.initialAmount = kInitialMfs;
      threshold = kAgiThresholdMfs;
      break;
    case FilingStatus::Single:
    case FilingStatus::Hoh:
      out.initialAmount = kInitialSingle;
      break;
  }
  lines.push_back({"R-10", "Schedule R: initial amount (line 10)", out.initialAmount});
  out.ssAndPensionReduction = std::max(0.0, d.socialSecurityIncome) + std::max(0.0, d.pensionIncome);
  lines.push_back({"R-13", "Schedule R: SS and pension reduction", out.ssAndPensionReduction});
  out.agiExcessReduction = std::max(0.0, (input.agi - threshold) * kAgiExcessShare);
  lines.push_back({"R-17", "Schedule R: AGI excess reduction (50% over threshold)", out.agiExcessReduction});
  out.creditBase = std::max(0.0, std::max(0.0, out.initialAmount - out.ssAndPensionReduction) - out.agiExcessReduction);
  lines.push_back({"R-20", "Schedule R: credit base (line 20)", out.creditBase});
  out.credit = cents(kCreditRate * out.creditBase);
  lines.push_back({"R-22", "Schedule R: credit for elderly/disabled (15% of line 20)", out.credit});
  return result;
}

}  // namespace ombrel
