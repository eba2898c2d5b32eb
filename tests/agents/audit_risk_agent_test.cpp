/*
 * Checks which audit-risk findings a household triggers, with most rules tried on both sides of
 * their threshold. A table holds the cases: a setup lambda changes a household's input or computed
 * result, and the remaining fields name a finding code and what is expected of it. The table then
 * goes to checkRules together with the agent function. Rows with fires set to false expect the
 * code to be absent, and they mostly sit exactly on a limit, which shows that the comparison there
 * is strict.
 */
#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "agents/agents.h"
#include "agents/review.h"

namespace ombrel::testing {
namespace {

// Takes the business by value, so the area is set on a copy and the result can be nested straight
// into a list. The area goes into the plain square-footage field, not into a home-office record.
ScheduleCBusiness withOffice(ScheduleCBusiness b, double sqFt) {
  b.homeOfficeSqFt = sqFt;
  return b;
}

TEST(AuditRiskAgent, RulesFireAtTheirThresholds) {
  // The designated initializers must follow the order in which RuleCase declares its fields, so a
  // new expectation has to go in its proper place. The third argument of business() is expenses:
  // 20,000 less 18,000 leaves 2,000, a 10.0 % margin. Receipts of 10,000 with a 1 % margin stay
  // silent because receipts must exceed 10,000, and 3,000 on 20,000 is exactly 15 %, which is not
  // low enough.
  const std::vector<RuleCase> rows = {
      {.name = "thin Schedule C margin",
       .setup = [](Household& h) { h.input.scheduleCBusinesses = {business("Studio", 20000, 18000)}; },
       .code = "AUDIT-SCHC-PROFIT-001",
       .impact = 1000,
       .severity = Severity::Warning,
       .title = "Low Schedule C profit ratio: Studio",
       .description = "\"Studio\" shows a 10.0% profit ratio ($2,000 profit on "
                      "$20,000 gross receipts). The IRS DIF system "
                      "flags unusually low profit margins. Ensure all expenses "
                      "are documented."},
      {.name = "Schedule C loss",
       .setup = [](Household& h) { h.input.scheduleCBusinesses = {business("Studio", 20000, 25000)}; },
       .code = "AUDIT-SCHC-PROFIT-001",
       .description = "\"Studio\" shows a -25.0% profit ratio ($-5,000 profit "
                      "on $20,000 gross receipts). The IRS DIF "
                      "system flags unusually low profit margins. Ensure all "
                      "expenses are documented."},
      {.name = "receipts of exactly 10,000",
       .setup = [](Household& h) { h.input.scheduleCBusinesses = {business("Studio", 10000, 9900)}; },
       .code = "AUDIT-SCHC-PROFIT-001",
       .fires = false},
      {.name = "margin of exactly 15 %",
       .setup = [](Household& h) { h.input.scheduleCBusinesses = {business("Studio", 20000, 17000)}; },
       .code = "AUDIT-SCHC-PROFIT-001",
       .fires = false},
      {.name = "home office claimed",
       .setup = [](Household& h) { h.input.scheduleCBusinesses = {withOffice(business("Studio", 20000, 5000), 200)}; },
       .code = "AUDIT-HOME-OFFICE-001",
       .impact = 500,
       .description = "A home office deduction is claimed for \"Studio\". This "
                      "is a known audit trigger. Ensure the space is "
                      "used regularly and exclusively for business."},
      {.name = "two businesses with home offices",
       .setup =
           [](Household& h) {
             // Both businesses have an area, so the shared-office rule applies on top of the one
             // for a single office. The message lists them in input order and adds the areas: 200
             // + 150 = 350 sq ft.
             h.input.scheduleCBusinesses = {withOffice(business("Studio", 20000, 5000), 200),
                                            withOffice(business("Shop", 9000, 1000), 150)};
           },
       .code = "AUDIT-HOME-OFFICE-SHARED-001",
       .impact = 500,
       .description = "Multiple Schedule C businesses claim a home office "
                      "(\"Studio\" (200 sq ft) and \"Shop\" (150 sq ft); "
                      "350 sq ft total). Under IRC §280A(c)(1) and IRS Pub "
                      "587, each business must satisfy the "
                      "regular-and-exclusive-use test, and under Rev. Proc. "
                      "2013-13 §4.08(4) the 300 sq ft ($1,500) "
                      "simplified-method cap is shared across all businesses "
                      "in the same home."},
      {.name = "one home office among two businesses",
       .setup =
           [](Household& h) {
             // There are still two businesses, but Shop has no area. The rule counts offices, not
             // businesses, so one office is not enough.
             h.input.scheduleCBusinesses = {withOffice(business("Studio", 20000, 5000), 200), business("Shop", 9000, 1000)};
           },
       .code = "AUDIT-HOME-OFFICE-SHARED-001",
       .fires = false},
      {.name = "gifts of 16 % of AGI",
       .setup =
           [](Household& h) {
             // 16,000 / 100,000 gives the 16.0 % in the text, and the impact of 1,600 is a tenth
             // of the gifts. AGI is set on the result because the agent reads it from there and
             // does not derive it from the input.
             h.input.cashContributions = 16000;
             h.result.agi = 100000;
           },
       .code = "AUDIT-CHARITY-001",
       .impact = 1600,
       .description = "Charitable contributions of $16,000 represent 16.0% of "
                      "AGI ($100,000). Contributions exceeding ~15% "
                      "of AGI are a known IRS audit trigger. Ensure receipts "
                      "are retained for all donations."},
      {.name = "gifts of exactly 15 % of AGI",
       .setup =
           [](Household& h) {
             // The share is exactly 15 %, so the rule needs more than that. The next row leaves
             // AGI unset: with no income to divide by, gifts of 1,000 raise nothing.
             h.input.cashContributions = 15000;
             h.result.agi = 100000;
           },
       .code = "AUDIT-CHARITY-001",
       .fires = false},
      {.name = "gifts with no AGI",
       .setup = [](Household& h) { h.input.cashContributions = 1000; },
       .code = "AUDIT-CHARITY-001",
       .fires = false},
      {.name = "three round deduction amounts",
       .setup =
           [](Household& h) {
             // Three multiples of 1,000 are the fewest seen to fire, as the next row stays silent
             // with two.
             h.input.charitableContributions = 5000;
             h.input.mortgageInterest = 2000;
             h.input.propertyTaxes = 1000;
           },
       .code = "AUDIT-ROUND-NUMS-001",
       .impact = 0,
       .description = "3 deduction line items use round numbers (multiples of "
                      "$1,000). The IRS DIF system may flag returns "
                      "with many estimated/rounded figures. Use actual amounts "
                      "from receipts and statements."},
      {.name = "two round amounts and a zero",
       .setup =
           [](Household& h) {
             // Only 5,000 and 2,000 count here. 1,000.50 is no multiple of 1,000, and the zero
             // must be left out: it divides evenly, so counting it would bring the total to three
             // and fire the rule.
             h.input.charitableContributions = 5000;
             h.input.mortgageInterest = 2000;
             h.input.propertyTaxes = 1000.5;
             h.input.medicalExpenses = 0;
           },
       .code = "AUDIT-ROUND-NUMS-001",
       .fires = false},
      {.name = "rental loss above 10,000",
       .setup = [](Household& h) { h.result.scheduleE = scheduleETotal(-12000); },
       .code = "AUDIT-RENTAL-LOSS-001",
       .impact = 600,
       .severity = Severity::Info,
       .description = "Net rental loss of $12,000 may be subject to passive activity loss "
                      "limitations and could attract IRS "
                      "scrutiny. Ensure passive activity rules are applied correctly."},
      {.name = "rental loss of exactly 10,000",
       .setup = [](Household& h) { h.result.scheduleE = scheduleETotal(-10000); },
       .code = "AUDIT-RENTAL-LOSS-001",
       .fires = false},
  };
  // The setups are stored as lambdas and have not run yet; the table does nothing until it is
  // passed on here.
  checkRules(&runAuditRiskAgent, kAuditRiskAgent, rows);
}

}  // namespace
}  // namespace ombrel::testing
