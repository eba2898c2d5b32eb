#pragma once
// The simplified method for business use of the home (Schedule C instructions, Simplified
// Method Worksheet): a flat amount per square foot instead of Form 8829.

#include "engine/calculators/form8829.h"

namespace ombrel {

// At most this many square feet qualify for the whole return, shared by all businesses that
// use the method (Rev. Proc. 2013-13 §4.03). Schedule C hands the allowance out.
inline constexpr double kSimplifiedMaxSquareFeet = 300;

// The simplified deduction for `squareFeet` of office (already limited to what is left of the
// return's allowance), limited to the business's tentative profit: the method cannot create or
// deepen a loss, and what it cannot use is lost rather than carried. Last year's Form 8829
// carryovers cannot be used under this method; they pass through unchanged to a later year
// that uses the regular method. Rounds to cents.
HomeOfficeOutput computeSimplifiedHomeOffice(double squareFeet, double tentativeProfit, double priorYearOperatingCarryover = 0,
                                             double priorYearCasualtyDepreciationCarryover = 0);

}  // namespace ombrel
