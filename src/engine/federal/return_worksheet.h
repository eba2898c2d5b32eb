#pragma once
// The federal return computed as named steps, in the order Form 1040 is worked: the schedules
// that feed it, income, adjustments, deductions, tax, credits, other taxes, payments and the
// refund. Each step reads the figures of the steps before it, writes its own figures and
// appends its explained lines to the result. Internal to the engine: callers use
// computeFederalReturn.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calculators/earned_income.h"
#include "engine/calculators/form2441.h"
#include "engine/calculators/form8889.h"
#include "engine/calculators/form8959.h"
#include "engine/calculators/form8995.h"
#include "engine/calculators/schedule_a.h"
#include "engine/calculators/schedule_c.h"
#include "engine/calculators/schedule_d.h"
#include "engine/calculators/schedule_e.h"
#include "engine/calculators/schedule_k1.h"
#include "engine/calculators/schedule_se.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"
#include "engine/line_ids.h"
#include "engine/tax_rules.h"

namespace ombrel::federal {

// The schedules that feed Form 1040 and the people's wages.
struct ScheduleFigures {
  double nec = 0;  // Σ 1099-NEC nonemployee compensation
  bool hasScheduleC = false;
  bool hasScheduleE = false;
  bool hasScheduleD = false;
  bool hasForm8889 = false;
  bool hasSelfEmployment = false;
  K1SummaryResult k1;
  std::vector<CapitalGainTransaction> sales;  // the sales of Schedule D lines 1a and 8a
  std::vector<Form8949Row> form8949;          // the sales listed on Form 8949
  double accruedMarketDiscount = 0;           // 1099-B box 1f, taxed as interest
  double capitalGainDistributions = 0;        // Σ 1099-DIV box 2a: Schedule D line 13 when there is one
  double primaryWages = 0, spouseWages = 0, primarySsWages = 0, spouseSsWages = 0;
  double wagesTotal = 0;
  double medicareWagesTotal = 0;   // W-2 box 5, box 1 where box 5 is missing
  double medicareTaxWithheld = 0;  // W-2 box 6
  double w2Withholding = 0;
  bool spouseHasW2 = false;
  std::optional<ScheduleCResult> scheduleC;
  std::optional<ScheduleEResult> scheduleE;
  std::optional<ScheduleDResult> scheduleD;
  std::optional<SelfEmploymentTaxResult> scheduleSE;
  std::optional<HsaResult> form8889;
  std::optional<AdditionalMedicareTaxResult> form8959;
  double businessProfit = 0;  // total Schedule C net profit
  double homeOffice = 0;
  double primaryBusinessProfit = 0, spouseBusinessProfit = 0;
  bool spouseHasBusiness = false;
  double seTax = 0;
  double seHalf = 0;
  double hsaTaxableDistribution = 0;
};

// Form 1040 lines 1 to 9 and what Schedule 1 adds.
struct IncomeFigures {
  double wages = 0;
  double taxableCareBenefits = 0;  // line 1e: dependent care benefits over the exclusion
  double interest = 0;
  double taxExemptInterest = 0;  // line 2a
  double ordinaryDividends = 0;
  double qualifiedDividends = 0;
  double capitalGainDistributions = 0;
  double depreciation = 0;
  double ordinary4797 = 0;
  double gain1231 = 0;
  double taxableDistributions = 0;
  double iraGross = 0, iraTaxable = 0, pensionGross = 0, pensionTaxable = 0;
  double earlyWithdrawalPenalty = 0;
  double retirementWithholding = 0;
  double netCapital = 0;
  double netLongTerm = 0;
  double capital = 0;  // line 7
  double nonPassive = 0;
  double rentalCarryforward = 0;
  double passiveIncome = 0, lossPool = 0, allowedLoss = 0;
  std::vector<std::optional<double>> propertyQbi;  // each property's QBI after the passive-loss limit
  double suspendedK1 = 0, allowedK1 = 0;
  double rental = 0;
  double socialSecurity = 0;
  double taxableSocialSecurity = 0;
  double gambling = 0;
  double other = 0;  // line 8: Schedule 1 line 10
  double schedule1Business = 0, schedule1Rental = 0, schedule1OtherTotal = 0;
  double total = 0;  // line 9
};

// Schedule 1 Part II and line 11.
struct AdjustmentFigures {
  double hsaDeduction = 0;
  double studentLoan = 0;
  double earlyWithdrawalDeduction = 0;
  double iraDeduction = 0;
  double baseAdjustments = 0;
  int dependentCount = 0;
  double householdSize = 0;
  double coverageMonths = 0;
  double sehi = 0;
  std::optional<std::size_t> planBusiness;
  double adjustments = 0;  // line 10
  double agi = 0;          // line 11
};

// Lines 12 to 15.
struct DeductionFigures {
  double standard = 0;
  ScheduleAResult scheduleA;
  bool itemize = false;
  double deduction = 0;      // line 12
  double longTermGain = 0;   // taxed at the capital-gain rates
  double qbiDeduction = 0;   // line 13a
  double schedule1A = 0;     // line 13b
  double taxableIncome = 0;  // line 15
};

// Line 16 and the taxes figured before the credits.
struct TaxFigures {
  double tax = 0;  // line 16
  double additionalMedicare = 0;
  double amt = 0;
  double niit = 0;
  // The premium tax credit: the net credit (Schedule 3 line 9) or the excess advance credit
  // repaid (Form 8962 line 29, Schedule 2 line 1a), never both.
  bool hasPremiumCredit = false;
  double annualPremiumCredit = 0;
  double netPremiumCredit = 0;
  double premiumCreditRepayment = 0;
  double schedule2Tax = 0;  // line 17: Schedule 2 line 3
};

// Nonrefundable credits and the people's earned income.
struct CreditFigures {
  double taxBeforeCredits = 0;
  EarnedIncomeOutput earned;
  int children = 0;
  int otherDependents = 0;
  double childCredit = 0, otherDependentCredit = 0, additionalChildCredit = 0;
  double nonrefundable = 0;
  double refundableAoc = 0;
};

// The taxes figured after the credits, and line 24.
struct OtherTaxFigures {
  double hsaDistributionPenalty = 0;
  double hsaExcessTax = 0;
  double householdTax = 0;
  double incomeTax = 0;   // line 22
  double otherTaxes = 0;  // line 23: Schedule 2 line 21
  double totalTax = 0;    // line 24
};

// Refundable credits, payments and the balance.
struct PaymentFigures {
  double eic = 0;
  double netPremiumCredit = 0;
  double payments = 0;  // line 33
  double balance = 0;   // payments less total tax
};

struct FederalWorksheet {
  FederalWorksheet(const TaxComputationInput& in, const TaxRules& r)
      : input(in), rules(r), status(in.filingStatus), isMfj(in.filingStatus == FilingStatus::Mfj) {}

