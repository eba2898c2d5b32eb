// Income: Form 1040 lines 1 to 9, with Schedule B, Form 4562, Form 4797, the 1099-R
// distributions, rental income after the passive-loss limits and taxable social security.

#include <algorithm>

#include "core/money.h"
#include "engine/calculators/form1099r.h"
#include "engine/calculators/form4562.h"
#include "engine/calculators/form4797.h"
#include "engine/calculators/form8582.h"
#include "engine/calculators/schedule_b.h"
#include "engine/federal/return_worksheet.h"

namespace ombrel::federal {
namespace {

// Schedule B is required above this much interest or ordinary dividends.
constexpr double kScheduleBThreshold = 1'500;
// A real estate professional materially participates with at least 750 hours (IRC §469(c)(7)).
constexpr double kRealEstateProfessionalHours = 750;
// Taxable social security (IRC §86): base amounts, mfj and every other status.
constexpr double kSocialSecurityBase1Mfj = 32'000;
constexpr double kSocialSecurityBase2Mfj = 44'000;
constexpr double kSocialSecurityBase1 = 25'000;
constexpr double kSocialSecurityBase2 = 34'000;

// Wages, interest, dividends, Schedule B, depreciation, business-property sales, retirement
// distributions and the capital gain of line 7.
void investmentAndWageIncome(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const ScheduleFigures& s = w.schedules;
  IncomeFigures& f = w.income;

  f.wages = s.wagesTotal;
  w.add(line_ids::kWages, "Wages, salaries, tips (W-2)", f.wages);
  // Line 1e: employer dependent care benefits over the exclusion (Form 2441 line 26).
  f.taxableCareBenefits = computeDependentCareBenefits(dependentCareInput(w), w.rules).taxableBenefits;
  if (f.taxableCareBenefits > 0) {
    w.add("1e-2441", "Taxable dependent care benefits (Form 2441 line 26)", f.taxableCareBenefits);
    f.wages += f.taxableCareBenefits;
  }
  w.add(line_ids::kTotalWages, "Total wages (lines 1a through 1h)", f.wages);
  f.interest = s.accruedMarketDiscount;
  for (const Interest1099& i : input.income1099Int) f.interest += i.interest;
  for (const Interest1099& i : input.income1099Int) f.taxExemptInterest += i.taxExemptInterest.value_or(0.0);
  if (f.taxExemptInterest > 0) w.add("2a", "Tax-exempt interest", f.taxExemptInterest);
  if (f.interest > 0) w.add("2b", "Taxable interest", f.interest);
  double qualifiedFromForms = 0;
  for (const Dividend1099& d : input.income1099Div) {
    f.ordinaryDividends += d.ordinaryDividends;
    qualifiedFromForms += d.qualifiedDividends;
    f.capitalGainDistributions += d.capitalGainDist.value_or(0.0);
  }
  if (f.ordinaryDividends > 0) w.add("3b", "Ordinary dividends", f.ordinaryDividends);
  f.qualifiedDividends = qualifiedFromForms != 0 ? qualifiedFromForms : input.qualifiedDividends.value_or(0.0);
  if (f.qualifiedDividends > 0) w.add("3a", "Qualified dividends", f.qualifiedDividends);

  if (f.interest > kScheduleBThreshold || f.ordinaryDividends > kScheduleBThreshold) {
    std::vector<IncomeSource> interestSources, dividendSources;
    for (const Interest1099& i : input.income1099Int) interestSources.push_back({i.payer, i.interest});
    if (s.accruedMarketDiscount > 0) {
      interestSources.push_back({"Accrued Market Discount (Form 1099-B box 1f)", s.accruedMarketDiscount});
    }
    for (const Dividend1099& d : input.income1099Div) dividendSources.push_back({d.payer, d.ordinaryDividends});
    const ScheduleBResult b = computeScheduleB(interestSources, dividendSources);
    w.add(b.lineItems);
    w.result.scheduleB = b.output;
  }

  if (!input.depreciableAssets.empty()) {
    const Form4562Result d = computeForm4562(input.depreciableAssets, input.section179Limit, input.section179PhaseoutThreshold,
                                             input.totalBusinessIncome.value_or(s.businessProfit + f.wages), input.taxYear);
    w.add(d.lineItems);
    f.depreciation = d.output.totalDepreciation;
    w.result.form4562 = d.output;
  }

  if (!input.form4797Sales.empty()) {
    const Form4797Result d = computeForm4797(input.form4797Sales, input.priorYearNonrecapturedSection1231Losses);
    w.add(d.lineItems);
    const Form4797Output& o = d.output;
    f.ordinary4797 = o.ordinaryIncomeRecapture + o.section1231OrdinaryFromLookback - o.ordinaryLoss;
    f.gain1231 = o.section1231Gain;
    w.result.form4797 = o;
  }

  if (!input.form1099RDistributions.empty()) {
    const RetirementDistributionsResult r = computeForm1099R(input.form1099RDistributions);
    w.add(r.lineItems);
    f.taxableDistributions = r.output.totalTaxable;
    f.earlyWithdrawalPenalty = r.output.earlyWithdrawalPenalty;
    f.retirementWithholding = r.output.totalWithholding;
    f.iraGross = r.output.iraGross;
    f.iraTaxable = r.output.iraTaxable;
    f.pensionGross = r.output.pensionGross;
    f.pensionTaxable = r.output.pensionTaxable;
    w.result.form1099R = r.output;
  }

  f.netCapital = s.scheduleD ? s.scheduleD->output.netCapitalGainOrLoss : 0.0;
  f.netLongTerm = s.scheduleD ? s.scheduleD->output.netLongTerm : 0.0;
  // With Schedule D the distributions are inside its net (line 13); without it they are line 7.
  f.capital = f.gain1231;
  if (s.scheduleD) {
    f.capital += f.netCapital > 0 ? f.netCapital : -s.scheduleD->output.deductibleLoss;
  } else {
    f.capital += f.capitalGainDistributions;
  }
  if (s.scheduleD || f.capitalGainDistributions > 0 || f.gain1231 > 0) w.add("7", "Capital gain or (loss)", f.capital);
}

// Rental income after the passive-activity loss limits (Form 8582) and the K-1 rental
// income or loss.
void rentalIncome(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const ScheduleFigures& s = w.schedules;
  IncomeFigures& f = w.income;

  const double preRental = f.wages + f.interest + f.ordinaryDividends + f.capital + s.businessProfit + f.taxableDistributions +
                           f.ordinary4797 + s.hsaTaxableDistribution + s.k1.output.nonRentalScheduleEIncome;
  const auto& properties = input.scheduleEProperties;
  double participationHours = 0;
  for (const RentalProperty& p : properties) participationHours += p.materialParticipationHours.value_or(0.0);
  const bool isProfessional = input.isRealEstateProfessional && participationHours >= kRealEstateProfessionalHours;

  f.propertyQbi.assign(properties.size(), std::nullopt);
  std::vector<std::size_t> passiveIndexes;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    const RentalProperty& p = properties[i];
    if (isProfessional && p.materialParticipationHours.value_or(0.0) > 0) {
      const double net = p.rentReceived - p.totalExpenses;
      const double prior = p.priorYearUnallowedLoss.value_or(0.0);
      const double used = std::min(prior, std::max(0.0, net));
      f.nonPassive += net - used;
      f.rentalCarryforward += prior - used;
      f.propertyQbi[i] = net - used;
    } else {
      passiveIndexes.push_back(i);
    }
  }
  if (s.hasScheduleE) {
    std::vector<PassiveActivity> activities;
    for (std::size_t k = 0; k < passiveIndexes.size(); ++k) {
      const RentalProperty& p = properties[passiveIndexes[k]];
      const double net = p.rentReceived - p.totalExpenses;
      PassiveActivity activity;
      activity.name = std::to_string(k) + ":" + p.address;
      activity.currentYearIncome = std::max(0.0, net);
      activity.currentYearLoss = std::max(0.0, -net);
      activity.priorYearUnallowedLoss = p.priorYearUnallowedLoss.value_or(0.0);
      activities.push_back(std::move(activity));
    }
    const Form8582Result passive = computeForm8582(activities, preRental + f.nonPassive, w.status);
    w.add(passive.lineItems);
    w.result.form8582 = passive.output;
    f.passiveIncome = passive.output.netPassiveIncome;
    f.allowedLoss = passive.output.totalAllowedLoss;
    f.rentalCarryforward += passive.output.totalDisallowedLoss;
    for (std::size_t k = 0; k < passive.output.activityResults.size() && k < passiveIndexes.size(); ++k) {
      const PassiveActivityResult& a = passive.output.activityResults[k];
      f.lossPool += a.totalLossPool;
      f.propertyQbi[passiveIndexes[k]] = a.totalLossPool > 0 ? -(a.totalLossPool - a.disallowedLoss) : a.netIncome;
    }
  }
  f.rental = f.nonPassive + (f.passiveIncome - f.lossPool >= 0 ? f.passiveIncome - f.lossPool : -f.allowedLoss);

