#pragma once
// The computed federal return: every Form 1040 line with its schedules and supporting forms as
// an ordered list of explained lines, the totals, and a summary record per form that was
// computed. Optional records are present exactly when their form applies to the return.

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/calculators/form1099r.h"
#include "engine/calculators/form4797.h"
#include "engine/calculators/form7206.h"
#include "engine/calculators/form8995.h"
#include "engine/calculators/schedule_c.h"
#include "engine/calculators/schedule_d.h"
#include "engine/calculators/schedule_e.h"
#include "engine/calculators/schedule_se.h"
#include "engine/line_item.h"

namespace ombrel {

struct HsaSummary {
  double deductibleContribution = 0;
  double excessContribution = 0;
};

struct ScheduleK1Summary {
  double ordinaryBusinessIncome = 0;
  double netRentalRealEstateIncome = 0;
  double guaranteedPayments = 0;
  double allowedRentalIncome = 0;  // K-1 rental income (or loss) that reached line 8
  double suspendedRentalLoss = 0;  // K-1 rental loss held back under IRC §469
  double selfEmploymentEarnings = 0;
  double qualifiedBusinessIncome = 0;
  double primarySelfEmploymentEarnings = 0;
  double spouseSelfEmploymentEarnings = 0;
};

struct Form8582Summary {
  double netPassiveIncome = 0;
  double totalLossPool = 0;
  double allowedLoss = 0;
  double carryforwardToNextYear = 0;  // passive losses of every property carried to next year
};

struct ScheduleHSummary {
  double socialSecurityTax = 0;
  double medicareTax = 0;
  double additionalMedicareWithholding = 0;
  double federalIncomeTaxWithheld = 0;
  double futaWages = 0;
  double futaTax = 0;
  double totalHouseholdEmploymentTax = 0;
};

struct Form4562Summary {
  double totalSection179 = 0;
  double totalMacrsDepreciation = 0;
  double totalDepreciation = 0;
};

struct ScheduleBSummary {
  double totalInterest = 0;
  double totalDividends = 0;
  bool isRequired = false;
};

struct Schedule8812Summary {
  double ctcAmount = 0;
  double actcAmount = 0;
  double odcAmount = 0;
  double totalCredit = 0;
};

struct TaxComputationResult {
  std::string form = "Form 1040";
  LineItems lineItems;       // in computing order; identifiers may repeat
  double totalTax = 0;       // line 24
  double totalPayments = 0;  // line 33
  double refundOrOwed = 0;   // payments less tax: positive is a refund, negative an amount owed
  double agi = 0;            // line 11
  double taxableIncome = 0;  // line 15
  bool isItemized = false;
  std::string rulesVersion;
  std::optional<ScheduleCOutput> scheduleC;           // at least one business (a 1099-NEC counts)
  std::optional<ScheduleEOutput> scheduleE;           // at least one rental property
  std::optional<SelfEmploymentTaxOutput> scheduleSE;  // self-employment tax is positive
  // Schedule D was computed; its deductible loss after the married-filing-separately limit.
  // Written with the six totals only: the Form 8949 rows stay for the printed forms.
  std::optional<ScheduleDOutput> scheduleD;
  std::optional<double> amt;                            // when positive
  std::optional<double> niit;                           // when positive
  std::optional<double> qbi;                            // QBI deduction, when positive
  std::optional<Form8995Record> form8995;               // whenever the QBI computation ran
  std::optional<Form7206Record> form7206;               // whenever the SE health insurance deduction was computed
  std::optional<HsaSummary> hsa;                        // Form 8889 was computed
  std::optional<double> form8959AdditionalMedicareTax;  // when positive; written as {"additionalMedicareTax"}
  std::optional<ScheduleK1Summary> scheduleK1;          // the input has K-1 entries
  std::optional<Form8582Summary> form8582;              // at least one rental property
  std::optional<ScheduleHSummary> scheduleH;            // household employees
  std::optional<Form4562Summary> form4562;              // depreciable assets
  std::optional<Form4797Output> form4797;               // business-property sales; written without the sales
  std::optional<double> cleanVehicleCredit;             // when positive
  std::optional<double> scheduleRCredit;                // when positive
  std::optional<ScheduleBSummary> scheduleB;            // Schedule B was computed
  std::optional<Schedule8812Summary> schedule8812;      // the child or other-dependent credit was computed
  // 1099-R distributions; written with `totalTaxable`, `earlyWithdrawalPenalty`, `totalWithholding`.
  std::optional<RetirementDistributionsOutput> form1099R;
  std::optional<double> energyCredits;                  // total residential energy credit, when positive
  std::optional<double> unusedCleanEnergyCarryforward;  // when positive
  std::optional<double> homeOfficeDeduction;            // total home-office deduction, when positive

  // The first line with this identifier, or null.
  const LineItem* findLine(const std::string& line) const;
};

// The result under its key names, records in the order above, line items as
// {line, description, value}. Whole-dollar amounts are written as integers (15750, not
// 15750.0), as the front end writes them.
Json toJson(const TaxComputationResult& result);

// Amounts as JSON numbers: an integer when the amount is a whole number of dollars, otherwise
// the shortest double that reads back the same. Infinity has no JSON form and is written null.
Json jsonAmount(double amount);
// Applies jsonAmount to every floating-point number inside a JSON value.
void normalizeJsonAmounts(Json& value);

}  // namespace ombrel