  const TaxComputationInput& input;
  const TaxRules& rules;
  const FilingStatus status;
  const bool isMfj;

  TaxComputationResult result;
  ScheduleFigures schedules;
  IncomeFigures income;
  AdjustmentFigures adjustments;
  DeductionFigures deductions;
  TaxFigures tax;
  CreditFigures credits;
  OtherTaxFigures otherTaxes;
  PaymentFigures payments;

  LineItems& lines() { return result.lineItems; }
  void add(std::string_view line, std::string description, double value) {
    result.lineItems.push_back({std::string(line), std::move(description), value});
  }
  void add(const LineItems& items) { result.lineItems.insert(result.lineItems.end(), items.begin(), items.end()); }
};

// The steps, in computing order.
void schedulesStep(FederalWorksheet& w);
void incomeStep(FederalWorksheet& w);
void adjustmentsStep(FederalWorksheet& w);
void deductionsStep(FederalWorksheet& w);
void taxStep(FederalWorksheet& w);
void creditsStep(FederalWorksheet& w);
void otherTaxesStep(FederalWorksheet& w);
void paymentsStep(FederalWorksheet& w);
void refundStep(FederalWorksheet& w);

// Helpers the steps share.
const char* ownerOf(bool isSpouse);
// A number as the log and the line descriptions show it: no trailing zeros ("-150", "12.5").
std::string plainNumber(double value);
// Age on December 31 of the tax year; nothing when the birth date cannot be read.
std::optional<int> ageAtYearEnd(int taxYear, const std::string& dateOfBirth);
// Form 2441's figures known before AGI: status, expenses, persons, benefits and each person's
// earned income. The credit step adds the AGI.
DependentCareInput dependentCareInput(const FederalWorksheet& w);
// The deductible half of self-employment tax of one owner, or nothing when Schedule SE has no
// figures for that person.
std::optional<double> deductibleHalfOf(const std::optional<SelfEmploymentTaxResult>& se, const std::string& owner);

}  // namespace ombrel::federal
