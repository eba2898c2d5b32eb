#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "agents/agents.h"
#include "agents/review.h"

namespace ombrel::testing {
namespace {

TEST(AccuracyAgent, RulesFireAtTheirThresholds) {
  const std::vector<RuleCase> rows = {
      {.name = "joint return without a spouse",
       .setup = [](Household& h) { h.input.filingStatus = FilingStatus::Mfj; },
       .code = "ACC-MFJ-SPOUSE-001",
       .severity = Severity::Warning,
       .title = "MFJ filing status without spouse data"},
      {.name = "joint return with a spouse",
       .setup =
           [](Household& h) {
             h.input.filingStatus = FilingStatus::Mfj;
             h.input.spouse = Person{"Sam", "Rivera", "987-65-4321", "1986-01-01"};
           },
       .code = "ACC-MFJ-SPOUSE-001",
       .fires = false},
      {.name = "AGI far below wages",
       .setup =
           [](Household& h) {
             h.input.w2s = {w2(50000)};
             h.result.agi = 20000;
           },
       .code = "ACC-AGI-MISMATCH-001",
       .impact = 30000,
       .severity = Severity::Warning,
       .description = "Computed AGI ($20,000) differs from estimated gross "
                      "income ($50,000) by $30,000. Verify "
                      "above-the-line deductions."},
      {.name = "gap of exactly half the estimate",
       .setup =
           [](Household& h) {
             h.input.w2s = {w2(50000)};
             h.result.agi = 25000;
           },
       .code = "ACC-AGI-MISMATCH-001",
       .fires = false},
      {.name = "gap of exactly 5,000",
       .setup =
           [](Household& h) {
             h.input.w2s = {w2(8000)};
             h.result.agi = 3000;
           },
       .code = "ACC-AGI-MISMATCH-001",
       .fires = false},
      // The impact is the whole estimate here, so it shows what the estimate
      // counts.
      {.name = "AGI of 0 against every income source",
       .setup =
           [](Household& h) {
             h.input.w2s = {w2(30000)};
             h.input.income1099Int = {Interest1099{"Bank", 1000}};
             h.input.income1099Div = {Dividend1099{"Fund", 2000, 1500, 500.0}};
             Distribution1099R pension;
             pension.grossDistribution = 9000;
             pension.taxableAmount = 6000;
             h.input.form1099RDistributions = {pension};
             h.result.scheduleE = scheduleETotal(4000);
             h.result.scheduleD = scheduleDNet(1500, 1500);
             h.result.agi = 0;
           },
       .code = "ACC-AGI-MISMATCH-001",
       .impact = 45000},  // 30,000 + 1,000 + 2,000 + 6,000 taxable + 4,000 +
                          // 1,500 + 500
      // 1099-NEC pay is filed as its own Schedule C business, so the Schedule C
      // total holds it.
      {.name = "freelancer paid on 1099-NEC",
       .setup =
           [](Household& h) {
             h.input.income1099NEC = {Nec1099{"Client", 20000}};
             h.result.scheduleC = scheduleCTotal(20000);
             h.result.agi = 18587;
           },
       .code = "ACC-AGI-MISMATCH-001",
       .fires = false},
      // Only 3,000 of a net capital loss reaches AGI.
      {.name = "large capital loss limited to 3,000",
       .setup =
           [](Household& h) {
             h.input.w2s = {w2(50000)};
             h.result.scheduleD = scheduleDNet(-30000, -30000, 3000);
             h.result.agi = 47000;
           },
       .code = "ACC-AGI-MISMATCH-001",
       .fires = false},
      {.name = "negative total tax",
       .setup = [](Household& h) { h.result.totalTax = -250.5; },
       .code = "ACC-NEGATIVE-TAX-001",
       .impact = 250.5,
       .severity = Severity::Critical,
       .description = "Total tax is -250.5, which should not be negative. "
                      "Review tax computation."},
      {.name = "zero total tax",
       .setup = [](Household& h) { h.result.totalTax = 0; },
       .code = "ACC-NEGATIVE-TAX-001",
       .fires = false},
      {.name = "balance off by more than a dollar",
       .setup =
           [](Household& h) {
             h.result.totalPayments = 5000;
             h.result.totalTax = 5071.5;
             h.result.refundOrOwed = -60;
           },
       .code = "ACC-REFUND-MISMATCH-001",
       .impact = 11.5,
       .severity = Severity::Critical,
       .description = "Expected refund/owed of $-71.50 but got $-60.00. "
                      "Difference of $11.50."},
      {.name = "balance off by exactly a dollar",
       .setup =
           [](Household& h) {
             h.result.totalPayments = 5000;
             h.result.totalTax = 5071.5;
             h.result.refundOrOwed = -70.5;
           },
       .code = "ACC-REFUND-MISMATCH-001",
       .fires = false},
  };
  checkRules(&runAccuracyAgent, kAccuracyAgent, rows);
}

}  // namespace
}  // namespace ombrel::testing
