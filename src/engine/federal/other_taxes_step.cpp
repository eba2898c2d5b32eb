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
    w.result.scheduleH = o;
  }

  // Schedule 2 Part II: line 8 takes the two Form 5329 taxes (early distributions and excess
  // HSA contributions), line 18 the HSA distribution tax of line 17c.
  const double taxFavoredAccounts = w.income.earlyWithdrawalPenalty + f.hsaExcessTax;
  if (taxFavoredAccounts > 0) {
    w.add(line_ids::kS2TaxFavoredAccounts, "Additional tax on IRAs and other tax-favored accounts (Schedule 2 line 8)",
          taxFavoredAccounts);
  }
  if (f.hsaDistributionPenalty > 0) {
    w.add(line_ids::kS2OtherAdditionalTaxes, "Total other additional taxes (Schedule 2 line 18)", f.hsaDistributionPenalty);
  }
  f.otherTaxes = s.seTax + w.tax.niit + w.tax.additionalMedicare + w.income.earlyWithdrawalPenalty + f.hsaDistributionPenalty +
                 f.hsaExcessTax + f.householdTax;
  if (f.otherTaxes > 0) w.add(line_ids::kS2OtherTaxes, "Total other taxes (Schedule 2 line 21)", f.otherTaxes);

  // Schedule 3 Part I: lines 6a to 6z total on line 7, and every nonrefundable credit but the
  // child and other-dependent credits on line 8.
  const double otherCredits = w.result.scheduleRCredit.value_or(0.0) + w.result.cleanVehicleCredit.value_or(0.0);
  if (otherCredits > 0) w.add(line_ids::kS3OtherCredits, "Other nonrefundable credits (Schedule 3 line 7)", otherCredits);
  if (c.nonrefundable > 0) w.add(line_ids::kS3Credits, "Nonrefundable credits (Schedule 3 line 8)", c.nonrefundable);

  // Form 1040 lines 17 to 24. Nonrefundable credits never take the income tax below zero.
  const double schedule2Tax = w.tax.schedule2Tax;
  const double taxPlusSchedule2 = w.tax.tax + schedule2Tax;
  // Line 19 is Schedule 8812 line 14: the child and other-dependent credits up to the tax.
  const double childCredits = std::min(c.childCredit + c.otherDependentCredit, c.taxBeforeCredits);
  const double credits = childCredits + c.nonrefundable;
  f.incomeTax = std::max(0.0, c.taxBeforeCredits - (c.childCredit + c.otherDependentCredit + c.nonrefundable));
  f.totalTax = f.incomeTax + f.otherTaxes;
  w.add(line_ids::kSchedule2Tax, "Amount from Schedule 2 line 3", schedule2Tax);
  w.add(line_ids::kTaxPlusSchedule2, "Tax plus Schedule 2 line 3 (lines 16 and 17)", taxPlusSchedule2);
  w.add(line_ids::kChildCredit, "Child tax credit and credit for other dependents (Schedule 8812)", childCredits);
  w.add(line_ids::kSchedule3Credits, "Amount from Schedule 3 line 8", c.nonrefundable);
  w.add(line_ids::kCreditsTotal, "Total nonrefundable credits (lines 19 and 20)", credits);
  w.add(line_ids::kTaxAfterCredits, "Tax after credits (line 18 minus line 21, not below zero)", f.incomeTax);
  w.add(line_ids::kOtherTaxes, "Other taxes, including self-employment tax (Schedule 2 line 21)", f.otherTaxes);
  w.add("24", "Total tax", f.totalTax);
}

}  // namespace ombrel::federal
