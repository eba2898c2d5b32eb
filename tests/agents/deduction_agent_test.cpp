/*
 * Checks the deduction hints: bunching itemized deductions, the SALT cap, HSA room, student loan
 * interest, business costs and the medical floor. Rows prepare a household, name one finding code
 * and state its impact, wording or absence, and checkRules runs them against the agent. Many
 * impacts are a deductible amount times a flat 22 %, so changing that rate or a yearly limit
 * shifts several rows at once. Boundary rows record whether a limit itself counts, and this
 * differs between rules.
 */
#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "agents/agents.h"
#include "agents/review.h"

namespace ombrel::testing {
namespace {

// 2025 amounts: standard deduction 15,750 (single); SALT cap 40,000 (20,000
// MFS); HSA limits 4,300 self-only and 8,550 family.
TEST(DeductionAgent, RulesFireAtTheirThresholds) {
  // The bunching rule needs a gap above zero and below 2,000. 15,750 - 14,000 = 1,750 fires and is
  // itself the impact; 13,750 leaves exactly 2,000 and 15,750 leaves nothing, so both stay silent.
  const std::vector<RuleCase> rows = {
      {.name = "itemized 1,750 below standard",
       .setup = [](Household& h) { h.input.mortgageInterest = 14000; },
       .code = "STRAT-BUNCH-ITEMIZED",
       .impact = 1750,
       .severity = Severity::Suggestion,
       .description = "Per IRC §63, your itemized deductions ($14,000) are within $1,750 "
                      "of the standard deduction "
                      "($15,750). Consider bunching deductions to itemize next year."},
      {.name = "itemized 2,000 below standard",
       .setup = [](Household& h) { h.input.mortgageInterest = 13750; },
       .code = "STRAT-BUNCH-ITEMIZED",
       .fires = false},
      {.name = "itemized equal to standard: no bunching",
       .setup = [](Household& h) { h.input.mortgageInterest = 15750; },
       .code = "STRAT-BUNCH-ITEMIZED",
       .fires = false},
      {.name = "itemized equal to standard: no DAF",
       .setup =
           [](Household& h) {
             // Gifts are present and 12,750 + 3,000 meets the standard deduction exactly. The
             // silence therefore comes from the missing gap, not from a lack of donations.
             h.input.mortgageInterest = 12750;
             h.input.cashContributions = 3000;
           },
       .code = "STRAT-DAF-BUNCH",
       .fires = false},
      // N = 10,000; target = max(6,000, 2 x 15,750 - 2 x 10,000) = 11,500;
      // bunched year 21,500; 5,750 above standard at 22 %.
      {.name = "charity giver within 20 % of standard",
       .setup =
           [](Household& h) {
             // The total is 13,000, which is 2,750 short of the standard deduction and inside the
             // 20 % band of 3,150. Only the 10,000 that is not charity enters the target as N; the
             // 6,000 is twice the yearly gifts. The impact is 5,750 x 0.22 = 1,265.
             h.input.mortgageInterest = 10000;
             h.input.cashContributions = 3000;
           },
       .code = "STRAT-DAF-BUNCH",
       .impact = 1265,
       .severity = Severity::Suggestion,
       .recommendation = "Open a Donor-Advised Fund (Fidelity Charitable, "
                         "Schwab Charitable, Vanguard Charitable). "
                         "Front-load ~$11,500 of cash or appreciated stock "
                         "this year (enough to clear the $15,750 standard "
                         "deduction), take the full itemized deduction this "
                         "year, then take the standard deduction next "
                         "year and grant annually from the DAF."},
      {.name = "itemized exactly 20 % below standard",
       .setup =
           [](Household& h) {
             // 9,600 + 3,000 = 12,600, which is exactly 80 % of 15,750. The edge of the band is
             // included, unlike the bunching limit of 2,000.
             h.input.mortgageInterest = 9600;
             h.input.cashContributions = 3000;
           },
       .code = "STRAT-DAF-BUNCH"},
      {.name = "itemized more than 20 % below standard",
       .setup =
           [](Household& h) {
             // A total of 12,500 is 100 below the edge of the band.
             h.input.mortgageInterest = 9500;
             h.input.cashContributions = 3000;
           },
       .code = "STRAT-DAF-BUNCH",
       .fires = false},
      {.name = "state and local taxes above the cap",
       .setup =
           [](Household& h) {
             // The two taxes are added before the cap applies, and neither exceeds it alone. The
             // excess of 5,000 x 0.22 gives 1,100.
             h.input.propertyTaxes = 30000;
             h.input.stateTaxesPaid = 15000;
           },
       .code = "SALT-CAP-001",
       .impact = 1100,
       .severity = Severity::Warning,
       .description = "Your state and local taxes ($45,000) exceed the $40,000 "
                      "SALT cap. $5,000 in taxes are "
                      "non-deductible."},
      {.name = "state and local taxes at the cap",
       .setup = [](Household& h) { h.input.stateTaxesPaid = 40000; },
       .code = "SALT-CAP-001",
       .fires = false},
      {.name = "separate filer above the MFS cap",
       .setup =
           [](Household& h) {
             // 25,000 would fit under the general cap, so the finding shows that the halved one is
             // used. The excess over 20,000 is again 5,000.
             h.input.filingStatus = FilingStatus::Mfs;
             h.input.stateTaxesPaid = 25000;
           },
       .code = "SALT-CAP-001",
       .impact = 1100},
      {.name = "employee without HSA contributions",
       .setup = [](Household& h) { h.input.w2s = {w2(50000)}; },
       .code = "HSA-CONTRIB-001",
       .impact = 946,
       .description = "No HSA contributions were reported. If you have a "
                      "high-deductible health plan, you may contribute "
                      "up to $4,300 (self-only) or $8,550 (family) to an HSA "
                      "for a tax deduction."},
      {.name = "family coverage without contributions",
       .setup =
           [](Household& h) {
             // There is no W-2, so the business alone makes the household a candidate. Family
             // coverage selects the higher limit: 8,550 x 0.22 = 1,881. The employee above gives
             // no coverage type and is measured against the self-only limit: 4,300 x 0.22 = 946.
             h.input.scheduleCBusinesses = {business("Studio", 20000, 5000)};
             h.input.hsaCoverageType = "family";
           },
       .code = "HSA-CONTRIB-001",
       .impact = 1881},
      {.name = "no W-2 and no business", .setup = [](Household&) {}, .code = "HSA-CONTRIB-001", .fires = false},
      {.name = "HSA contributions below the limit",
       .setup =
           [](Household& h) {
             // Once something has been contributed, code 002 reports the remaining room instead:
             // 4,300 - 3,000 = 1,300, and 1,300 x 0.22 = 286. At the limit no room is left and the
             // rule is silent.
             h.input.w2s = {w2(50000)};
             h.input.hsaContributions = 3000;
           },
       .code = "HSA-CONTRIB-002",
       .impact = 286,
       .description = "You contributed $3,000 to your HSA but could contribute "
                      "up to $4,300. Increasing by $1,300 would "
                      "reduce taxable income."},
      {.name = "HSA contributions at the limit",
       .setup = [](Household& h) { h.input.hsaContributions = 4300; },
       .code = "HSA-CONTRIB-002",
       .fires = false},
      {.name = "student loan interest capped at 2,500",
       .setup =
           [](Household& h) {
             // Interest is cut to 2,500 before the rate applies, so the impact is 550 and not the
             // 660 that 3,000 would give.
             h.input.studentLoanInterest = 3000;
             h.result.agi = 60000;
           },
       .code = "STUDENT-LOAN-001",
       .impact = 550},
      // The 2025 phase-out ends at 100,000 (200,000 mfj), Rev. Proc. 2024-40.
      {.name = "student loan interest at the single ceiling",
       .setup =
           [](Household& h) {
             // 100,000 itself is excluded; AGI has to be below the ceiling.
             h.input.studentLoanInterest = 1000;
             h.result.agi = 100000;
           },
       .code = "STUDENT-LOAN-001",
       .fires = false},
      {.name = "student loan interest at the 2024 ceiling still counts in 2025",
       .setup =
           [](Household& h) {
             // Guards against an outdated yearly limit being put back. The impact is 1,000 x 0.22
             // = 220.
             h.input.studentLoanInterest = 1000;
             h.result.agi = 95000;
           },
       .code = "STUDENT-LOAN-001",
       .impact = 220},
      {.name = "student loan interest just under the joint ceiling",
       .setup =
           [](Household& h) {
             // One dollar under the joint ceiling and far above the single one, so the row fails
             // if the status is ignored.
             h.input.filingStatus = FilingStatus::Mfj;
             h.input.studentLoanInterest = 1000;
             h.result.agi = 199999;
           },
       .code = "STUDENT-LOAN-001",
       .impact = 220},
      {.name = "student loan interest filing separately",
       .setup =
           [](Household& h) {
             // AGI is left unset, so income can't be the reason for the silence: this status rules
             // out the deduction by itself.
             h.input.filingStatus = FilingStatus::Mfs;
             h.input.studentLoanInterest = 1000;
           },
       .code = "STUDENT-LOAN-001",
       .fires = false},
      {.name = "business without a home office",
       .setup = [](Household& h) { h.input.scheduleCBusinesses = {business("Studio", 20000, 5000)}; },
       .code = "HOME-OFFICE-001",
       .impact = 500},
      {.name = "business with a home-office record",
       .setup =
           [](Household& h) {
             // The plain area field stays unset, so the record alone has to count as a home
             // office. The row before has neither and gets the hint.
             auto b = business("Studio", 20000, 5000);
             b.homeOffice = HomeOfficeRecord{};
             b.homeOffice->businessSqFt = 150;
             // Miles concern the separate mileage rule; the home-office code looked up here does
             // not depend on them.
             b.vehicleMiles = 1200;
             h.input.scheduleCBusinesses = {b};
           },
       .code = "HOME-OFFICE-001",
       .fires = false},
      {.name = "business without vehicle miles",
       .setup = [](Household& h) { h.input.scheduleCBusinesses = {business("Studio", 20000, 5000)}; },
       .code = "VEHICLE-MILEAGE-001",
       .impact = 300,
       .description = "You have Schedule C business income but no vehicle "
                      "business miles were reported. If you drove for "
                      "business purposes, you may deduct the standard mileage "
                      "rate ($0.70/mile)."},
      {.name = "business with vehicle miles",
       .setup =
           [](Household& h) {
             // Only the miles differ from the firing row above. The business still has no home
             // office, which belongs to another code.
             auto b = business("Studio", 20000, 5000);
             b.vehicleMiles = 1200;
             h.input.scheduleCBusinesses = {b};
           },
       .code = "VEHICLE-MILEAGE-001",
       .fires = false},
      {.name = "medical expenses 1,500 below the floor",
       .setup =
           [](Household& h) {
             // The floor is 60,000 x 0.075 = 4,500, so 1,500 is missing. The impact is taken from
             // the expenses themselves, not from the gap: 3,000 x 0.22 = 660.
             h.input.medicalExpenses = 3000;
             h.result.agi = 60000;
           },
       .code = "MEDICAL-FLOOR-001",
       .impact = 660,
       .description = "Your medical expenses ($3,000) are $1500 below the 7.5% "
                      "AGI floor ($4500). Additional eligible "
                      "medical expenses could push you over the threshold."},
      {.name = "medical expenses 2,000 below the floor",
       .setup =
           [](Household& h) {
             // Now the gap is exactly 2,000, which is already too far from the floor for the hint.
             h.input.medicalExpenses = 2500;
             h.result.agi = 60000;
           },
       .code = "MEDICAL-FLOOR-001",
       .fires = false},
      {.name = "medical expenses at the floor",
       .setup =
           [](Household& h) {
             // Expenses equal to the floor leave no gap, so there is nothing to suggest.
             h.input.medicalExpenses = 4500;
             h.result.agi = 60000;
           },
       .code = "MEDICAL-FLOOR-001",
       .fires = false},
      // Form 8889 line 1: the coverage is asked, never assumed.
      {.name = "HSA contributions without a coverage type",
       .setup = [](Household& h) { h.input.hsaContributions = 3000; },
       .code = "HSA-COVERAGE-001",
       .impact = 0,
       .severity = Severity::Warning},
      {.name = "HSA employer contributions only, no coverage type",
       .setup = [](Household& h) { h.input.hsaEmployerContributions = 1000; },
       .code = "HSA-COVERAGE-001",
       .impact = 0},
      {.name = "HSA with the coverage recorded",
       .setup =
           [](Household& h) {
             // The contribution matches the first row of this group, and the recorded coverage
             // type is what stops the question. Employer contributions alone are enough to raise
             // it, as the row above shows.
             h.input.hsaContributions = 3000;
             h.input.hsaCoverageType = "self";
           },
       .code = "HSA-COVERAGE-001",
       .fires = false},
      {.name = "no HSA at all", .setup = [](Household&) {}, .code = "HSA-COVERAGE-001", .fires = false},
  };
  // The setups run only once the table is handed over, so building the rows touches no household.
  checkRules(&runDeductionAgent, kDeductionAgent, rows);
}

}  // namespace
}  // namespace ombrel::testing
