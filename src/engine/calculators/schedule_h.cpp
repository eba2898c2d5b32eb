#include "engine/calculators/schedule_h.h"

#include <algorithm>

#include "core/money.h"
#include "engine/describe.h"

namespace ombrel {
namespace {

constexpr double kEmployerAndEmployeeShares = 2;  // the household employer reports both halves

}  // namespace

ScheduleHResult computeScheduleH(const HouseholdEmploymentInput& input, const TaxRules& rules) {
  const Fica& fica = rules.fica;
  const HouseholdEmploymentRules& he = rules.householdEmployment;
  const double addlThreshold = fica.additionalMedicareThreshold.single;  // withholding starts at 200,000 for everyone

  ScheduleHResult result;
  ScheduleHOutput& out = result.output;
  double allCashWages = 0;
  for (const HouseholdEmployee& e : input.employees) {
    const double wages = std::max(0.0, e.cashWages);
    allCashWages += wages;
    out.federalIncomeTaxWithheld += std::max(0.0, e.federalIncomeTaxWithheld.value_or(0));
    // Social security and Medicare apply only to an employee paid at least the cash-wage test.
    if (wages < he.cashWageThreshold) continue;
    out.socialSecurityWages += std::min(wages, fica.socialSecurityWageBase);
    out.medicareWages += wages;
    out.additionalMedicareWages += std::max(0.0, wages - addlThreshold);
  }
  out.socialSecurityTax = cents(out.socialSecurityWages * kEmployerAndEmployeeShares * fica.socialSecurityRate);
  out.medicareTax = cents(out.medicareWages * kEmployerAndEmployeeShares * fica.medicareRate);
  out.additionalMedicareWithholding = cents(out.additionalMedicareWages * fica.additionalMedicareRate);
  out.socialSecurityMedicareAndWithheldTax =
      cents(out.socialSecurityTax + out.medicareTax + out.additionalMedicareWithholding + out.federalIncomeTaxWithheld);

  // FUTA applies once any calendar quarter's cash wages reach the quarterly test; without the
  // quarter figure, the year's wages stand in for it.
  const double highestQuarter = input.highestQuarterCashWages.value_or(allCashWages);
  if (highestQuarter >= he.futaQuarterlyThreshold) {
    for (const HouseholdEmployee& e : input.employees) out.futaWages += std::min(std::max(0.0, e.cashWages), he.futaWageBase);
  }
  const bool stateCredit = input.paidAllStateUnemploymentContributions.value_or(true);
  out.futaTax = cents(out.futaWages * he.futaRate - (stateCredit ? out.futaWages * he.futaStateCreditRate : 0));
  out.totalHouseholdEmploymentTax = cents(out.socialSecurityMedicareAndWithheldTax + out.futaTax);

  result.lineItems = {
      {"H-1", "Schedule H: cash wages subject to social security tax", out.socialSecurityWages},
      {"H-2", "Schedule H: social security tax (12.4%)", out.socialSecurityTax},
      {"H-3", "Schedule H: cash wages subject to Medicare tax", out.medicareWages},
      {"H-4", "Schedule H: Medicare tax (2.9%)", out.medicareTax},
      {"H-5", "Schedule H: cash wages subject to Additional Medicare Tax withholding", out.additionalMedicareWages},
      {"H-6", "Schedule H: Additional Medicare Tax withholding (0.9%)", out.additionalMedicareWithholding},
      {"H-7", "Schedule H: federal income tax withheld from household employees", out.federalIncomeTaxWithheld},
      {"H-8", "Schedule H: social security, Medicare and withheld income taxes", out.socialSecurityMedicareAndWithheldTax},
      {"H-15", "Schedule H: cash wages subject to FUTA tax", out.futaWages},
      {"H-16", "Schedule H: FUTA tax", out.futaTax},
      {"H-26", "Schedule H: total household employment taxes", out.totalHouseholdEmploymentTax},
  };
  return result;
}

Json toJson(const ScheduleHOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
