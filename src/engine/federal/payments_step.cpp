// Payments: the refundable credits (earned income credit, additional child tax credit, net
// premium tax credit), withholding and estimated tax, line 33, and the refund or amount owed.

#include <algorithm>

#include "engine/calculators/eic.h"
#include "engine/coercion.h"
#include "engine/federal/return_worksheet.h"

namespace ombrel::federal {
namespace {

// EIC qualifying child: under 19, or under 24 as a full-time student (IRC §152(c)(3)).
constexpr int kEicChildAgeLimit = 19;
constexpr int kEicStudentAgeLimit = 24;

void earnedIncomeCredit(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const IncomeFigures& income = w.income;
  int eicChildren = 0;
  for (const Dependent& d : input.dependents) {
    const auto age = ageAtYearEnd(input.taxYear, d.dateOfBirth);
    if (d.isDisabled || !age || *age < kEicChildAgeLimit || (*age < kEicStudentAgeLimit && d.isFullTimeStudent)) ++eicChildren;
  }
  eicChildren = std::max(w.credits.children, eicChildren);
  EicInput eicInput;
  eicInput.earnedIncome = w.credits.earned.earnedIncome;
  eicInput.agi = w.adjustments.agi;
  eicInput.qualifyingChildren = eicChildren;
  eicInput.filingStatus = w.status;
  eicInput.investmentIncome = income.interest + income.ordinaryDividends + std::max(0.0, income.capital);
  eicInput.primaryAge = coerce::irsAgeAtYearEnd(input.primary.dateOfBirth, input.taxYear);
  if (w.isMfj && input.spouse) eicInput.spouseAge = coerce::irsAgeAtYearEnd(input.spouse->dateOfBirth, input.taxYear);
  w.payments.eic = computeEarnedIncomeCredit(eicInput, w.rules).credit;
  if (w.payments.eic > 0) w.add("27", "Earned income credit (EIC)", w.payments.eic);
  if (w.credits.additionalChildCredit > 0) {
    w.add("28", "Additional child tax credit (ACTC)", w.credits.additionalChildCredit);
  }
}

// The net premium tax credit (figured with the tax) is a payment; a repayment went to Schedule 2.
void premiumTaxCredit(FederalWorksheet& w) {
  const TaxFigures& t = w.tax;
  if (!t.hasPremiumCredit || t.premiumCreditRepayment > 0) return;
  w.payments.netPremiumCredit = t.netPremiumCredit;
  if (t.annualPremiumCredit > 0 || t.netPremiumCredit != 0) {
    w.add(line_ids::kS3NetPremiumCredit, "Net premium tax credit (Form 8962)", t.netPremiumCredit);
  }
}

}  // namespace

void paymentsStep(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  PaymentFigures& f = w.payments;

  earnedIncomeCredit(w);
  premiumTaxCredit(w);

  double otherWithholding = 0, brokerWithholding = 0, gamblingWithholding = 0;
  for (const Interest1099& i : input.income1099Int) otherWithholding += i.fedWithholding.value_or(0.0);
  for (const Dividend1099& d : input.income1099Div) otherWithholding += d.fedWithholding.value_or(0.0);
  for (const Nec1099& n : input.income1099NEC) otherWithholding += n.fedWithholding.value_or(0.0);
  for (const Form1099BTransaction& t : input.form1099BTransactions) brokerWithholding += t.federalWithholding.value_or(0.0);
  for (const GamblingWinning& g : input.gamblingWinnings) gamblingWithholding += g.federalWithholding.value_or(0.0);
  const double w2Withholding = w.schedules.w2Withholding;
  const double retirementWithholding = w.income.retirementWithholding;
  const double estimated = input.estimatedTaxPaid.value_or(0.0);
  // Form 8959 line 24: Additional Medicare Tax the employers withheld, credited on line 25c.
  const double medicareWithholding = w.schedules.form8959 ? w.schedules.form8959->output.additionalMedicareWithholding : 0.0;
  const double otherFormsWithholding = gamblingWithholding + medicareWithholding;
  f.payments = w2Withholding + otherWithholding + brokerWithholding + otherFormsWithholding + retirementWithholding + estimated +
               w.credits.additionalChildCredit + f.eic + w.credits.refundableAoc + f.netPremiumCredit;
  w.add("25a", "Federal income tax withheld (W-2)", w2Withholding);
  if (brokerWithholding > 0) w.add("25b-1099B", "Federal income tax withheld (1099-B)", brokerWithholding);
  if (gamblingWithholding > 0) w.add("25c-W2G", "Federal income tax withheld (W-2G)", gamblingWithholding);
  if (retirementWithholding > 0) w.add("25b-1099R", "Federal income tax withheld (1099-R)", retirementWithholding);
  // Line 25b holds every Form 1099's withholding (INT, DIV, NEC, B and R), line 25c the W-2G's
  // and the Additional Medicare Tax withheld.
  const double form1099Withholding = otherWithholding + brokerWithholding + retirementWithholding;
  if (form1099Withholding > 0) w.add(line_ids::k1099Withholding, "Federal income tax withheld (Forms 1099)", form1099Withholding);
  if (medicareWithholding > 0) {
    w.add("25c-8959", "Additional Medicare Tax withheld (Form 8959 line 24)", medicareWithholding);
  }
  if (otherFormsWithholding > 0) {
    w.add(line_ids::kOtherWithholding, "Federal income tax withheld (other forms)", otherFormsWithholding);
  }
  w.add(line_ids::kWithholdingTotal, "Total federal income tax withheld (lines 25a through 25c)",
        w2Withholding + form1099Withholding + otherFormsWithholding);
  if (estimated > 0) w.add("26", "Estimated tax payments", estimated);
  if (w.credits.refundableAoc > 0) {
    w.add(line_ids::kRefundableAoc, "American opportunity credit (Form 8863 line 8)", w.credits.refundableAoc);
  }
  if (f.netPremiumCredit > 0) {
    w.add(line_ids::kS3Payments, "Other payments and refundable credits (Schedule 3 line 15)", f.netPremiumCredit);
    w.add(line_ids::kSchedule3Payments, "Amount from Schedule 3 line 15", f.netPremiumCredit);
  }
  w.add(line_ids::kOtherPaymentsTotal, "Total other payments and refundable credits (lines 27 through 31)",
        f.eic + w.credits.additionalChildCredit + w.credits.refundableAoc + f.netPremiumCredit);
  w.add("33", "Total payments", f.payments);
}

void refundStep(FederalWorksheet& w) {
  PaymentFigures& f = w.payments;
  f.balance = f.payments - w.otherTaxes.totalTax;
  if (f.balance >= 0) {
    w.add("34", "Overpayment (refund)", f.balance);
    w.add(line_ids::kRefund, "Amount refunded to you", f.balance);
  } else {
    w.add("37", "Amount you owe", -f.balance);
  }
}

}  // namespace ombrel::federal
