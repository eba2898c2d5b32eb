/*
 * Checks which tax credits the agent suggests for a household and how much it says they are worth.
 * Table rows prepare children, students, wages, care costs or AGI, then name a finding code with
 * its expected impact, text or absence. Limits are tried from both sides, often one dollar apart,
 * so a changed comparison or yearly amount shows up. Earnings and ages come from the input, while
 * AGI and Schedule D come from the computed result, so some rows have to fill both. A second test
 * checks that findings which share a code keep the order of the students.
 */
#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "agents/agents.h"
#include "agents/review.h"

namespace ombrel::testing {
namespace {

// The defaults describe a student who can take the AOC for the first time. Rows turn off
// eligibility or pass the years already claimed to reach the Lifetime Learning and 529 rules.
EducationStudent student(std::string name, double expenses, bool aocEligible = true, double yearsClaimed = 0) {
  EducationStudent s;
  s.name = std::move(name);
  s.qualifiedExpenses = expenses;
  s.isAOCEligible = aocEligible;
  s.yearsClaimedAOC = yearsClaimed;
  return s;
}

// 2025 amounts: child tax credit 2,200 per child; EITC with one child up to
// 4,328 below 50,434 (single), investment income at most 11,950.
TEST(CreditAgent, RulesFireAtTheirThresholds) {
  // Ages are for tax year 2025: a birth date in May 2010 gives 15, which is under 17, and one in
  // January 2008 gives 17, which is not. An empty birth date leaves the age unknown, and that
  // dependent is not counted as a child.
  const std::vector<RuleCase> rows = {
      {.name = "child of 15 without the child tax credit",
       .setup = [](Household& h) { h.input.dependents = {dependent("Mia", "2010-05-01")}; },
       .code = "CTC-UNCLAIMED-001",
       .impact = 2200,
       .severity = Severity::Warning,
       .description = "You have 1 dependent child(ren) under 17 but did not "
                      "report qualifying children for the Child Tax "
                      "Credit (worth up to $2,200 per child)."},
      {.name = "dependent of 17",
       .setup = [](Household& h) { h.input.dependents = {dependent("Mia", "2008-01-01")}; },
       .code = "CTC-UNCLAIMED-001",
       .fires = false},
      {.name = "dependent without a date of birth",
       .setup = [](Household& h) { h.input.dependents = {dependent("Mia", "")}; },
       .code = "CTC-UNCLAIMED-001",
       .fires = false},
      {.name = "child tax credit claimed",
       .setup =
           [](Household& h) {
             // The child is the same as in the firing row. Reporting one qualifying child in the
             // next line is what removes the reminder.
             h.input.dependents = {dependent("Mia", "2010-05-01")};
             h.input.childTaxCreditQualifying = 1;
           },
       .code = "CTC-UNCLAIMED-001",
       .fires = false},
      {.name = "student in a first AOC year",
       .setup = [](Household& h) { h.input.educationStudents = {student("Jamie Rivera", 5000)}; },
       .code = "AOC-ELIGIBLE-001",
       .impact = 2500,
       .title = "American Opportunity Credit available for Jamie Rivera",
       .description = "Jamie Rivera is eligible for the AOC (up to $2,500, 40% "
                      "refundable). With $5,000 in qualified "
                      "expenses, this may be more valuable than the Lifetime "
                      "Learning Credit."},
      {.name = "student after four AOC years",
       .setup = [](Household& h) { h.input.educationStudents = {student("Jamie", 5000, true, 4)}; },
       .code = "AOC-ELIGIBLE-001",
       .fires = false},
      {.name = "student after four AOC years gets the LLC",
       .setup =
           [](Household& h) {
             // The student is still marked as eligible, but four claimed years rule out the AOC,
             // as the row above shows. The Lifetime Learning Credit takes over at 20 % of
             // expenses: 5,000 x 0.20 = 1,000.
             h.input.educationStudents = {student("Jamie", 5000, true, 4)};
             h.result.agi = 50000;
           },
       .code = "LLC-ELIGIBLE-001",
       .impact = 1000},
      {.name = "LLC at the single AGI ceiling",
       .setup =
           [](Household& h) {
             // The AOC is switched off so that the student would otherwise get the Lifetime
             // Learning finding. An AGI of 90,000 is already too high, so the limit itself is
             // excluded.
             h.input.educationStudents = {student("Jamie", 5000, false)};
             h.result.agi = 90000;
           },
       .code = "LLC-ELIGIBLE-001",
       .fires = false},
      {.name = "student who is a dependent of 10",
       .setup =
           [](Household& h) {
             // The student's full name has to be matched to a dependent entered by first name,
             // since only the dependent carries a birth date. 2025 - 2015 gives the age of 10 in
             // the text. No expenses are needed for this suggestion.
             h.input.dependents = {dependent("Jamie", "2015-03-03")};
             h.input.educationStudents = {student("Jamie Rivera", 0, false)};
           },
       .code = "EDU-529-001",
       .impact = 200,
       .description = "Jamie Rivera is 10 years old. Consider contributing to "
                      "a 529 education savings plan for future "
                      "tax-advantaged education savings."},
      {.name = "student who is a dependent of 18",
       .setup =
           [](Household& h) {
             // The match works as above, but the student turns 18 in 2025 and is too old for the
             // savings-plan hint.
             h.input.dependents = {dependent("Jamie", "2007-03-03")};
             h.input.educationStudents = {student("Jamie Rivera", 0, false)};
           },
       .code = "EDU-529-001",
       .fires = false},
      {.name = "one child and low wages",
       .setup =
           [](Household& h) {
             // Wages are the only earned income here and lie well below the one-child limit, so
             // the impact is the full one-child maximum and not an amount worked out from the
             // wages.
             h.input.w2s = {w2(20000)};
             h.input.dependents = {dependent("Mia", "2019-01-01")};
           },
       .code = "EITC-ELIGIBLE-001",
       .impact = 4328,
       .description = "With earned income of $20,000 and 1 qualifying "
                      "child(ren), you may be eligible for up to $4,328 in "
                      "EITC. Verify all eligibility requirements."},
      {.name = "no children and wages at the limit",
       .setup = [](Household& h) { h.input.w2s = {w2(19104)}; },
       .code = "EITC-ELIGIBLE-001",
       .fires = false},
      {.name = "investment income at the limit",
       .setup =
           [](Household& h) {
             // Interest of exactly 11,950 is still allowed, unlike the wage limit in the row
             // above, where 19,104 is already too much. Without children the maximum is 649.
             h.input.w2s = {w2(10000)};
             h.input.income1099Int = {Interest1099{"Bank", 11950}};
           },
       .code = "EITC-ELIGIBLE-001",
       .impact = 649},
      {.name = "investment income above the limit",
       .setup =
           [](Household& h) {
             // Neither amount is over the limit alone, but 11,000 + 951 = 11,951 is one dollar
             // over. The row fails if Schedule D gains are left out of investment income.
             h.input.w2s = {w2(10000)};
             h.input.income1099Int = {Interest1099{"Bank", 11000}};
             h.result.scheduleD = scheduleDNet(951, 951);
           },
       .code = "EITC-ELIGIBLE-001",
       .fires = false},
      // Head of household reads the single limit: 57,310 for two children.
      {.name = "head of household with two children",
       .setup =
           [](Household& h) {
             // Wages of 55,000 exceed the one-child limit of 50,434, so the finding depends on
             // both children being counted.
             h.input.filingStatus = FilingStatus::Hoh;
             h.input.w2s = {w2(55000)};
             h.input.dependents = {dependent("Mia", "2019-01-01"), dependent("Leo", "2021-01-01")};
           },
       .code = "EITC-ELIGIBLE-001",
       .impact = 7152},
      // 0.35 less a point for each started 2,000 above 15,000: three steps at
      // 20,001.
      {.name = "child care at AGI 20,001",
       .setup =
           [](Household& h) {
             // 5,001 above 15,000 makes two full steps and a started third, so the rate is 0.35 -
             // 0.03 = 0.32 and 5,000 x 0.32 = 1,600. With two persons the whole 5,000 counts.
             h.input.childcareExpenses = 5000;
             h.input.childcareQualifyingPersons = 2;
             h.result.agi = 20001;
           },
       .code = "CDCC-ELIGIBLE-001",
       .impact = 1600,
       .description = "With $5,000 in childcare expenses for 2 qualifying "
                      "person(s), you may claim the Child and Dependent "
                      "Care Credit of up to $1,600."},
      {.name = "child care for one person at AGI 15,000",
       .setup =
           [](Household& h) {
             // At 15,000 no step has started, so the rate stays at 0.35. For one person only 3,000
             // of the 5,000 counts: 3,000 x 0.35 = 1,050.
             h.input.childcareExpenses = 5000;
             h.input.childcareQualifyingPersons = 1;
             h.result.agi = 15000;
           },
       .code = "CDCC-ELIGIBLE-001",
       .impact = 1050},
      {.name = "child care above AGI 43,000",
       .setup =
           [](Household& h) {
             // 28,001 above 15,000 starts a fifteenth step, which brings the rate to 0.20: 2,000 x
             // 0.20 = 400. High income lowers this credit but does not end it.
             h.input.childcareExpenses = 2000;
             h.input.childcareQualifyingPersons = 1;
             h.result.agi = 43001;
           },
       .code = "CDCC-ELIGIBLE-001",
       .impact = 400},
      {.name = "child care without qualifying persons",
       .setup = [](Household& h) { h.input.childcareExpenses = 2000; },
       .code = "CDCC-ELIGIBLE-001",
       .fires = false},
      {.name = "saver's credit just under the single ceiling",
       .setup =
           [](Household& h) {
             // Wages are set along with AGI because the rule also needs earnings; a later row with
             // AGI alone stays silent.
             h.input.w2s = {w2(39499)};
             h.result.agi = 39499;
           },
       .code = "SAVER-CREDIT-001",
       .impact = 1000},
      {.name = "saver's credit at the single ceiling",
       .setup =
           [](Household& h) {
             // One dollar more than the row above puts AGI on the ceiling, which is excluded.
             h.input.w2s = {w2(39500)};
             h.result.agi = 39500;
           },
       .code = "SAVER-CREDIT-001",
       .fires = false},
      {.name = "saver's credit without earnings",
       .setup = [](Household& h) { h.result.agi = 10000; },
       .code = "SAVER-CREDIT-001",
       .fires = false},
      {.name = "saver's credit for a joint business owner",
       .setup =
           [](Household& h) {
             // The earnings are a business profit of 30,000 - 10,000 = 20,000, with no W-2. AGI of
             // 60,000 is over the single ceiling of 39,500, so the row passes only if the joint
             // ceiling is used. The impact doubles to 2,000.
             h.input.filingStatus = FilingStatus::Mfj;
             h.input.scheduleCBusinesses = {business("Studio", 30000, 10000)};
             h.result.agi = 60000;
           },
       .code = "SAVER-CREDIT-001",
       .impact = 2000},
      {.name = "no energy records", .setup = [](Household&) {}, .code = "ENERGY-CREDIT-001", .impact = 500},
      {.name = "energy improvements recorded",
       .setup = [](Household& h) { h.input.energyCredits = EnergyCredits{}; },
       .code = "ENERGY-CREDIT-001",
       .fires = false},
      {.name = "clean vehicle recorded",
       .setup = [](Household& h) { h.input.cleanVehicles = {CleanVehicle{}}; },
       .code = "ENERGY-CREDIT-001",
       .fires = false},
      {.name = "saver's credit reminder without IRA contribution",
       .setup =
           [](Household& h) {
             // No IRA contribution is entered, which is what this reminder looks for. It has its
             // own code and impact, apart from the credit finding tested above.
             h.input.w2s = {w2(30000)};
             h.result.agi = 30000;
           },
       .code = "STRAT-SAVERS-CREDIT-REMINDER",
       .impact = 500,
       .description = "Per IRC §25B, your AGI ($30,000) is below the 2025 Saver's Credit "
                      "ceiling ($39,500 for SINGLE) but "
                      "you reported no IRA/401(k) contribution. Even a $200 contribution "
                      "captures up to a 50% credit ($100 "
                      "saved); $2,000 captures the maximum $1,000 ($2,000 MFJ) credit."},
      {.name = "saver's credit reminder after an IRA contribution",
       .setup =
           [](Household& h) {
             // Wages and AGI are as in the row above; the IRA contribution alone silences the
             // reminder.
             h.input.w2s = {w2(30000)};
             h.input.traditionalIRAContribution = 1000;
             h.result.agi = 30000;
           },
       .code = "STRAT-SAVERS-CREDIT-REMINDER",
       .fires = false},
      {.name = "single parent",
       .setup = [](Household& h) { h.input.dependents = {dependent("Mia", "2019-01-01")}; },
       .code = "STRAT-CTC-FORM-8332",
       .impact = 0,
       .severity = Severity::Info},
      {.name = "joint filers with a child",
       .setup =
           [](Household& h) {
             // The child is the same as for the single parent, so the joint status is what makes
             // the form irrelevant.
             h.input.filingStatus = FilingStatus::Mfj;
             h.input.dependents = {dependent("Mia", "2019-01-01")};
           },
       .code = "STRAT-CTC-FORM-8332",
       .fires = false},
  };
  checkRules(&runCreditAgent, kCreditAgent, rows);
}

// Two students raise the same code, and both findings must come out in input order. Jamie is
// entered first although Ana would lead if the list were sorted by name or by highest expenses, so
// reordering would be noticed.
TEST(CreditAgent, ReportsEveryStudentInOrder) {
  Household h = household();
  h.input.educationStudents = {student("Jamie Rivera", 3000), student("Ana Rivera", 8000)};
  const auto findings = runCreditAgent(h.input, h.result);
  std::vector<std::string> titles;
  for (const auto& finding : findings) {
    // Other rules can fire for this household too, such as the one for missing energy records, so
    // only the AOC titles are kept.
    if (finding.code == "AOC-ELIGIBLE-001") titles.push_back(finding.title);
  }
  // Comparing whole lists catches a missing or repeated finding as well as a wrong order.
  EXPECT_EQ(titles, (std::vector<std::string>{"American Opportunity Credit available for Jamie Rivera",
                                              "American Opportunity Credit available for Ana Rivera"}));
}

}  // namespace
}  // namespace ombrel::testing
