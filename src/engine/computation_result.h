#pragma once
// The computed federal return: every Form 1040 line with its schedules and supporting forms as
// an ordered list of explained lines, the totals, and the output record of each calculator
// whose form applies to the return. Optional records are present exactly when their form
// applies; the JSON form shows some records in part (see toJson).

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/calculators/form1099r.h"
#include "engine/calculators/form4562.h"
#include "engine/calculators/form4797.h"
#include "engine/calculators/form7206.h"
#include "engine/calculators/form8582.h"
#include "engine/calculators/form8889.h"
#include "engine/calculators/form8995.h"
#include "engine/calculators/schedule_8812.h"
#include "engine/calculators/schedule_b.h"
#include "engine/calculators/schedule_c.h"
#include "engine/calculators/schedule_d.h"
#include "engine/calculators/schedule_e.h"
#include "engine/calculators/schedule_h.h"
#include "engine/calculators/schedule_k1.h"
#include "engine/calculators/schedule_se.h"
#include "engine/line_item.h"

namespace ombrel {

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
  std::optional<ScheduleCOutput> scheduleC;                // at least one business (a 1099-NEC counts)
  std::optional<ScheduleEOutput> scheduleE;                // at least one rental property
  std::optional<SelfEmploymentTaxOutput> scheduleSE;       // self-employment tax is positive
  std::optional<ScheduleDOutput> scheduleD;                // Schedule D was computed
  std::optional<double> amt;                               // when positive
  std::optional<double> niit;                              // when positive
  std::optional<double> qbi;                               // QBI deduction, when positive
  std::optional<Form8995Record> form8995;                  // whenever the QBI computation ran
  std::optional<Form7206Record> form7206;                  // whenever the SE health insurance deduction was computed
  std::optional<HsaOutput> hsa;                            // Form 8889 was computed
  std::optional<double> form8959AdditionalMedicareTax;     // when positive; written as {"additionalMedicareTax"}
  std::optional<K1SummaryOutput> scheduleK1;               // the input has K-1 entries
  double k1AllowedRentalIncome = 0;                        // K-1 rental income (or loss) that reached line 8
  double k1SuspendedRentalLoss = 0;                        // K-1 rental loss held back under IRC §469
  std::optional<Form8582Output> form8582;                  // at least one rental property
  double rentalLossCarryforward = 0;                       // passive losses of every property carried to next year
  std::optional<ScheduleHOutput> scheduleH;                // household employees
  std::optional<Form4562Output> form4562;                  // depreciable assets
  std::optional<Form4797Output> form4797;                  // business-property sales
  std::optional<double> cleanVehicleCredit;                // when positive
  std::optional<double> scheduleRCredit;                   // when positive
  std::optional<ScheduleBOutput> scheduleB;                // Schedule B was computed
  std::optional<Schedule8812Output> schedule8812;          // the child or other-dependent credit was computed
  std::optional<RetirementDistributionsOutput> form1099R;  // 1099-R distributions
  std::optional<double> energyCredits;                     // total residential energy credit, when positive
  std::optional<double> unusedCleanEnergyCarryforward;     // when positive
  std::optional<double> homeOfficeDeduction;               // total home-office deduction, when positive

  // The first line with this identifier, or null.
  const LineItem* findLine(const std::string& line) const;
};

// The result under its key names, records in the order above, line items as
// {line, description, value}. Whole-dollar amounts are written as integers (15750, not
// 15750.0), as the front end writes them. Some records are written in part: Schedule D's
// totals from its net, Form 8995's businesses without their capped deduction, Forms 4562 and
// 4797 without their per-asset and per-sale rows, Schedule B without its FBAR flag; the K-1
// record gains the rental income allowed and suspended, and Form 8582 is written as the passive
// income, the loss pool of every activity, the allowed loss and the carryforward.
Json toJson(const TaxComputationResult& result);
// toDocumentText(toJson(result)) appended to `out` as the value of a key indented by `indent`
// spaces, written straight from the records without building the tree.
void appendDocumentText(std::string& out, const TaxComputationResult& result, unsigned indent = 0);

// Amounts as JSON numbers: an integer when the amount is a whole number of dollars, otherwise
// the shortest double that reads back the same. Infinity has no JSON form and is written null.
Json jsonAmount(double amount);
// Applies jsonAmount to every floating-point number inside a JSON value.
void normalizeJsonAmounts(Json& value);

}  // namespace ombrel
