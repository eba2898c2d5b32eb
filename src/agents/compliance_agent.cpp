// The compliance agent: what blocks filing or makes the return incomplete.

#include <map>

#include "agents/agent_support.h"
#include "agents/agents.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"

namespace ombrel {

using namespace agents;

namespace {

// Net earnings from self-employment are 92.35 % of profit, and SE tax is due
// from 400 of them (IRC §1402(a)(12), (b)(2)); 14.13 % of profit is the 15.3 %
// rate on those earnings.
constexpr double kNetEarningsFactor = 0.9235;
// This is compared with profit after the 0.9235 factor, not with raw profit. The 1099-NEC check
// further down has its own literal 400 on gross pay, and the SE finding's text spells out $400, so
// changing this constant alters neither of them.
constexpr double kSeThreshold = 400;
// Multiplied straight by profit, so the net earnings factor must not be applied a second time.
// 0.9235 times 0.153 is 0.14130 when rounded.
constexpr double kSeTaxOnProfit = 0.1413;
// Married filing separately: the EITC warning is raised only for earned income
// in the range where the credit could have been worth something.
constexpr double kMfsEitcEarnedCeiling = 60000;

// Strips everything but the ASCII digits, so "123-45-6789" and "123 45 6789" both become
// "123456789" and compare equal. The length is left to the callers, which treat any result not
// nine digits long as unusable. Empty text gives an empty string.
std::string ssnDigits(const std::string& ssn) {
  std::string digits;
  for (const char c : ssn) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

}  // namespace

// Runs a fixed series of independent checks and appends a finding for each one that fails. Facts
// reported by the filer come from input, while the optional schedules in result show which forms
// the engine produced, so the computation has to be finished before this is called. Neither
// argument is changed.
std::vector<Finding> runComplianceAgent(const TaxComputationInput& input, const TaxComputationResult& result) {
  std::vector<Finding> out;
  const FilingStatus status = input.filingStatus;

  // Kept for two uses: the format check just below and the first entry in the duplicate search.
  const std::string primaryDigits = ssnDigits(input.primary.ssn);
  // Only the number of digits counts, so "12-345-678" fails with eight and an empty SSN fails with
  // none. The finding quotes the text as entered, not the stripped digits.
  if (primaryDigits.size() != 9) {
    // The designated initializers here and below must follow the order in which Finding declares
    // its members, or the code does not compile. A new member has to be slotted in at its declared
    // place.
    out.push_back({.agent = kComplianceAgent,
                   .severity = Severity::Critical,
                   .category = FindingCategory::Compliance,
                   .title = "Invalid SSN format for primary filer",
                   .description = "Primary filer SSN \"" + input.primary.ssn +
                                  "\" does not contain 9 digits. A valid SSN is required to file.",
                   .impact = 0,
                   .confidence = 0.99,
                   .code = "SSN-FORMAT-001",
                   .recommendation = "Correct the SSN to a valid 9-digit format (e.g., 123-45-6789).",
                   .irsReference = "IRS Pub 501",
                   .field = "primary.ssn"});
  }

  {
    // Whose SSN each nine-digit number is, in the order people appear on the
    // return; numbers without nine digits were reported above (or are the
    // validator's business) and take no part.
    std::map<std::string, std::string> labelBySsn;
    // The length test keeps malformed numbers out of the map. Without it, two people with blank
    // SSNs would share the empty key and be reported as duplicates.
    if (primaryDigits.size() == 9) labelBySsn.emplace(primaryDigits, "primary filer");
    // The spouse is compared whenever a spouse record exists, whatever the filing status.
    if (input.spouse) {
      const std::string digits = ssnDigits(input.spouse->ssn);
      if (digits.size() == 9) {
        // At this point the map holds at most the primary filer, so a hit can only mean that
        // number. If the primary SSN was malformed the map is empty and the spouse cannot match.
        if (labelBySsn.contains(digits)) {
          // There is no irsReference for a duplicate, so that member is left out of the
          // initializer and keeps its default.
          out.push_back({.agent = kComplianceAgent,
                         .severity = Severity::Critical,
                         .category = FindingCategory::Compliance,
                         .title = "Duplicate SSN: primary filer and spouse",
                         .description = "The spouse SSN matches the primary filer SSN. "
                                        "Each person must have a unique SSN.",
                         .impact = 0,
                         .confidence = 0.99,
                         .code = "SSN-DUPLICATE-001",
                         .recommendation = "Verify and correct the spouse SSN.",
                         .field = "spouse.ssn"});
        } else {
          // Added only when the number is new, so a shared number stays labelled "primary filer"
          // and a dependent who also has it is reported against the primary filer.
          labelBySsn.emplace(digits, "spouse");
        }
      }
    }
    // Dependents are taken in input order, each compared with the filer, the spouse and the
    // dependents before it. The order therefore decides which of two matching dependents gets the
    // finding: the later one.
    for (const auto& dependent : input.dependents) {
      const std::string digits = ssnDigits(dependent.ssn);
      if (digits.size() != 9) continue;
      // The label found here names the first holder of the number. If three dependents share one
      // SSN, the first is recorded and the other two each raise a finding that names the first.
      if (const auto it = labelBySsn.find(digits); it != labelBySsn.end()) {
        const std::string fullName = dependent.firstName + " " + dependent.lastName;
        out.push_back({.agent = kComplianceAgent,
                       .severity = Severity::Critical,
                       .category = FindingCategory::Compliance,
                       .title = "Duplicate SSN: dependent " + dependent.firstName + " matches " + it->second,
                       .description = "Dependent " + fullName + " has the same SSN as the " + it->second +
                                      ". Each person must have a unique SSN.",
                       .impact = 0,
                       .confidence = 0.99,
                       .code = "SSN-DUPLICATE-002",
                       .recommendation = "Verify and correct the SSN for dependent " + fullName + ".",
                       .field = "dependents"});
      } else {
        // The stored label is worded to fit into the messages above, as in "matches dependent
        // Ann". It is reached only for a number not seen before, so no earlier label is replaced.
        labelBySsn.emplace(digits, "dependent " + dependent.firstName);
      }
    }
  }

  // Tests only that a spouse record is present. The contents of that record play no part in this
  // check; its SSN is used in the duplicate search above.
  if (status == FilingStatus::Mfj && !input.spouse) {
    out.push_back({.agent = kComplianceAgent,
                   .severity = Severity::Critical,
                   .category = FindingCategory::Compliance,
                   .title = "Spouse information required for MFJ filing status",
                   .description = "Married Filing Jointly requires spouse information including "
                                  "name, SSN, and date of "
                                  "birth. Missing spouse data makes this return incomplete.",
                   .impact = 0,
                   .confidence = 0.99,
                   .code = "MFJ-SPOUSE-001",
                   .recommendation = "Add spouse name, SSN, and date of birth to "
                                     "complete the MFJ return.",
                   .irsReference = "IRS Pub 501",
                   .field = "spouse"});
  }

  // An empty dependents list is the whole test; ages and residence are not looked at. The
  // confidence is 0.9, a little under the 0.99 given to the missing spouse.
  if (status == FilingStatus::Hoh && input.dependents.empty()) {
    out.push_back({.agent = kComplianceAgent,
                   .severity = Severity::Critical,
                   .category = FindingCategory::Compliance,
                   .title = "Head of Household requires qualifying dependent",
                   .description = "Head of Household filing status requires a qualifying "
                                  "person who lived with you for more "
                                  "than half the year. No dependents were provided.",
                   .impact = 0,
                   .confidence = 0.9,
                   .code = "HOH-DEPENDENT-001",
                   .recommendation = "Add qualifying dependent information or "
                                     "change filing status to Single.",
                   .irsReference = "IRS Pub 501",
                   .field = "filingStatus"});
  }

  // A separate return gets one or two findings: the EITC warning depends on earned income, the
  // community property warning does not.
  if (status == FilingStatus::Mfs) {
    // Earned income here is wages plus 1099-NEC pay, the same sum the credit agent uses for its
    // EITC suggestion. Schedule C profit is not added.
    const double earned = totalWages(input) + totalNec(input);
    // Both ends are exclusive: no earned income gives no warning, and neither does exactly 60,000,
    // while 59,999 does.
    if (earned > 0 && earned < kMfsEitcEarnedCeiling) {
      out.push_back({.agent = kComplianceAgent,
                     .severity = Severity::Warning,
                     .category = FindingCategory::Compliance,
                     .title = "MFS filers cannot claim Earned Income Tax Credit",
                     .description = "Married Filing Separately disqualifies you from the EITC "
                                    "regardless of earned income. "
                                    "Consider whether MFJ would result in a better outcome.",
                     .impact = 0,
                     .confidence = 0.95,
                     .code = "MFS-EITC-001",
                     .recommendation = "Compare MFS vs MFJ to determine if filing "
                                       "jointly would increase your refund via "
                                       "EITC.",
                     .irsReference = "IRS Pub 596",
                     .field = "filingStatus"});
    }
    // Raised for every MFS return without looking at the state of residence, so the text lists the
    // states and the recommendation is conditional. The confidence of 0.75 is lower than that of
    // the EITC warning.
    out.push_back({.agent = kComplianceAgent,
                   .severity = Severity::Warning,
                   .category = FindingCategory::Compliance,
                   .title = "MFS filing status — community property rules may apply",
                   .description = "Married Filing Separately filers in community "
                                  "property states (AZ, CA, ID, LA, NV, NM, "
                                  "TX, WA, WI) must split community income and "
                                  "deductions 50/50 with the spouse per state "
                                  "law, regardless of which spouse earned it. IRS Pub "
                                  "555 requires Form 8958 (Allocation of "
                                  "Community Property Amounts) to be attached.",
                   .impact = 0,
                   .confidence = 0.75,
                   .code = "MFS-COMMUNITY-001",
                   .recommendation = "If you reside in a community property state, "
                                     "review IRS Pub 555 and attach Form 8958 "
                                     "to allocate income/deductions between spouses.",
                   .irsReference = "IRS Pub 555; Form 8958"});
  }

  {
    // A missing Schedule C counts as zero profit, which keeps the check below quiet. A net loss
    // has the same effect, because the product is then negative.
    const double profit = result.scheduleC ? result.scheduleC->totalNetProfit : 0;
    // The factor moves the effective limit on profit to about 433.13: a profit of 433 gives 399.88
    // and passes, while 434 gives 400.80 and raises the finding if Schedule SE is absent.
    if (kNetEarningsFactor * profit > kSeThreshold && !result.scheduleSE) {
      // The impact is the estimated tax left out of the return: a profit of 10,000 gives 1,413.
      out.push_back({.agent = kComplianceAgent,
                     .severity = Severity::Critical,
                     .category = FindingCategory::Compliance,
                     .title = "Self-employment tax not computed",
                     .description = "Schedule C shows net profit of $" + amount(profit) +
                                    " but Schedule SE (self-employment tax) was not "
                                    "computed. SE tax is required when net "
                                    "self-employment income exceeds $400.",
                     .impact = kSeTaxOnProfit * profit,
                     .confidence = 0.95,
                     .code = "SE-TAX-001",
                     .recommendation = "Compute Schedule SE to calculate and report "
                                       "self-employment tax.",
                     .irsReference = "IRS Pub 334",
                     .field = "scheduleCBusinesses"});
    }
  }

  {
    // Taken from the reported 1099-NEC forms, since the case below is the one where no Schedule C
    // exists to read a profit from.
    const double nec = totalNec(input);
    // This cannot fire together with the self-employment tax finding. That one needs a positive
    // Schedule C profit, this one needs Schedule C to be absent.
    if (nec > 400 && !result.scheduleC) {
      // With no net profit to work from, the impact is a flat 15 % of the gross amount, so 10,000
      // of compensation gives 1,500.
      out.push_back({.agent = kComplianceAgent,
                     .severity = Severity::Critical,
                     .category = FindingCategory::Compliance,
                     .title = "Non-employee compensation requires Schedule C",
                     .description = "1099-NEC income of $" + amount(nec) +
                                    " was reported but Schedule C was not filed. "
                                    "Non-employee compensation is "
                                    "self-employment income and requires Schedule C.",
                     .impact = 0.15 * nec,
                     .confidence = 0.95,
                     .code = "NEC-SCHEDCC-001",
                     .recommendation = "File Schedule C to report non-employee "
                                       "compensation income and related business "
                                       "expenses.",
                     .irsReference = "IRS Pub 334",
                     .field = "income1099NEC"});
    }
  }

  // Sales can arrive through either list, and one entry in either is enough to require Schedule D.
  // The inner parentheses matter: without them a non-empty first list would raise the finding even
  // when Schedule D exists.
  if ((!input.capitalGainTransactions.empty() || !input.form8949Sales.empty()) && !result.scheduleD) {
    out.push_back({.agent = kComplianceAgent,
                   .severity = Severity::Critical,
                   .category = FindingCategory::Compliance,
                   .title = "Capital transactions require Schedule D",
                   .description = "Capital gain/loss transactions were reported but "
                                  "Schedule D was not computed. All capital "
                                  "asset sales must be reported on Schedule D.",
                   .impact = 0,
                   .confidence = 0.99,
                   .code = "CAPGAIN-SCHEDD-001",
                   .recommendation = "File Schedule D to report all capital "
                                     "gain and loss transactions.",
                   .irsReference = "IRS Pub 550",
                   .field = "capitalGainTransactions"});
  }

  // The helper's result is tested and used in one step: when it tests false nothing is reported,
  // otherwise it supplies the list of offices and the combined area for the text.
  if (const auto shared = sharedHomeOffices(input)) {
    // The impact of 500 is a fixed figure. It does not vary with the area or the number of
    // businesses.
    out.push_back({.agent = kComplianceAgent,
                   .severity = Severity::Warning,
                   .category = FindingCategory::Compliance,
                   .title = "Overlapping or shared home-office area across businesses",
                   .description = "Multiple Schedule C businesses claim a home office (" + shared->list + "; " +
                                  amount(shared->totalSqFt) +
                                  " sq ft combined). Under Rev. Proc. 2013-13 §4.08(4), "
                                  "the 300 sq ft ($1,500) simplified "
                                  "cap is shared across all qualified business uses of "
                                  "the same home, and under IRC "
                                  "§280A(c)(1) each space must be used exclusively for "
                                  "trade or business.",
                   .impact = 500,
                   .confidence = 0.85,
                   .code = "COMPLIANCE-HOME-OFFICE-SHARED-001",
                   .recommendation = "Allocate the 300 sq ft simplified cap across "
                                     "businesses and document exclusive business "
                                     "use of each home-office area.",
                   .irsReference = "IRC §280A(c)(1); Rev. Proc. 2013-13 §4.08(4); IRS Pub 587",
                   .field = "scheduleCBusinesses"});
  }

  // Findings are in the order of the checks above, not sorted by severity or impact. A return that
  // trips no check gives an empty vector.
  return out;
}

}  // namespace ombrel
