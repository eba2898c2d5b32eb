#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "agents/agents.h"
#include "agents/review.h"

namespace ombrel::testing {
namespace {

// 2025 single brackets: 10 % to 11,925, 12 % to 48,475, 22 % to 103,350. The 0
// % long-term band tops out at 48,350 (single) and 96,700 (joint).
TEST(StrategyAgent, RulesFireAtTheirThresholds) {
  const std::vector<RuleCase> rows = {
      {.name = "12 % bracket with 8,475 of headroom",
       .setup = [](Household& h) { h.result.taxableIncome = 40000; },
       .code = "STRAT-ROTH-CONV-001",
       .impact = 848,
       .severity = Severity::Suggestion,
       .description = "Per IRC §408A(d)(3), you are in the 12% bracket with "
                      "$8,475 of headroom before the next bracket. "
                      "Convert traditional IRA/401(k) funds to Roth at this "
                      "rate to avoid higher future taxes."},
      {.name = "income exactly at the 22 % bracket's bottom",
       .setup = [](Household& h) { h.result.taxableIncome = 48475; },
       .code = "STRAT-ROTH-CONV-001",
       .fires = false},
      {.name = "headroom of only 475",
       .setup = [](Household& h) { h.result.taxableIncome = 48000; },
       .code = "STRAT-ROTH-CONV-001",
       .fires = false},
      {.name = "negative taxable income",
       .setup = [](Household& h) { h.result.taxableIncome = -5000; },
       .code = "STRAT-ROTH-CONV-001",
       .fires = false},
      {.name = "net gain split between short and long term",
       .setup =
           [](Household& h) {
             h.result.taxableIncome = 80000;
             h.result.scheduleD = scheduleDNet(10000, 6000);
           },
       .code = "STRAT-TLH-REFINEMENT",
       .impact = 890,  // 4,000 x 22 % / 2 + 6,000 x 15 % / 2
       .description = "Per IRC §1211(b), capital losses first offset gains of "
                      "the same character (ST→ST, LT→LT) before the "
                      "$3,000 ordinary-income cap (MFS: $1,500). Net cap gain "
                      "is $10,000 (ST: $4,000, LT: $6,000). Harvest "
                      "ST losses first (offsets ordinary rates) before LT "
                      "losses (offsets preferential rates)."},
      {.name = "net gain of exactly 1,000",
       .setup = [](Household& h) { h.result.scheduleD = scheduleDNet(1000, 1000); },
       .code = "STRAT-TLH-REFINEMENT",
       .fires = false},
      {.name = "net capital loss",
       .setup = [](Household& h) { h.result.scheduleD = scheduleDNet(-500, 0); },
       .code = "STRAT-WASH-SALE-REMINDER",
       .impact = 0,
       .severity = Severity::Info},
      {.name = "long-term loss under a net gain",
       .setup = [](Household& h) { h.result.scheduleD = scheduleDNet(5000, -1500); },
       .code = "STRAT-WASH-SALE-REMINDER"},
      {.name = "long-term loss of exactly 1,000",
       .setup = [](Household& h) { h.result.scheduleD = scheduleDNet(500, -1000); },
       .code = "STRAT-WASH-SALE-REMINDER",
       .fires = false},
      {.name = "8,350 of room in the 0 % band",
       .setup = [](Household& h) { h.result.taxableIncome = 40000; },
       .code = "STRAT-LTCG-0-PCT",
       .impact = 1253,
       .severity = Severity::Suggestion,
       .description = "Per IRC §1(h)(1)(B)(i), the 2025 0% LTCG bracket caps "
                      "at $48,350 for SINGLE. Your taxable income is "
                      "$40,000, leaving $8,350 of LTCG that could be realized "
                      "at 0% federal rate (state may differ). This "
                      "permanently steps up basis without federal tax cost. "
                      "Note: harvested gains spill into the 15% bracket "
                      "once the 0% threshold is exceeded — only the portion at "
                      "or below the threshold is tax-free, so limit "
                      "harvesting to $8,350 of gain."},
      {.name = "exactly 1,000 of room in the 0 % band",
       .setup = [](Household& h) { h.result.taxableIncome = 47350; },
       .code = "STRAT-LTCG-0-PCT",
       .fires = false},
      {.name = "home sale above the single exclusion",
       .setup =
           [](Household& h) {
             h.result.taxableIncome = 200000;
             h.input.capitalGainTransactions = {sale("Sale of principal residence", 800000, 500000)};
           },
       .code = "STRAT-121-EXCLUSION",
       .impact = 37500,
       .severity = Severity::Warning,
       .description = "Per IRC §121, gain from sale of a principal residence "
                      "is excludable up to $250,000 ($250,000 "
                      "single/HoH) if the home was owned AND used as your main "
                      "home for at least 2 of the last 5 years. We "
                      "detected $300,000 in capital-gain transactions matching "
                      "home-sale patterns."},
      {.name = "joint home sale at the 20 % rate",
       .setup =
           [](Household& h) {
             h.input.filingStatus = FilingStatus::Mfj;
             h.result.taxableIncome = 600000;
             h.input.capitalGainTransactions = {sale("Family HOME on Elm St", 400000, 300000)};
           },
       .code = "STRAT-121-EXCLUSION",
       .impact = 20000},
      // Nothing to exclude, and the loss is not deductible either.
      {.name = "home sold at a loss",
       .setup = [](Household& h) { h.input.capitalGainTransactions = {sale("Principal  Residence", 300000, 350000)}; },
       .code = "STRAT-121-EXCLUSION",
       .fires = false},
      {.name = "sale of shares",
       .setup = [](Household& h) { h.input.capitalGainTransactions = {sale("100 sh ACME", 3000, 1000)}; },
       .code = "STRAT-121-EXCLUSION",
       .fires = false},
      {.name = "section 1231 gain",
       .setup =
           [](Household& h) {
             h.result.form4797.emplace();
             h.result.form4797->section1231Gain = 50000;
           },
       .code = "STRAT-1031",
       .impact = 10000,
       .severity = Severity::Warning},
      {.name = "startup shares sold at a loss in the 22 % bracket",
       .setup =
           [](Household& h) {
             h.result.taxableIncome = 80000;
             h.result.scheduleD = scheduleDNet(-20000, -20000);
             h.input.capitalGainTransactions = {sale("Acme Startup Inc. shares", 1000, 21000)};
           },
       .code = "STRAT-1244",
       .impact = 1400,  // 20,000 x (22 % - 15 %)
       .description = "Per IRC §1244, losses on qualifying small-business "
                      "corporation stock can be treated as ORDINARY "
                      "(deductible against any income) up to $50,000 (single), "
                      "instead of being limited by the $3,000 "
                      "capital-loss cap. Detected long-term loss of $20,000 on "
                      "what may be small-business stock."},
      {.name = "early-stage fund at a loss",
       .setup =
           [](Household& h) {
             h.result.taxableIncome = 80000;
             h.result.scheduleD = scheduleDNet(-20000, -20000);
             h.input.capitalGainTransactions = {sale("Early-Stage Ventures LP", 1000, 21000)};
           },
       .code = "STRAT-1244"},
      // Whole words only: "Lincoln" and "Principal" contain "inc" but are not
      // "Inc".
      {.name = "fund whose name contains the letters inc",
       .setup =
           [](Household& h) {
             h.result.taxableIncome = 80000;
             h.result.scheduleD = scheduleDNet(-20000, -20000);
             h.input.capitalGainTransactions = {sale("Lincoln Principal Growth Fund", 1000, 21000)};
           },
       .code = "STRAT-1244",
       .fires = false},
      {.name = "startup loss in the 12 % bracket",
       .setup =
           [](Household& h) {
             h.result.taxableIncome = 40000;
             h.result.scheduleD = scheduleDNet(-20000, -20000);
             h.input.capitalGainTransactions = {sale("Acme LLC", 1000, 21000)};
           },
       .code = "STRAT-1244",
       .fires = false},
      {.name = "prior non-recaptured section 1231 losses",
       .setup = [](Household& h) { h.input.priorYearNonrecapturedSection1231Losses = 5000; },
       .code = "STRAT-NOL-USE",
       .severity = Severity::Info},
      {.name = "depreciable assets without AMT",
       .setup = [](Household& h) { h.input.depreciableAssets = {DepreciableAsset{}}; },
       .code = "STRAT-AMT-CREDIT",
       .severity = Severity::Info},
      {.name = "depreciable assets with AMT",
       .setup =
           [](Household& h) {
             h.input.depreciableAssets = {DepreciableAsset{}};
             h.result.amt = 100;
           },
       .code = "STRAT-AMT-CREDIT",
       .fires = false},
      {.name = "joint dividends of 25,000",
       .setup =
           [](Household& h) {
             h.input.filingStatus = FilingStatus::Mfj;
             h.input.income1099Div = {Dividend1099{"Fund", 25000, 20000}};
           },
       .code = "STRAT-FTC-CARRYOVER",
       .description = "Per IRC §904(c), unused Foreign Tax Credit (FTC) "
                      "carries back 1 year and forward 10 years. Your "
                      "dividend income ($25,000) is large enough that 1099-DIV "
                      "box 7 (Foreign tax paid) may exceed the "
                      "§904(j) election safe harbor ($600 MFJ). If foreign tax "
                      "paid actually exceeds the current-year FTC "
                      "limit, the excess carries to other years."},
      {.name = "dividends of exactly 20,000",
       .setup =
           [](Household& h) {
             h.input.income1099Div = {Dividend1099{"Fund", 20000, 20000}};
           },
       .code = "STRAT-FTC-CARRYOVER",
       .fires = false},
      {.name = "cash gifts of 70 % of AGI",
       .setup =
           [](Household& h) {
             h.result.agi = 100000;
             h.result.taxableIncome = 80000;
             h.input.cashContributions = 70000;
           },
       .code = "STRAT-CHARITY-CARRYOVER",
       .impact = 2200,
       .severity = Severity::Suggestion},
      {.name = "property gifts of 35 % of AGI",
       .setup =
           [](Household& h) {
             h.result.agi = 100000;
             h.result.taxableIncome = 80000;
             h.input.noncashContributions = 35000;
           },
       .code = "STRAT-CHARITY-CARRYOVER",
       .impact = 1100},
      // A negative AGI must not make the limits negative and report gifts that
      // were never made.
      {.name = "negative AGI and no gifts",
       .setup = [](Household& h) { h.result.agi = -10000; },
       .code = "STRAT-CHARITY-CARRYOVER",
       .fires = false},
      {.name = "gifts with a negative AGI",
       .setup =
           [](Household& h) {
             h.result.agi = -10000;
             h.input.cashContributions = 1000;
           },
       .code = "STRAT-CHARITY-CARRYOVER",
       .impact = 100},  // all 1,000 in excess, at 10 %
      {.name = "IRA owner of 71 giving to charity",
       .setup =
           [](Household& h) {
             h.input.primary.dateOfBirth = "1954-06-15";
             h.input.form1099RDistributions = {Distribution1099R{}};
             h.input.cashContributions = 10000;
             h.result.taxableIncome = 80000;
           },
       .code = "STRAT-QCD",
       .impact = 2200},
      {.name = "turning 70 in June",
       .setup =
           [](Household& h) {
             h.input.primary.dateOfBirth = "1955-06-30";
             h.input.form1099RDistributions = {Distribution1099R{}};
             h.input.charitableContributions = 1000;
           },
       .code = "STRAT-QCD",
       .impact = 100},
      {.name = "turning 70 in July",
       .setup =
           [](Household& h) {
             h.input.primary.dateOfBirth = "1955-07-01";
             h.input.form1099RDistributions = {Distribution1099R{}};
             h.input.cashContributions = 1000;
           },
       .code = "STRAT-QCD",
       .fires = false},
      {.name = "spouse of 75 giving to charity",
       .setup =
           [](Household& h) {
             h.input.filingStatus = FilingStatus::Mfj;
             h.input.spouse = Person{"Sam", "Rivera", "987-65-4321", "1950-01-01"};
             h.input.form1099RDistributions = {Distribution1099R{}};
             h.input.cashContributions = 1000;
           },
       .code = "STRAT-QCD"},
      {.name = "two businesses with a QBI deduction",
       .setup =
           [](Household& h) {
             h.input.scheduleCBusinesses = {business("Studio", 20000, 5000), business("Shop", 9000, 1000)};
             h.result.qbi = 5000;
           },
       .code = "STRAT-QBI-AGGREGATION",
       .impact = 500,
       .description = "Per Reg §1.199A-4 (under IRC §199A(f)), filers with "
                      "multiple trades or businesses can elect to "
                      "AGGREGATE them for the QBI deduction's W-2/UBIA limit "
                      "calculation, often increasing the deduction. "
                      "You have 2 QBI-eligible entities and Form 8995/A "
                      "reports a current QBI deduction of $5,000."},
      {.name = "one business and pass-through income",
       .setup =
           [](Household& h) {
             h.input.scheduleCBusinesses = {business("Studio", 20000, 5000)};
             h.input.passThroughIncome = 1000;
             h.result.qbi = 3000;
           },
       .code = "STRAT-QBI-AGGREGATION",
       .impact = 300},
      {.name = "one business",
       .setup =
           [](Household& h) {
             h.input.scheduleCBusinesses = {business("Studio", 20000, 5000)};
             h.result.qbi = 3000;
           },
       .code = "STRAT-QBI-AGGREGATION",
       .fires = false},
      {.name = "self-employed without estimated payments",
       .setup = [](Household& h) { h.result.scheduleC = scheduleCTotal(8000); },
       .code = "STRAT-EST-TAX-001",
       .impact = 97,  // 5 % of (14.13 % + 10 %) x 8,000
       .severity = Severity::Warning,
       .description = "Per IRC §6654, with $8,000 of self-employment income "
                      "and no estimated tax paid, you may owe an "
                      "underpayment penalty. SE tax (~$1,130) plus income tax "
                      "(~$800) should be paid quarterly."},
      {.name = "self-employed with estimated payments",
       .setup =
           [](Household& h) {
             h.result.scheduleC = scheduleCTotal(8000);
             h.input.estimatedTaxPaid = 100;
           },
       .code = "STRAT-EST-TAX-001",
       .fires = false},
      {.name = "profit of 8,000 is too little for a SEP-IRA",
       .setup = [](Household& h) { h.result.scheduleC = scheduleCTotal(8000); },
       .code = "STRAT-SEP-IRA-001",
       .fires = false},
      {.name = "profit of 8,000 is not an IRA-only return",
       .setup = [](Household& h) { h.result.scheduleC = scheduleCTotal(8000); },
       .code = "STRAT-IRA-001",
       .fires = false},
      {.name = "profit of 50,000 in the 12 % bracket",
       .setup =
           [](Household& h) {
             h.result.scheduleC = scheduleCTotal(50000);
             h.result.taxableIncome = 40000;
           },
       .code = "STRAT-SEP-IRA-001",
       .impact = 1023,
       .description = "Per IRC §408(k), with $50,000 in self-employment "
                      "income, you can contribute up to $8,529 to a SEP-IRA "
                      "(effectively 20% of net SE earnings; 2025 cap $70,000), "
                      "reducing taxable income."},
      {.name = "employee in the 12 % bracket",
       .setup =
           [](Household& h) {
             h.result.agi = 50000;
             h.result.taxableIncome = 34250;
           },
       .code = "STRAT-IRA-001",
       .impact = 840,
       .recommendation = "Contribute up to $7,000 before the tax filing "
                         "deadline (no extension)."},
      {.name = "AGI of 150,000",
       .setup =
           [](Household& h) {
             h.result.agi = 150000;
             h.result.taxableIncome = 134250;
           },
       .code = "STRAT-IRA-001",
       .fires = false},
  };
  checkRules(&runStrategyAgent, kStrategyAgent, rows);
}

TEST(StrategyAgent, GradesOpportunitiesBySizeAndMarksTheirKind) {
  Household h = household();
  h.result.form4797.emplace();
  h.result.form4797->section1231Gain = 2000;
  const auto findings = runStrategyAgent(h.input, h.result);
  const Finding* exchange = findCode(findings, "STRAT-1031");
  ASSERT_NE(exchange, nullptr);
  EXPECT_EQ(exchange->impact, 400);
  EXPECT_EQ(exchange->severity, Severity::Info);
  EXPECT_EQ(exchange->category, FindingCategory::Strategy);
  ASSERT_TRUE(exchange->estimatedImpact);
  EXPECT_EQ(exchange->estimatedImpact->kind, ImpactKind::IncomeDeferred);
}

}  // namespace
}  // namespace ombrel::testing
