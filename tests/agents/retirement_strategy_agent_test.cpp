/*
 * Table-driven test of the retirement strategy agent. Each row holds a setup lambda that shapes a
 * Household, the code of one rule and what is expected of it: a finding with a given impact,
 * severity or wording, or no finding at all. The whole table then goes to checkRules together with
 * the agent's function and name. Many rows sit on or just past a threshold, so a shifted limit or
 * a changed comparison shows up as one failing row.
 */
#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "agents/agents.h"
#include "agents/review.h"

namespace ombrel::testing {
namespace {

// Sets wages and AGI to the same figure, so one argument moves both an AGI threshold and a
// wage-based estimate. Taxable income is separate because it selects the marginal rate behind the
// expected impact. The W-2 list is replaced, not appended to, and filing status and birth date
// stay as the household has them.
void employee(Household& h, double wages, double taxableIncome) {
  h.input.w2s = {w2(wages)};
  h.result.agi = wages;
  h.result.taxableIncome = taxableIncome;
}

// Ages are the tax year (2025) less the birth year.
TEST(RetirementStrategyAgent, RulesFireAtTheirThresholds) {
  // Designated initializers must follow the order in which RuleCase declares its fields, so an
  // expectation added to a row has to go in its place. In the mega-backdoor rows the expected
  // match is 4 % of wages: 200,000 gives 8,000, 1,000,000 gives 40,000 and 1,100,000 gives 44,000,
  // which leaves 38,500, 6,500 and 2,500 of room.
  const std::vector<RuleCase> rows = {
      {.name = "single earner above the Roth ceiling",
       .setup = [](Household& h) { employee(h, 170000, 150000); },
       .code = "STRAT-BACKDOOR-ROTH",
       .impact = 1680,  // 7,000 at 24 %
       .severity = Severity::Suggestion,
       .title = "Backdoor Roth IRA opportunity — verify $0 pre-tax IRA balance "
                "first (pro-rata rule)",
       .recommendation = "BEFORE contributing: confirm the year-end balance "
                         "across ALL of your traditional, SEP, and SIMPLE "
                         "IRAs is $0 (per the §408(d)(2) pro-rata rule, even "
                         "one dollar of pre-tax balance prorates the "
                         "conversion). If clean, make a $7,000 non-deductible "
                         "contribution to a traditional IRA (file Form "
                         "8606), then convert to Roth. If you have an existing "
                         "rollover IRA, consider rolling it INTO an "
                         "employer 401(k) first to clear the balance."},
      {.name = "AGI exactly at the Roth ceiling",
       .setup = [](Household& h) { employee(h, 165000, 150000); },
       .code = "STRAT-BACKDOOR-ROTH",
       .fires = false},
      {.name = "above the Roth ceiling without earnings",
       .setup =
           [](Household& h) {
             // Only the result is set and no W-2 is added, so AGI is well past the ceiling while
             // there are no earnings to contribute from.
             h.result.agi = 200000;
             h.result.taxableIncome = 180000;
           },
       .code = "STRAT-BACKDOOR-ROTH",
       .fires = false},
      {.name = "above the Roth ceiling after an IRA contribution",
       .setup =
           [](Household& h) {
             employee(h, 170000, 150000);
             // Same figures as the first row, which does fire; the contribution is the one
             // difference, so it alone must silence the rule.
             h.input.traditionalIRAContribution = 7000;
           },
       .code = "STRAT-BACKDOOR-ROTH",
       .fires = false},
      {.name = "separate filer above 10,000",
       .setup =
           [](Household& h) {
             h.input.filingStatus = FilingStatus::Mfs;
             // One dollar past the separate filer's ceiling, far below the 165,000 at which a
             // single filer still gets no finding. The row states no impact, so a taxable income
             // of zero is enough.
             employee(h, 10001, 0);
           },
       .code = "STRAT-BACKDOOR-ROTH"},
      {.name = "high earner under 50",
       .setup = [](Household& h) { employee(h, 200000, 180000); },
       .code = "STRAT-MEGA-BACKDOOR-ROTH",
       .impact = 9240,  // (70,000 - 23,500 - 8,000) at 24 %
       .severity = Severity::Warning,
       .description = "Per IRC §415(c), the 2025 overall annual additions cap is $70,000 "
                      "(Treas. Reg. "
                      "§1.415(c)-1(b)(2)(ii)(B): the §414(v) catch-up sits OUTSIDE this "
                      "cap). After your $23,500 pre-tax "
                      "deferral and an estimated employer match, you may have ~$38,500 of "
                      "room for after-tax 401(k) "
                      "contributions, which can be in-plan-converted to Roth. Requires "
                      "plan provisions for after-tax "
                      "contributions + in-plan Roth conversion (or in-service rollover)."},
      {.name = "high earner of 55",
       .setup =
           [](Household& h) {
             // Born in 1970 means 55 in 2025, old enough for the catch-up. The room stays at
             // 38,500 because the catch-up is outside the cap; only the wording about the deferral
             // changes.
             h.input.primary.dateOfBirth = "1970-02-02";
             employee(h, 200000, 180000);
           },
       .code = "STRAT-MEGA-BACKDOOR-ROTH",
       .description = "Per IRC §415(c), the 2025 overall annual additions cap "
                      "is $70,000 (Treas. Reg. "
                      "§1.415(c)-1(b)(2)(ii)(B): the §414(v) catch-up sits "
                      "OUTSIDE this cap). After your $23,500 pre-tax "
                      "deferral (plus the separate $7,500 age-50+ catch-up) "
                      "and an estimated employer match, you may have "
                      "~$38,500 of room for after-tax 401(k) contributions, "
                      "which can be in-plan-converted to Roth. "
                      "Requires plan provisions for after-tax contributions + "
                      "in-plan Roth conversion (or in-service "
                      "rollover)."},
      {.name = "match leaving 6,500 of room",
       .setup = [](Household& h) { employee(h, 1000000, 900000); },
       .code = "STRAT-MEGA-BACKDOOR-ROTH",
       .impact = 2405},  // 6,500 at 37 %
      {.name = "match leaving 2,500 of room",
       .setup = [](Household& h) { employee(h, 1100000, 1000000); },
       .code = "STRAT-MEGA-BACKDOOR-ROTH",
       .fires = false},
      {.name = "AGI of exactly 150,000",
       .setup = [](Household& h) { employee(h, 150000, 134250); },
       .code = "STRAT-MEGA-BACKDOOR-ROTH",
       .fires = false},
      {.name = "self-only HSA at the limit at 55",
       .setup =
           [](Household& h) {
             // At 55 the limit rises from 4,300 to 5,300, so a contribution of 4,300 leaves 1,000
             // open. At the 22 % rate for a taxable income of 80,000 that is the expected 220.
             h.input.primary.dateOfBirth = "1970-02-02";
             h.input.hsaCoverageType = "self";
             h.input.hsaContributions = 4300;
             h.result.taxableIncome = 80000;
           },
       .code = "STRAT-HSA-MAX",
       .impact = 220,
       .severity = Severity::Info,
       .description = "Per IRC §223(b)(2), the 2025 HSA limit is $4,300 "
                      "(self-only HDHP) plus $1,000 catch-up at age 55+, "
                      "total $5,300. You contributed $4,300; an additional "
                      "$1,000 would reduce taxable income.",
       .recommendation = "Contribute an additional $1,000 to your HSA before the tax filing "
                         "deadline (no extension). HSA acts "
                         "as a \"stealth IRA\" — qualified medical withdrawals are tax-free, "
                         "and after age 65 non-medical "
                         "withdrawals are taxed as ordinary income (no penalty)."},
      {.name = "self-only HSA at the limit at 40",
       .setup =
           [](Household& h) {
             h.input.hsaCoverageType = "self";
             // Without the catch-up, 4,300 is the full self-only limit and nothing is left to
             // suggest.
             h.input.hsaContributions = 4300;
           },
       .code = "STRAT-HSA-MAX",
       .fires = false},
      {.name = "family HSA part funded",
       .setup =
           [](Household& h) {
             h.input.hsaCoverageType = "family";
             h.input.hsaContributions = 5000;
             // Family coverage leaves 8,550 - 5,000 = 3,550. Taxable income must be set here
             // because the expected impact depends on the marginal rate.
             h.result.taxableIncome = 80000;
           },
       .code = "STRAT-HSA-MAX",
       .impact = 781,  // 3,550 at 22 %
       .description = "Per IRC §223(b)(2), the 2025 HSA limit is $8,550 "
                      "(family HDHP), total $8,550. You contributed $5,000; "
                      "an additional $3,550 would reduce taxable income."},
      {.name = "HSA contributions without a coverage type",
       .setup = [](Household& h) { h.input.hsaContributions = 1000; },
       .code = "STRAT-HSA-MAX",
       .fires = false},
      {.name = "sole proprietor without wages",
       .setup =
           [](Household& h) {
             // Net profit is 60,000. Times 0.9235 that is 55,410, and less half of the 15.3 %
             // self-employment tax (4,238.87) it is 51,171.13. A fifth of this, 10,234, plus the
             // 23,500 deferral gives 33,734; at 12 % the impact is 4,048.
             h.input.scheduleCBusinesses = {business("Studio", 80000, 20000)};
             h.result.taxableIncome = 40000;
           },
       .code = "STRAT-SOLO-401K",
       .impact = 4048,
       .severity = Severity::Suggestion,
       .description = "Per IRC §401(k) and §401(c)(3), a Solo 401(k) lets you "
                      "contribute as employee (up to $23,500 for "
                      "2025) AND employer (~20% of net SE earnings), with a "
                      "combined cap of $70,000. Estimated max "
                      "contribution: $33,734."},
      {.name = "sole proprietor of 55",
       .setup =
           [](Household& h) {
             // Same business as the row above, so the estimate grows by exactly the 7,500
             // catch-up, from 33,734 to 41,234.
             h.input.primary.dateOfBirth = "1970-02-02";
             h.input.scheduleCBusinesses = {business("Studio", 80000, 20000)};
           },
       .code = "STRAT-SOLO-401K",
       .description = "Per IRC §401(k) and §401(c)(3), a Solo 401(k) lets you "
                      "contribute as employee (up to $31,000 for "
                      "2025, includes $7,500 catch-up) AND employer (~20% of "
                      "net SE earnings), with a combined cap of "
                      "$70,000. Estimated max contribution: $41,234."},
      {.name = "sole proprietor with wages",
       .setup =
           [](Household& h) {
             // The business alone would fire the rule, as the two rows above show; the wages are
             // what keeps it silent.
             h.input.w2s = {w2(30000)};
             h.input.scheduleCBusinesses = {business("Studio", 80000, 20000)};
           },
       .code = "STRAT-SOLO-401K",
       .fires = false},
  };
  checkRules(&runRetirementStrategyAgent, kRetirementStrategyAgent, rows);
}

}  // namespace
}  // namespace ombrel::testing
