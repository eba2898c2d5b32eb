#include "engine/calculators/simplified_home_office.h"

#include <algorithm>

#include "core/money.h"

namespace ombrel {
namespace {

// Dollars per square foot of the simplified method (Rev. Proc. 2013-13 §4.02).
constexpr double kRatePerSquareFoot = 5;

}  // namespace

HomeOfficeOutput computeSimplifiedHomeOffice(double squareFeet, double tentativeProfit, double priorYearOperatingCarryover,
                                             double priorYearCasualtyDepreciationCarryover) {
  HomeOfficeOutput out;
  out.method = "simplified";
  const double area = std::clamp(squareFeet, 0.0, kSimplifiedMaxSquareFeet);
  out.deduction = std::min(cents(kRatePerSquareFoot * area), std::max(0.0, cents(tentativeProfit)));
  out.operatingCarryoverToNextYear = std::max(0.0, cents(priorYearOperatingCarryover));
  out.casualtyDepreciationCarryoverToNextYear = std::max(0.0, cents(priorYearCasualtyDepreciationCarryover));
  return out;
}

}  // namespace ombrel
