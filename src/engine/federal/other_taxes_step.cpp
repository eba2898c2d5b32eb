// Other taxes figured after the credits (the HSA additional taxes, household employment taxes)
// and the total tax, line 24.

#include <algorithm>

#include "engine/calculators/schedule_h.h"
#include "engine/federal/return_worksheet.h"

namespace ombrel::federal {

void otherTaxesStep(FederalWorksheet& w) {
  const ScheduleFigures& s = w.schedules;
  const CreditFigures& c = w.credits;
  OtherTaxFigures& f = w.otherTaxes;

  f.hsaDistributionPenalty = s.form8889 ? s.form8889->output.distributionPenalty : 0.0;
  f.hsaExcessTax = s.form8889 ? s.form8889->output.excessContributionPenalty : 0.0;
  if (f.hsaDistributionPenalty > 0) {
    w.add("17-8889", "Form 8889: 20% additional tax on non-qualified HSA distributions", f.hsaDistributionPenalty);
  }
  if (f.hsaExcessTax > 0) w.add("17-8889-excess", "Form 8889: 6% excise tax on excess HSA contributions", f.hsaExcessTax);
  const auto& household = w.input.householdEmployment;
  if (household && !household->employees.empty()) {
    const ScheduleHResult h = computeScheduleH(*household, w.rules);
    const ScheduleHOutput& o = h.output;
    f.householdTax = o.totalHouseholdEmploymentTax;
    if (f.householdTax > 0) w.add("17-SCHH", "Schedule H: household employment taxes", f.householdTax);
    w.result.scheduleH =
        ScheduleHSummary{o.socialSecurityTax, o.medicareTax, o.additionalMedicareWithholding, o.federalIncomeTaxWithheld,
                         o.futaWages,         o.futaTax,     o.totalHouseholdEmploymentTax};
  }

  // Nonrefundable credits never take the income tax below zero.
  f.incomeTax = std::max(0.0, c.taxBeforeCredits - (c.childCredit + c.otherDependentCredit + c.nonrefundable));
  f.otherTaxes = s.seTax + w.tax.niit + w.tax.additionalMedicare + w.income.earlyWithdrawalPenalty + f.hsaDistributionPenalty +
                 f.hsaExcessTax + f.householdTax;
  f.totalTax = f.incomeTax + f.otherTaxes;
  w.add("24", "Total tax", f.totalTax);
}

}  // namespace ombrel::federal
