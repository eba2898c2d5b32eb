#pragma once
// Schedule H: household employment taxes (social security, Medicare, withheld income tax and
// federal unemployment tax).

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct ScheduleHOutput {
  double socialSecurityWages = 0;
  double socialSecurityTax = 0;
  double medicareWages = 0;
  double medicareTax = 0;
  double additionalMedicareWages = 0;
  double additionalMedicareWithholding = 0;
  double federalIncomeTaxWithheld = 0;
  double socialSecurityMedicareAndWithheldTax = 0;
  double futaWages = 0;
  double futaTax = 0;
  double totalHouseholdEmploymentTax = 0;
};

struct ScheduleHResult {
  ScheduleHOutput output;
  LineItems lineItems;  // "H-1" .. "H-8", "H-15", "H-16", "H-26"
};

// Pure. Thresholds, rates and wage bases come from the rules. Without a statement on state
// unemployment contributions the credit against FUTA is taken.
ScheduleHResult computeScheduleH(const HouseholdEmploymentInput& input, const TaxRules& rules = defaultRules());

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, ScheduleHOutput& r) {
  v.number("socialSecurityTax", r.socialSecurityTax);
  v.number("medicareTax", r.medicareTax);
  v.number("additionalMedicareWithholding", r.additionalMedicareWithholding);
  v.number("federalIncomeTaxWithheld", r.federalIncomeTaxWithheld);
  v.number("futaWages", r.futaWages);
  v.number("futaTax", r.futaTax);
  v.number("totalHouseholdEmploymentTax", r.totalHouseholdEmploymentTax);
}

// The part the result record carries: `socialSecurityTax`, `medicareTax`,
// `additionalMedicareWithholding`, `federalIncomeTaxWithheld`, `futaWages`, `futaTax`,
// `totalHouseholdEmploymentTax`.
Json toJson(const ScheduleHOutput& output);

}  // namespace ombrel
