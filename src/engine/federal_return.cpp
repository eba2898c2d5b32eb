#include "engine/federal_return.h"

#include <string>
#include <utility>

#include "engine/coercion.h"
#include "engine/computation_input_validation.h"
#include "engine/federal/return_worksheet.h"

namespace ombrel {

namespace federal {

const char* ownerOf(bool isSpouse) {
  return isSpouse ? "spouse" : "primary";
}

std::string plainNumber(double value) {
  return jsonAmount(value).dump();
}

std::optional<int> ageAtYearEnd(int taxYear, const std::string& dateOfBirth) {
  const auto year = coerce::birthYear(dateOfBirth);
  if (!year) return std::nullopt;
  return taxYear - *year;
}

std::optional<double> deductibleHalfOf(const std::optional<SelfEmploymentTaxResult>& se, const std::string& owner) {
  if (!se) return std::nullopt;
  for (const SelfEmploymentPersonResult& person : se->output.persons) {
    if (person.owner == owner) return person.deductibleHalf;
  }
  return std::nullopt;
}

namespace {

// Age from which the IRA catch-up contribution applies (IRC §219(b)(5)(B)).
constexpr int kIraCatchUpAge = 50;

// The records of the result, from the figures of every step.
void assembleResult(FederalWorksheet& w) {
  const ScheduleFigures& s = w.schedules;
  const IncomeFigures& income = w.income;
  TaxComputationResult& result = w.result;
  result.totalTax = w.otherTaxes.totalTax;
  result.totalPayments = w.payments.payments;
  result.refundOrOwed = w.payments.balance;
  result.agi = w.adjustments.agi;
  result.taxableIncome = w.deductions.taxableIncome;
  if (s.scheduleC) result.scheduleC = s.scheduleC->output;
  if (s.scheduleE) result.scheduleE = s.scheduleE->output;
  if (s.scheduleSE && s.seTax > 0) result.scheduleSE = s.scheduleSE->output;
  if (s.scheduleD) result.scheduleD = s.scheduleD->output;
  if (w.tax.amt > 0) result.amt = w.tax.amt;
  if (w.tax.niit > 0) result.niit = w.tax.niit;
  if (s.form8889) result.hsa = s.form8889->output;
  if (w.tax.additionalMedicare > 0) result.form8959AdditionalMedicareTax = w.tax.additionalMedicare;
  if (!w.input.scheduleK1s.empty()) {
    result.scheduleK1 = s.k1.output;
    result.k1AllowedRentalIncome = income.allowedK1;
    result.k1SuspendedRentalLoss = income.suspendedK1;
  }
  if (s.hasScheduleE) result.rentalLossCarryforward = income.rentalCarryforward;
  if (s.homeOffice > 0) result.homeOfficeDeduction = s.homeOffice;
}

}  // namespace
}  // namespace federal

double iraContributionLimit(const TaxRules& rules, int taxYear, const std::string& primaryDateOfBirth) {
  const auto age = federal::ageAtYearEnd(taxYear, primaryDateOfBirth);
  return rules.ira.maxContribution + (age && *age >= federal::kIraCatchUpAge ? rules.ira.catchUp50 : 0.0);
}

TaxComputationResult computeValidatedFederalReturn(const TaxComputationInput& input, const TaxRules& rules) {
  federal::FederalWorksheet worksheet(input, rules);
  worksheet.result.rulesVersion = rules.schemaVersion;
  worksheet.lines().reserve(128);

  federal::schedulesStep(worksheet);
  federal::incomeStep(worksheet);
  federal::adjustmentsStep(worksheet);
  federal::deductionsStep(worksheet);
  federal::taxStep(worksheet);
  federal::creditsStep(worksheet);
  federal::otherTaxesStep(worksheet);
  federal::paymentsStep(worksheet);
  federal::refundStep(worksheet);
  federal::assembleResult(worksheet);
  return std::move(worksheet.result);
}

Result<TaxComputationResult> computeFederalReturn(const Json& input, const TaxRules& rules) {
  const auto validated = parseComputationInput(input);
  if (!validated) return Result<TaxComputationResult>::failure(validated.error());
  return Result<TaxComputationResult>::success(computeValidatedFederalReturn(*validated, rules));
}

Result<TaxComputationResult> computeFederalReturn(const TaxComputationInput& input, const TaxRules& rules) {
  if (const Status valid = validateComputationInput(input); !valid) {
    return Result<TaxComputationResult>::failure(valid.error());
  }
  return Result<TaxComputationResult>::success(computeValidatedFederalReturn(input, rules));
}

}  // namespace ombrel
