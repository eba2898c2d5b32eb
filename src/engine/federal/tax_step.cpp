// Tax: line 16 from the brackets or the qualified dividends and capital gain worksheet, and the
// taxes figured before the credits (self-employment, Additional Medicare, the early-withdrawal
// penalty, alternative minimum tax, net investment income tax).

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/money.h"

#include "engine/calculators/form6251.h"
#include "engine/calculators/form8960.h"
#include "engine/calculators/form8962.h"
#include "engine/calculators/qualified_dividends_worksheet.h"
#include "engine/federal/return_worksheet.h"
#include "engine/tax_table.h"

namespace ombrel::federal {
namespace {

constexpr double kLine5Top = 400;       // Form 8962 line 5: above 400 % of the poverty line ...
constexpr double kLine5AboveTop = 401;  // ... the line reads 401

// The lines Form 8962 prints: Part I (household income against the poverty line), the annual
// totals of Part II and Part III (the net credit or the repayment).
void form8962Lines(FederalWorksheet& w, const PremiumTaxCreditInput& in, const PremiumTaxCreditOutput& out) {
  const double months = std::clamp(in.monthsCovered, 0.0, 12.0);
  if (in.annualSLCSP > 0 && months > 0) {
    const double poverty = povertyLine(in.householdSize, in.residentState, w.rules);
    // Line 5 (Worksheet 2 of the instructions): the percentage with its decimals dropped, 401
    // above 400 %. Line 7 is the applicable figure of that whole percentage, to four places;
    // the credit itself was figured from the exact percentage.
    const double exact = in.householdIncome / poverty * 100;
    const double percent = exact > kLine5Top ? kLine5AboveTop : std::floor(exact);
    const double contribution = cents(out.expectedContribution * months / 12);
    w.add("8962-1", "Form 8962: tax family size", in.householdSize);
    w.add("8962-2a", "Form 8962: modified AGI", in.householdIncome);
    w.add("8962-3", "Form 8962: household income", in.householdIncome);
    w.add("8962-4", "Form 8962: federal poverty line", poverty);
    w.add("8962-5", "Form 8962: household income as a percentage of the poverty line", percent);
    const std::optional<double> applicable = applicablePercentage(percent, w.rules);
    w.add("8962-7", "Form 8962: applicable figure", std::round(applicable.value_or(0.0) * 10'000) / 10'000);
    w.add("8962-8a", "Form 8962: annual contribution for health care", out.expectedContribution);
    w.add("8962-11a", "Form 8962: annual enrollment premiums", std::max(0.0, in.annualPremium));
    w.add("8962-11b", "Form 8962: annual second lowest cost silver plan premium", in.annualSLCSP);
    w.add("8962-11c", "Form 8962: annual contribution amount", contribution);
    w.add("8962-11d", "Form 8962: annual maximum premium assistance", std::max(0.0, in.annualSLCSP - contribution));
    w.add("8962-11e", "Form 8962: annual premium tax credit allowed", out.annualPTC);
    w.add("8962-11f", "Form 8962: annual advance payment of premium tax credit", out.advancePTCReceived);
  }
  const double allowed = out.annualPTC;
  const double advance = std::max(0.0, in.annualAdvancePTC);
  w.add("8962-24", "Form 8962: total premium tax credit", allowed);
  w.add("8962-25", "Form 8962: advance payment of premium tax credit", advance);
  if (allowed > advance) w.add("8962-26", "Form 8962: net premium tax credit", cents(allowed - advance));
  if (advance > allowed) {
    w.add("8962-27", "Form 8962: excess advance premium tax credit", cents(advance - allowed));
    if (std::isfinite(out.repaymentCap) && out.repaymentCap > 0) {
      w.add("8962-28", "Form 8962: repayment limitation", out.repaymentCap);
    }
  }
}

// Form 8962: the premium tax credit against the advance payments. A net credit is a payment
// (Schedule 3 line 9); an excess advance is repaid as tax (Schedule 2 line 1a, Form 1040 line 17).
void premiumTaxCredit(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  TaxFigures& f = w.tax;
  if (input.annualSLCSP.value_or(0.0) <= 0 && input.annualAdvancePTC.value_or(0.0) <= 0) return;
  PremiumTaxCreditInput ptc;
  ptc.householdIncome = w.adjustments.agi + (w.income.socialSecurity - w.income.taxableSocialSecurity);
  ptc.householdSize = w.adjustments.householdSize;
  ptc.annualPremium = input.annualPremium.value_or(0.0);
  ptc.annualSLCSP = input.annualSLCSP.value_or(0.0);
  ptc.annualAdvancePTC = input.annualAdvancePTC.value_or(0.0);
  ptc.filingStatus = w.status;
  ptc.monthsCovered = w.adjustments.coverageMonths;
  ptc.residentState = input.residentState.value_or("");
  const PremiumTaxCreditOutput p = computePremiumTaxCredit(ptc, w.rules);
  form8962Lines(w, ptc, p);
  f.hasPremiumCredit = true;
  f.annualPremiumCredit = p.annualPTC;
  f.netPremiumCredit = std::max(0.0, p.netPTC);
  f.premiumCreditRepayment = std::max(0.0, -p.netPTC);
}

}  // namespace

void taxStep(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const ScheduleFigures& s = w.schedules;
  const IncomeFigures& income = w.income;
  const DeductionFigures& d = w.deductions;
  TaxFigures& f = w.tax;

  if (income.qualifiedDividends > 0 || d.longTermGain > 0) {
    const auto worksheet =
        computeQualifiedDividendsWorksheet({d.taxableIncome, income.qualifiedDividends, d.longTermGain, w.status}, w.rules);
    f.tax = std::min(worksheet.totalTax, taxFromTableOrBrackets(d.taxableIncome, w.status, w.rules));
    w.add("16", "Tax (Qualified Dividend/LTCG worksheet)", f.tax);
  } else {
    f.tax = taxFromTableOrBrackets(d.taxableIncome, w.status, w.rules);
    w.add("16", "Tax (from tax table/brackets)", f.tax);
  }

  if (s.seTax > 0) w.add("SE-12", "Self-employment tax", s.seTax);
  f.additionalMedicare = s.form8959 ? s.form8959->output.additionalMedicareTax : 0.0;
  // Form 8959 is filed for the tax or for the withholding beyond the regular Medicare tax.
  if (f.additionalMedicare > 0 || (s.form8959 && s.form8959->output.additionalMedicareWithholding > 0)) {
    w.add(s.form8959->lineItems);
  }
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

  premiumTaxCredit(w);
  if (f.premiumCreditRepayment > 0) {
    w.add(line_ids::k8962Repayment, "Excess advance premium tax credit repayment (Form 8962 line 29)", f.premiumCreditRepayment);
    w.add(line_ids::kS2PremiumCreditRepayment, "Excess advance premium tax credit repayment (Schedule 2 line 1a)",
          f.premiumCreditRepayment);
    w.add(line_ids::kS2Additions, "Total additions to tax (Schedule 2 line 1z)", f.premiumCreditRepayment);
  }
  f.schedule2Tax = f.amt + f.premiumCreditRepayment;
  if (f.schedule2Tax > 0) {
    w.add(line_ids::kS2Tax, "Alternative minimum tax and additions to tax (Schedule 2 line 3)", f.schedule2Tax);
  }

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
