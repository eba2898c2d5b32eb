#pragma once
// Form 8863: the American opportunity credit (with its refundable part) and the lifetime
// learning credit.

#include <vector>

#include "engine/computation_input.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct EducationCreditInput {
  std::vector<EducationStudent> students;
  double modifiedAGI = 0;
  FilingStatus filingStatus = FilingStatus::Single;
};

struct EducationCreditOutput {
  double aocCredit = 0;         // after the phase-out
  double aocRefundable = 0;     // 40 % of it
  double aocNonRefundable = 0;  // the rest
  double llcCredit = 0;         // after the phase-out
  double totalCredit = 0;
  // The form's own lines "1", "8", "19", "25"; the return shows the credits on lines of its own.
  LineItems lineItems;
};

// Pure; the phase-out ranges are statutory and do not change by year. Married filing
// separately gets no education credit.
EducationCreditOutput computeEducationCredits(const EducationCreditInput& input);

}  // namespace ombrel