  const double k1Rental = s.k1.output.netRentalRealEstateIncome;
  const double k1Income = std::max(0.0, k1Rental);
  const double k1Loss = std::max(0.0, -k1Rental);
  const double k1Offset = std::min(k1Loss, std::max(0.0, f.rental) + k1Income);
  f.suspendedK1 = cents(k1Loss - k1Offset);
  f.allowedK1 = cents(k1Income - k1Offset);
  if (f.suspendedK1 > 0) w.add("K1-2-carryforward", "Schedule K-1 rental loss suspended under IRC §469(b)", f.suspendedK1);
  f.rental += f.allowedK1;
}

// The taxable part of social security benefits (IRC §86).
void taxableSocialSecurity(FederalWorksheet& w) {
  const ScheduleFigures& s = w.schedules;
  IncomeFigures& f = w.income;
  f.socialSecurity = w.input.socialSecurityBenefits.value_or(0.0);
  if (f.socialSecurity <= 0) return;
  // Social Security Benefits Worksheet line 4 adds tax-exempt interest (Form 1040 line 2a),
  // IRC §86(b)(2)(B).
  const double provisional = f.wages + f.interest + f.taxExemptInterest + f.ordinaryDividends + f.capital + s.businessProfit +
                             f.taxableDistributions + f.ordinary4797 + s.hsaTaxableDistribution + f.rental + f.socialSecurity / 2;
  const double base1 = w.isMfj ? kSocialSecurityBase1Mfj : kSocialSecurityBase1;
  const double base2 = w.isMfj ? kSocialSecurityBase2Mfj : kSocialSecurityBase2;
  double taxable = 0;
  if (provisional <= base1) {
    taxable = 0;
  } else if (provisional <= base2) {
    taxable = std::min(0.5 * (provisional - base1), 0.5 * f.socialSecurity);
  } else {
    taxable =
        std::min(std::min(0.5 * (base2 - base1), 0.5 * f.socialSecurity) + 0.85 * (provisional - base2), 0.85 * f.socialSecurity);
  }
  f.taxableSocialSecurity = cents(taxable);
}

}  // namespace

