// Tax: line 16 from the brackets or the qualified dividends and capital gain worksheet, and the
// taxes figured before the credits (self-employment, Additional Medicare, the early-withdrawal
// penalty, alternative minimum tax, net investment income tax).

#include <algorithm>

#include "engine/calculators/form6251.h"
#include "engine/calculators/form8960.h"
#include "engine/calculators/qualified_dividends_worksheet.h"
#include "engine/federal/return_worksheet.h"

namespace ombrel::federal {

void taxStep(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const ScheduleFigures& s = w.schedules;
  const IncomeFigures& income = w.income;
  const DeductionFigures& d = w.deductions;
  TaxFigures& f = w.tax;

  if (income.qualifiedDividends > 0 || d.longTermGain > 0) {
    const auto worksheet =
        computeQualifiedDividendsWorksheet({d.taxableIncome, income.qualifiedDividends, d.longTermGain, w.status}, w.rules);
    f.tax = std::min(worksheet.totalTax, bracketTax(d.taxableIncome, w.status, w.rules));
    w.add("16", "Tax (Qualified Dividend/LTCG worksheet)", f.tax);
  } else {
    f.tax = bracketTax(d.taxableIncome, w.status, w.rules);
    w.add("16", "Tax (from tax table/brackets)", f.tax);
  }

  if (s.seTax > 0) w.add("SE-12", "Self-employment tax", s.seTax);
  f.additionalMedicare = s.form8959 ? s.form8959->output.additionalMedicareTax : 0.0;
  if (f.additionalMedicare > 0) w.add(s.form8959->lineItems);
  if (income.earlyWithdrawalPenalty > 0) {
    w.add("17-1099R", "Early withdrawal penalty (Form 1099-R)", income.earlyWithdrawalPenalty);
  }

  AlternativeMinimumTaxInput amtInput;
  amtInput.taxableIncome = d.taxableIncome;
  amtInput.regularTax = f.tax;
  // Form 6251 line 2a adds back the taxes deducted on Schedule A or, without Schedule A, the
  // standard deduction (Form 1040 line 12e): the AMT exemption takes its place.
  amtInput.saltDeduction = d.itemize ? d.scheduleA.output.saltDeduction : d.deduction;
  amtInput.filingStatus = w.status;
  amtInput.amtAdjustments = input.amtAdjustments.value_or(0.0);
  amtInput.qualifiedDividends = income.qualifiedDividends;
  amtInput.netLTCG = d.longTermGain;
  f.amt = computeAlternativeMinimumTax(amtInput, w.rules).amt;
  if (f.amt > 0) w.add("17-AMT", "Alternative minimum tax (Form 6251)", f.amt);

  NetInvestmentIncomeTaxInput niitInput;
  niitInput.modifiedAGI = w.adjustments.agi;
  niitInput.interestIncome = income.interest;
  niitInput.dividendIncome = income.ordinaryDividends;
  niitInput.capitalGainIncome = std::max(0.0, income.capital - income.gain1231);
  niitInput.rentalIncome = income.rental - income.nonPassive;
  niitInput.filingStatus = w.status;
  f.niit = computeNetInvestmentIncomeTax(niitInput, w.rules).niitTax;
  if (f.niit > 0) w.add("17-NIIT", "Net investment income tax (Form 8960)", f.niit);
}

}  // namespace ombrel::federal
