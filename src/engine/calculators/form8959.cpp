#include "engine/calculators/form8959.h"

#include <algorithm>

#include "core/money.h"

namespace ombrel {

AdditionalMedicareTaxResult computeAdditionalMedicareTax(const AdditionalMedicareTaxInput& input, const TaxRules& rules) {
  AdditionalMedicareTaxResult result;
  AdditionalMedicareTaxOutput& out = result.output;
  // Form 8959 taxes wages and self-employment income in separate parts, so a self-employment
  // loss never shelters wages above the threshold (IRC §1401(b)(2)).
  out.totalWagesAndSEIncome = input.wages + std::max(0.0, input.selfEmploymentIncome);
  out.threshold = rules.fica.additionalMedicareThreshold.forStatus(input.filingStatus);
  out.excessIncome = std::max(0.0, out.totalWagesAndSEIncome - out.threshold);
  out.additionalMedicareTax = cents(out.excessIncome * rules.fica.additionalMedicareRate);
  // Part V: box 6 withholding above the regular Medicare tax on box 5 wages (lines 19-22; no
  // railroad retirement withholding is recorded, so line 24 equals line 22).
  const double regularMedicare = cents(input.wages * rules.fica.medicareRate);
  out.additionalMedicareWithholding = cents(std::max(0.0, input.medicareTaxWithheld - regularMedicare));
  result.lineItems = {
      {"8959-1", "Form 8959: total wages and tips", input.wages},
      {"8959-8", "Form 8959: self-employment income", input.selfEmploymentIncome},
      {"8959-10", "Form 8959: total wages and SE income", out.totalWagesAndSEIncome},
      {"8959-11", "Form 8959: filing threshold for additional Medicare tax", out.threshold},
      {"8959-12", "Form 8959: excess over threshold", out.excessIncome},
      {"8959-18", "Form 8959: additional Medicare tax (0.9%)", out.additionalMedicareTax},
  };
  if (out.additionalMedicareWithholding > 0) {
    result.lineItems.push_back(
        {"8959-24", "Form 8959: Additional Medicare Tax withheld by employers", out.additionalMedicareWithholding});
  }
  return result;
}

Json toJson(const AdditionalMedicareTaxOutput& output) {
  return {{"additionalMedicareTax", output.additionalMedicareTax}};
}

}  // namespace ombrel
