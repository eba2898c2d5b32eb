/*
 * Checks the consistency rules between a household's input and its computed forms: social security
 * numbers, filing status, and income that calls for a schedule. Rows set up one situation and name
 * the finding code it should or should not raise, and checkRules runs them against the agent. Many
 * cases come in pairs that differ in a single fact, such as a dependent added or a schedule
 * present, so a failure points at the condition that changed.
 */
#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "agents/agents.h"
#include "agents/review.h"

namespace ombrel::testing {
namespace {

// Sets the spouse along with the status, since a joint return without a spouse is a finding of its
// own. The default number differs from the primary's; a row that wants a clash passes its own.
void married(Household& h, const std::string& spouseSsn = "987-65-4321") {
  h.input.filingStatus = FilingStatus::Mfj;
  h.input.spouse = Person{"Sam", "Rivera", spouseSsn, "1986-01-01"};
}

TEST(ComplianceAgent, RulesFireAtTheirThresholds) {
  // Numbers are judged by their digits: 12-345-678 has eight and fails, while 123456789 passes
  // without hyphens. That is also why the spouse's unhyphenated 123456789 clashes with the
  // primary's number. Code 001 covers the primary and spouse, and 002 covers clashes that involve
  // a dependent.
  const std::vector<RuleCase> rows = {
      {.name = "primary SSN with eight digits",
       .setup = [](Household& h) { h.input.primary.ssn = "12-345-678"; },
       .code = "SSN-FORMAT-001",
       .severity = Severity::Critical,
       .description = "Primary filer SSN \"12-345-678\" does not contain 9 "
                      "digits. A valid SSN is required to file."},
      {.name = "primary SSN without hyphens",
       .setup = [](Household& h) { h.input.primary.ssn = "123456789"; },
       .code = "SSN-FORMAT-001",
       .fires = false},
      {.name = "spouse with the primary's SSN",
       .setup = [](Household& h) { married(h, "123456789"); },
       .code = "SSN-DUPLICATE-001",
       .title = "Duplicate SSN: primary filer and spouse"},
      {.name = "dependent with the spouse's SSN",
       .setup =
           [](Household& h) {
             // married() gives the spouse the default number and Mia repeats it, so the match must
             // name the spouse and not the primary.
             married(h);
             h.input.dependents = {dependent("Mia", "2019-01-01", "987-65-4321")};
           },
       .code = "SSN-DUPLICATE-002",
       .title = "Duplicate SSN: dependent Mia matches spouse",
       .description = "Dependent Mia Rivera has the same SSN as the spouse. "
                      "Each person must have a unique SSN.",
       .recommendation = "Verify and correct the SSN for dependent Mia Rivera."},
      {.name = "two dependents with one SSN",
       .setup =
           [](Household& h) {
             // The same nine digits are written with and without hyphens, so a plain string
             // comparison would miss the match. The finding is about Mia, the later entry, and
             // names Leo as the one she matches.
             h.input.dependents = {dependent("Leo", "2019-01-01", "555-55-5555"), dependent("Mia", "2019-01-01", "555555555")};
           },
       .code = "SSN-DUPLICATE-002",
       .title = "Duplicate SSN: dependent Mia matches dependent Leo"},
      {.name = "short SSNs take no part in duplicates",
       .setup =
           [](Household& h) {
             // The two strings are identical but hold only eight digits. Without the length check
             // they would be reported as duplicates, on top of the format finding the primary
             // already gets.
             h.input.primary.ssn = "12-345-678";
             h.input.dependents = {dependent("Mia", "2019-01-01", "12-345-678")};
           },
       .code = "SSN-DUPLICATE-002",
       .fires = false},
      {.name = "joint return without a spouse",
       .setup = [](Household& h) { h.input.filingStatus = FilingStatus::Mfj; },
       .code = "MFJ-SPOUSE-001",
       .severity = Severity::Critical},
      {.name = "head of household without dependents",
       .setup = [](Household& h) { h.input.filingStatus = FilingStatus::Hoh; },
       .code = "HOH-DEPENDENT-001",
       .severity = Severity::Critical},
      {.name = "head of household with a dependent",
       .setup =
           [](Household& h) {
             // The dependent is the only difference from the row above, where the same status
             // fires.
             h.input.filingStatus = FilingStatus::Hoh;
             h.input.dependents = {dependent("Mia", "2019-01-01")};
           },
       .code = "HOH-DEPENDENT-001",
       .fires = false},
      {.name = "separate filer with modest wages",
       .setup =
           [](Household& h) {
             // Together with the next row this places the wage limit above 30,000 and no higher
             // than 60,000; the exact figure is not pinned here.
             h.input.filingStatus = FilingStatus::Mfs;
             h.input.w2s = {w2(30000)};
           },
       .code = "MFS-EITC-001",
       .severity = Severity::Warning},
      {.name = "separate filer with wages of 60,000",
       .setup =
           [](Household& h) {
             // Same status as above with higher wages, so the silence comes from the amount. The
             // status alone is still enough for the community rule in the row that follows.
             h.input.filingStatus = FilingStatus::Mfs;
             h.input.w2s = {w2(60000)};
           },
       .code = "MFS-EITC-001",
       .fires = false},
      {.name = "separate filer",
       .setup = [](Household& h) { h.input.filingStatus = FilingStatus::Mfs; },
       .code = "MFS-COMMUNITY-001",
       .severity = Severity::Warning},
      {.name = "single filer", .setup = [](Household&) {}, .code = "MFS-COMMUNITY-001", .fires = false},
      {.name = "Schedule C profit without Schedule SE",
       .setup = [](Household& h) { h.result.scheduleC = scheduleCTotal(1000); },
       .code = "SE-TAX-001",
       .impact = 141.3,
       .description = "Schedule C shows net profit of $1,000 but Schedule SE "
                      "(self-employment tax) was not computed. SE tax "
                      "is required when net self-employment income exceeds $400."},
      {.name = "Schedule C profit under the SE threshold",
       .setup = [](Household& h) { h.result.scheduleC = scheduleCTotal(433); },
       .code = "SE-TAX-001",
       .fires = false},
      {.name = "Schedule C profit with Schedule SE",
       .setup =
           [](Household& h) {
             // The profit equals that of the firing row, whose impact is 14.13 % of 1,000, or
             // 141.3. In the row between, a profit of 433 stays silent although it is above 400,
             // which fits the 92.35 % factor of Schedule SE: 433 x 0.9235 = 399.88.
             h.result.scheduleC = scheduleCTotal(1000);
             // Creates a default Schedule SE with no figures filled in. Its presence is what stops
             // the finding, not an amount of tax.
             h.result.scheduleSE.emplace();
           },
       .code = "SE-TAX-001",
       .fires = false},
      {.name = "1099-NEC without Schedule C",
       .setup =
           [](Household& h) {
             // The impact is 15 % of the payment: 1,000 x 0.15 = 150. No Schedule C is set on the
             // result, which is the condition being tested.
             h.input.income1099NEC = {Nec1099{"Client", 1000}};
           },
       .code = "NEC-SCHEDCC-001",
       .impact = 150},
      {.name = "1099-NEC of exactly 400",
       .setup =
           [](Household& h) {
             // 400 is the limit itself, so the payment has to be above it.
             h.input.income1099NEC = {Nec1099{"Client", 400}};
           },
       .code = "NEC-SCHEDCC-001",
       .fires = false},
      {.name = "1099-NEC with Schedule C",
       .setup =
           [](Household& h) {
             // Same payment as in the firing row; the Schedule C total on the result is what
             // silences the rule.
             h.input.income1099NEC = {Nec1099{"Client", 1000}};
             h.result.scheduleC = scheduleCTotal(1000);
           },
       .code = "NEC-SCHEDCC-001",
       .fires = false},
      {.name = "sales without Schedule D",
       .setup = [](Household& h) { h.input.form8949Sales = {Form8949Sale{}}; },
       .code = "CAPGAIN-SCHEDD-001",
       .severity = Severity::Critical},
      {.name = "sales with Schedule D",
       .setup =
           [](Household& h) {
             // Sales reach the input through two lists. The row above uses form8949Sales with a
             // blank entry, so a sale's mere presence counts; this one uses
             // capitalGainTransactions. The gain of 1,000 - 800 = 200 agrees with the Schedule D
             // figures below.
             h.input.capitalGainTransactions = {sale("ACME shares", 1000, 800)};
             h.result.scheduleD = scheduleDNet(200, 200);
           },
       .code = "CAPGAIN-SCHEDD-001",
       .fires = false},
      {.name = "two home offices, one from a Form 8829 record",
       .setup =
           [](Household& h) {
             // Studio gives its office as a plain area and Shop through a record, so the rule has
             // to gather offices from both sources before it counts two.
             auto studio = business("Studio", 20000, 5000);
             studio.homeOfficeSqFt = 200;
             auto shop = business("Shop", 9000, 1000);
             // The record must be assigned before the next line writes through it, because the
             // business starts without one.
             shop.homeOffice = HomeOfficeRecord{};
             // This area is the one the message must show: 200 + 1,250 = 1,450 sq ft. Were the
             // plain field of 10 taken for Shop instead, the total would be 210.
             shop.homeOffice->businessUseSqFt = 1250;
             shop.homeOfficeSqFt = 10;  // the record wins
             h.input.scheduleCBusinesses = {studio, shop};
           },
       .code = "COMPLIANCE-HOME-OFFICE-SHARED-001",
       .impact = 500,
       .description = "Multiple Schedule C businesses claim a home office "
                      "(\"Studio\" (200 sq ft) and \"Shop\" (1,250 sq "
                      "ft); 1,450 sq ft combined). Under Rev. Proc. 2013-13 "
                      "§4.08(4), the 300 sq ft ($1,500) simplified cap "
                      "is shared across all qualified business uses of the "
                      "same home, and under IRC §280A(c)(1) each space "
                      "must be used exclusively for trade or business."},
  };
  checkRules(&runComplianceAgent, kComplianceAgent, rows);
}

}  // namespace
}  // namespace ombrel::testing