void incomeStep(FederalWorksheet& w) {
  const ScheduleFigures& s = w.schedules;
  IncomeFigures& f = w.income;

  investmentAndWageIncome(w);
  rentalIncome(w);
  taxableSocialSecurity(w);

  // Retirement, social security and gambling lines.
  if (f.taxableDistributions > 0) {
    w.add("4b/5b", "Taxable IRA/pension distributions (Form 1099-R)", f.taxableDistributions);
  }
  if (f.iraGross > 0) {
    w.add(line_ids::kIraDistributions, "IRA distributions (Form 1099-R)", f.iraGross);
    w.add(line_ids::kIraTaxable, "Taxable IRA distributions", f.iraTaxable);
  }
  if (f.pensionGross > 0) {
    w.add(line_ids::kPensions, "Pensions and annuities (Form 1099-R)", f.pensionGross);
    w.add(line_ids::kPensionsTaxable, "Taxable pensions and annuities", f.pensionTaxable);
  }
  if (f.socialSecurity > 0) w.add(line_ids::kSocialSecurity, "Social Security benefits", f.socialSecurity);
  if (f.taxableSocialSecurity > 0) w.add("6b", "Taxable Social Security benefits (IRC §86)", f.taxableSocialSecurity);
  for (const GamblingWinning& g : w.input.gamblingWinnings) f.gambling += g.winnings;
  if (f.gambling > 0) w.add("8b", "Gambling winnings (Schedule 1, W-2G)", f.gambling);

  // Schedule 1 Part I: business income, other gains, rental and pass-through income, and the
  // other income of lines 8a to 8z. Its line 10 is Form 1040 line 8.
  f.schedule1Business = s.businessProfit;
  f.schedule1Rental = f.rental + w.input.passThroughIncome.value_or(0.0) + s.k1.output.nonRentalScheduleEIncome;
  f.schedule1OtherTotal = f.gambling + s.hsaTaxableDistribution - f.depreciation;
  if (f.schedule1Business != 0) w.add(line_ids::kS1Business, "Business income or (loss) (Schedule C)", f.schedule1Business);
  if (f.ordinary4797 != 0) w.add(line_ids::kS1OtherGains, "Other gains or (losses) (Form 4797)", f.ordinary4797);
  if (f.schedule1Rental != 0) {
    w.add(line_ids::kS1Rental, "Rental real estate, royalties, partnerships, S corporations, trusts (Schedule E)",
          f.schedule1Rental);
  }
  if (s.hsaTaxableDistribution > 0) {
    w.add(line_ids::kS1HsaIncome, "Taxable HSA distributions (Form 8889)", s.hsaTaxableDistribution);
  }
  if (f.depreciation > 0) w.add(line_ids::kS1OtherIncome, "Depreciation (Form 4562)", -f.depreciation);
  if (f.gambling > 0 || s.hsaTaxableDistribution > 0 || f.depreciation > 0) {
    w.add(line_ids::kS1OtherIncomeTotal, "Total other income (Schedule 1 lines 8a through 8z)", f.schedule1OtherTotal);
  }
  f.other = s.businessProfit + f.rental + f.ordinary4797 - f.depreciation + s.hsaTaxableDistribution + f.gambling +
            w.input.passThroughIncome.value_or(0.0) + s.k1.output.nonRentalScheduleEIncome;
  if (f.other != 0 || f.schedule1Business != 0 || f.schedule1Rental != 0 || f.ordinary4797 != 0 || f.schedule1OtherTotal != 0) {
    w.add(line_ids::kS1AdditionalIncome, "Additional income (Schedule 1 line 10)", f.other);
  }
  w.add("8", "Other income (Schedule 1)", f.other);
  f.total = f.wages + f.interest + f.ordinaryDividends + f.taxableDistributions + f.taxableSocialSecurity + f.capital + f.other;
  w.add("9", "Total income", f.total);
}

}  // namespace ombrel::federal
