// The credit agent: credits the household may qualify for.

#include <algorithm>
#include <cmath>

#include "agents/agent_support.h"
#include "agents/agents.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"

namespace ombrel {

using namespace agents;

namespace {

// Child tax credit: a child under 17 at the end of the year (IRC §24(c)).
constexpr int kChildTaxCreditAgeLimit = 17;
// American opportunity credit: 100 % of the first 2,000 and 25 % of the next
// 2,000, claimed for at most four years (IRC §25A(b), (i)); 2,500 of 4,000 is
// the 0.625 average rate.
constexpr double kAocExpenseCap = 4000;
// Applied after expenses have been limited to kAocExpenseCap, so 6,000 of expenses is first cut to
// 4,000 and then gives 2,500.
constexpr double kAocAverageRate = 0.625;
constexpr double kAocYears = 4;
// Lifetime learning credit: 20 % of expenses up to 2,000 of credit (IRC
// §25A(c)).
constexpr double kLlcRate = 0.20;
// The cap takes hold at 10,000 of expenses: 5,000 gives 1,000, 10,000 gives 2,000, and 15,000
// still gives 2,000.
constexpr double kLlcMaxCredit = 2000;
// The two AGI ceilings serve as cut-offs only and are exclusive: a joint return with an AGI of
// exactly 180,000 gets no suggestion.
constexpr double kLlcAgiCeilingMfj = 180000;
constexpr double kLlcAgiCeilingOther = 90000;
// Child and dependent care credit (IRC §21): expenses up to 3,000 (one person)
// or 6,000 (two or more); 35 % falling a point per started 2,000 of AGI above
// 15,000, to 20 %.
constexpr double kCareCapOne = 3000;
// The care caps limit expenses before the rate is applied, so the largest credits are 35 % of
// them: 1,050 for one person and 2,100 for two or more.
constexpr double kCareCapTwoOrMore = 6000;
constexpr double kCareFullRateAgi = 15000;
constexpr double kCareStep = 2000;
// The last AGI at 21 %: it lies 28,000 above the full-rate limit, which is 14 steps of 2,000. One
// dollar more starts the fifteenth step and reaches 20 %. It must be changed together with the
// step and the two percentages.
constexpr double kCareMinRateAgi = 43000;
// The percentages are integers so that steps are subtracted exactly, with one division by 100 at
// the end.
constexpr int kCareMaxPercent = 35;
constexpr int kCareMinPercent = 20;

// Saver's credit AGI ceilings (IRC §25B).
double saversCreditCeiling(FilingStatus status) {
  // There is no default case, so a compiler that checks enum switches can point out a status added
  // later. The joint figure is the base: head of household is three quarters of it and the others
  // are half.
  switch (status) {
    case FilingStatus::Mfj:
      return 79000;
    case FilingStatus::Hoh:
      return 59250;
    case FilingStatus::Single:
    case FilingStatus::Mfs:
      return 39500;
  }
  // Reached only if the value matches none of the cases. It falls back to the lowest ceiling,
  // which makes the suggestion least likely.
  return 39500;
}

// One positive record of any of the three kinds is enough. Records are tested one by one and not
// summed, so a loss in one business does not cancel a profit in another.
bool hasEarnings(const TaxComputationInput& input) {
  return std::any_of(input.w2s.begin(), input.w2s.end(), [](const auto& w2) { return w2.wages > 0; }) ||
         std::any_of(input.income1099NEC.begin(), input.income1099NEC.end(),
                     [](const auto& nec) { return nec.nonemployeeCompensation > 0; }) ||
         std::any_of(input.scheduleCBusinesses.begin(), input.scheduleCBusinesses.end(),
                     [](const auto& business) { return business.netProfit > 0; });
}

// Gives the first name out of a full name for matching a student to a dependent: "  Ann Lee"
// becomes "Ann".
std::string firstWord(const std::string& text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
  // The second search starts at the first non-space character, so leading blanks do not end the
  // word at once. For empty or blank text both iterators are at the end and the result is an empty
  // string, which the caller has to handle.
  return std::string(begin, std::find_if(begin, text.end(), isSpace));
}

// Returns the care credit rate as a fraction between 0.20 and 0.35.
double careRate(double agi) {
  // Besides giving the full rate, this keeps low AGI out of the step formula. An AGI of 10,000
  // would otherwise give -2 steps and a rate of 37 %.
  if (agi <= kCareFullRateAgi) return kCareMaxPercent / 100.0;
  // Returning here also bounds the value converted to int below. At most 14 steps remain, so a
  // very large AGI cannot overflow the conversion.
  if (agi > kCareMinRateAgi) return kCareMinPercent / 100.0;
  // Rounding up makes a started step count in full: 15,001 and 17,000 are both one step and give
  // 34 %, while 17,001 is two steps and gives 33 %.
  const int steps = static_cast<int>(std::ceil((agi - kCareFullRateAgi) / kCareStep));
  // In whole percentage points, so 20,001 of AGI gives exactly 0.32.
  return std::max(kCareMaxPercent - steps, kCareMinPercent) / 100.0;
}

}  // namespace

// Compares what the filer entered with each credit's main limits and appends a suggestion with an
// estimated value. The blocks do not depend on one another's findings, so one household can
// receive several. The estimates are not added up or checked against the tax owed.
std::vector<Finding> runCreditAgent(const TaxComputationInput& input, const TaxComputationResult& result) {
  // The child tax credit and EITC amounts come from these rules, while the education, care and
  // saver's limits are constants at the top. An update of the yearly figures has to cover both
  // places.
  const TaxRules& rules = defaultRules();
  // AGI is the engine's figure, so this agent must run after the computation.
  const double agi = result.agi;
  const bool mfj = input.filingStatus == FilingStatus::Mfj;
  std::vector<Finding> out;

  {
    // A dependent for whom no age can be determined is not counted. Age 16 counts and 17 does not.
    const auto children = std::count_if(input.dependents.begin(), input.dependents.end(), [&](const Dependent& d) {
      const auto age = ageInYear(d.dateOfBirth, input.taxYear);
      return age && *age < kChildTaxCreditAgeLimit;
    });
    // A missing number and an entered zero are treated alike. Any other entry silences the
    // finding, as it is not compared with the number of children counted here.
    if (children > 0 && input.childTaxCreditQualifying.value_or(0) == 0) {
      const double perChild = rules.childTaxCredit.maxCreditPerChild;
      // The impact assumes the full amount for each child counted, with no reduction for income.
      out.push_back({.agent = kCreditAgent,
                     .severity = Severity::Warning,
                     .category = FindingCategory::Credit,
                     .title = "Child Tax Credit may be unclaimed",
                     .description = "You have " + std::to_string(children) +
                                    " dependent child(ren) under 17 but did not report "
                                    "qualifying children for the Child "
                                    "Tax Credit (worth up to $" +
                                    amount(perChild) + " per child).",
                     .impact = static_cast<double>(children) * perChild,
                     .confidence = 0.8,
                     .code = "CTC-UNCLAIMED-001",
                     .recommendation = "Verify qualifying child criteria and claim the "
                                       "Child Tax Credit on Form 1040.",
                     .irsReference = "IRS Pub 972",
                     .field = "childTaxCreditQualifying"});
    }
  }

  // Each student can produce up to two findings: one education credit, either AOC or LLC but never
  // both, and separately the 529 suggestion.
  for (const auto& student : input.educationStudents) {
    const std::string& name = student.name;
    const double expenses = student.qualifiedExpenses;
    // The strict comparison lets a student with three claimed years through for the fourth. With
    // four, the student moves on to the Lifetime Learning test below.
    if (student.isAOCEligible && student.yearsClaimedAOC < kAocYears) {
      out.push_back({.agent = kCreditAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Credit,
                     .title = "American Opportunity Credit available for " + name,
                     .description = name +
                                    " is eligible for the AOC (up to $2,500, 40% "
                                    "refundable). With $" +
                                    amount(expenses) +
                                    " in qualified expenses, this may be more valuable "
                                    "than the Lifetime Learning Credit.",
                     .impact = std::min(expenses, kAocExpenseCap) * kAocAverageRate,
                     .confidence = 0.9,
                     .code = "AOC-ELIGIBLE-001",
                     .recommendation = "Claim the American Opportunity Credit for " + name + " on Form 8863.",
                     .irsReference = "IRS Pub 970",
                     .field = "educationStudents"});
    } else if (expenses > 0 && agi < (mfj ? kLlcAgiCeilingMfj : kLlcAgiCeilingOther)) {
      // Also reached by a student flagged as AOC eligible whose four years are used up, provided
      // there are expenses and AGI is under the ceiling.
      out.push_back({.agent = kCreditAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Credit,
                     .title = "Lifetime Learning Credit available for " + name,
                     .description = name +
                                    " may qualify for the Lifetime Learning Credit (up "
                                    "to $2,000) with $" +
                                    amount(expenses) + " in qualified expenses.",
                     .impact = std::min(kLlcRate * expenses, kLlcMaxCredit),
                     .confidence = 0.75,
                     .code = "LLC-ELIGIBLE-001",
                     .recommendation = "Claim the Lifetime Learning Credit for " + name + " on Form 8863.",
                     .irsReference = "IRS Pub 970",
                     .field = "educationStudents"});
    }

    // A student who is also a school-age dependent: the first dependent of that
    // first name whose age is 5 to 17.
    const std::string given = firstWord(name);
    // Declared inside the loop so each student starts without a match and cannot inherit the age
    // found for the one before.
    std::optional<int> dependentAge;
    for (const auto& dependent : input.dependents) {
      // Skipping an empty name matters: a student without a name would otherwise match a dependent
      // whose first name is also blank. The comparison is exact, including upper and lower case.
      if (given.empty() || dependent.firstName != given) continue;
      const auto age = ageInYear(dependent.dateOfBirth, input.taxYear);
      // Both ends are included. A dependent of the same name outside the range does not end the
      // search, so a later one can still match.
      if (age && *age >= 5 && *age <= 17) {
        dependentAge = age;
        break;
      }
    }
    if (dependentAge) {
      // The impact of 200 is a fixed figure, and no field or reference is set because the
      // suggestion is not tied to one entry on the return.
      out.push_back({.agent = kCreditAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Credit,
                     .title = "529 plan contribution opportunity for " + name,
                     .description = name + " is " + std::to_string(*dependentAge) +
                                    " years old. Consider contributing to a "
                                    "529 education savings plan for future "
                                    "tax-advantaged education savings.",
                     .impact = 200,
                     .confidence = 0.5,
                     .code = "EDU-529-001",
                     .recommendation = "Open or contribute to a 529 education "
                                       "savings plan for this dependent."});
    }
  }

  {
    const auto& eic = rules.earnedIncomeCredit;
    const double earned = totalWages(input) + totalNec(input);
    // The EITC tables are indexed by number of children from 0 to 3, so larger families share the
    // last entry: five dependents use index 3. Without the limit the lookups below would run past
    // it. The explicit type is needed because size() and the literal 3 have different types.
    const std::size_t children = std::min<std::size_t>(input.dependents.size(), 3);
    const double incomeLimit = mfj ? eic.incomeLimit.mfj[children] : eic.incomeLimit.single[children];
    const double maxCredit = eic.maxCredit[children];
    // A missing Schedule D and a net loss both count as zero, so a loss cannot offset other
    // investment income. With 5,000 of interest and a 3,000 loss, investment income stays 5,000.
    const double capitalGain = result.scheduleD ? std::max(0.0, result.scheduleD->netCapitalGainOrLoss) : 0;
    const double investment =
        totalInterest(input) + totalOrdinaryDividends(input) + totalCapitalGainDistributions(input) + capitalGain;
    // Earned income must lie strictly between zero and the limit, while investment income may
    // equal its limit. The maxCredit test drops a table entry that offers nothing.
    if (earned > 0 && earned < incomeLimit && maxCredit > 0 && investment <= eic.investmentIncomeLimit) {
      // The impact is the table maximum for the number of children, not a credit worked out from
      // earned income, hence the words "up to". The text prints the real number of dependents, not
      // the capped index.
      out.push_back({.agent = kCreditAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Credit,
                     .title = "Earned Income Tax Credit eligibility",
                     .description = "With earned income of $" + amount(earned) + " and " +
                                    std::to_string(input.dependents.size()) +
                                    " qualifying child(ren), you may be eligible for up to $" + amount(maxCredit) +
                                    " in EITC. Verify all eligibility requirements.",
                     .impact = maxCredit,
                     .confidence = 0.7,
                     .code = "EITC-ELIGIBLE-001",
                     .recommendation = "Review EITC eligibility requirements and claim "
                                       "the credit on Schedule EIC if "
                                       "qualified.",
                     .irsReference = "IRS Pub 596"});
    }
  }

  {
    const double expenses = value(input.childcareExpenses);
    const double persons = value(input.childcareQualifyingPersons);
    // Both figures are needed: expenses without a qualifying person, or a person without expenses,
    // give no suggestion.
    if (expenses > 0 && persons > 0) {
      const double cap = persons >= 2 ? kCareCapTwoOrMore : kCareCapOne;
      // Expenses are capped first, then multiplied by the rate. With 8,000 of expenses, two
      // persons and an AGI of 50,000 this is 6,000 times 0.20, or 1,200.
      const double credit = std::min(expenses, cap) * careRate(agi);
      out.push_back({.agent = kCreditAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Credit,
                     .title = "Child and Dependent Care Credit",
                     .description = "With $" + amount(expenses) + " in childcare expenses for " + amount(persons) +
                                    " qualifying person(s), you may claim the Child and "
                                    "Dependent Care Credit of up to $" +
                                    amount(credit) + ".",
                     .impact = credit,
                     .confidence = 0.85,
                     .code = "CDCC-ELIGIBLE-001",
                     .recommendation = "File Form 2441 to claim the Child and Dependent Care Credit.",
                     .irsReference = "IRS Pub 503",
                     .field = "childcareExpenses"});
    }
  }

  // The ceiling and the earnings test are worked out once because two findings use them: the
  // general one next and the IRA reminder further down.
  const double saversCeiling = saversCreditCeiling(input.filingStatus);
  const bool earnings = hasEarnings(input);
  // The ceiling itself is excluded, so a single filer with an AGI of exactly 39,500 gets no
  // suggestion. Contributions are not tested here, which is why the text says "if you
  // contributed".
  if (agi < saversCeiling && earnings) {
    out.push_back({.agent = kCreditAgent,
                   .severity = Severity::Suggestion,
                   .category = FindingCategory::Credit,
                   .title = "Retirement Savings Credit (Saver's Credit) may be available",
                   .description = "Your AGI ($" + amount(agi) + ") is below the Retirement Savings Credit limit ($" +
                                  amount(saversCeiling) +
                                  " for your filing status). If you contributed to an "
                                  "IRA or 401(k), you may claim up to "
                                  "$1,000 ($2,000 MFJ) credit.",
                   .impact = mfj ? 2000.0 : 1000.0,
                   .confidence = 0.65,
                   .code = "SAVER-CREDIT-001",
                   .recommendation = "File Form 8880 to claim the Retirement Savings "
                                     "Contributions Credit.",
                   .irsReference = "IRS Pub 590-A"});
  }

  // Raised only when neither kind of energy data was entered. Since it rests on missing data
  // alone, it has a low confidence of 0.4 and a fixed impact.
  if (!input.energyCredits && input.cleanVehicles.empty()) {
    out.push_back({.agent = kCreditAgent,
                   .severity = Severity::Suggestion,
                   .category = FindingCategory::Credit,
                   .title = "Energy efficiency credits may be available",
                   .description = "If you made qualifying energy-efficient home "
                                  "improvements or purchased an electric "
                                  "vehicle, you may be eligible for the Residential "
                                  "Clean Energy Credit (Form 5695) or the "
                                  "Clean Vehicle Credit (Form 8936).",
                   .impact = 500,
                   .confidence = 0.4,
                   .code = "ENERGY-CREDIT-001",
                   .recommendation = "Review Form 5695 (home energy) and Form 8936 (EV) "
                                     "to see if you qualify for energy tax "
                                     "credits.",
                   .irsReference = "IRS Pub 946"});
  }

  // This repeats the condition of the general Saver's Credit finding and adds that no traditional
  // IRA contribution was entered. Whenever it holds, the household therefore gets both findings.
  if (agi < saversCeiling && earnings && value(input.traditionalIRAContribution) == 0) {
    // Half the amounts used in the general finding. The one variable fills both impact and
    // estimatedImpact, so the two cannot drift apart.
    const double impact = mfj ? 1000.0 : 500.0;
    out.push_back({.agent = kCreditAgent,
                   .severity = Severity::Suggestion,
                   .category = FindingCategory::Credit,
                   .title = "Saver's Credit reminder — capture credit with small IRA "
                            "contribution",
                   .description = "Per IRC §25B, your AGI ($" + amount(agi) + ") is below the 2025 Saver's Credit ceiling ($" +
                                  amount(saversCeiling) + " for " + statusUpper(input.filingStatus) +
                                  ") but you reported no IRA/401(k) contribution. Even a "
                                  "$200 contribution captures up to "
                                  "a 50% credit ($100 saved); $2,000 captures the "
                                  "maximum $1,000 ($2,000 MFJ) credit.",
                   .impact = impact,
                   .estimatedImpact = EstimatedImpact{impact, ImpactKind::TaxSaved},
                   .confidence = 0.7,
                   .code = "STRAT-SAVERS-CREDIT-REMINDER",
                   .recommendation = "Contribute at least $200 (any amount up to $2,000 "
                                     "single / $4,000 MFJ) to a Traditional "
                                     "or Roth IRA before the tax filing deadline (no "
                                     "extension). File Form 8880 to claim the "
                                     "credit.",
                   .irsReference = "IRC §25B; IRS Pub 590-A",
                   .field = "traditionalIRAContribution"});
  }

  // Limited to the two unmarried statuses with at least one dependent, as the note concerns
  // parents who live apart. Nothing in the input is read to confirm a custody agreement, so the
  // recommendation is conditional.
  if ((input.filingStatus == FilingStatus::Single || input.filingStatus == FilingStatus::Hoh) && !input.dependents.empty()) {
    // Informational only: both impact members are zero and the kind is Other, so no tax saving is
    // claimed.
    out.push_back({.agent = kCreditAgent,
                   .severity = Severity::Info,
                   .category = FindingCategory::Credit,
                   .title = "Form 8332 / divorced-parent CTC alternation",
                   .description = "Per IRC §152(e), if you and the other parent of a "
                                  "qualifying child are divorced or "
                                  "separated, the custodial parent may release the "
                                  "dependency exemption (and the Child Tax "
                                  "Credit) to the noncustodial parent for one or more "
                                  "years using Form 8332. Couples "
                                  "sometimes alternate years to balance benefits.",
                   .impact = 0,
                   .estimatedImpact = EstimatedImpact{0, ImpactKind::Other},
                   .confidence = 0.35,
                   .code = "STRAT-CTC-FORM-8332",
                   .recommendation = "If you have a custody agreement, review Form 8332 "
                                     "with your co-parent to determine "
                                     "which year(s) each of you should claim the Child "
                                     "Tax Credit. Both parents cannot claim "
                                     "the same child in the same year.",
                   .irsReference = "IRC §152(e); Form 8332 instructions; IRS Pub 504"});
  }

  // The order follows the blocks above, with the education findings grouped by student. Callers
  // that want the largest or most certain credits first must sort the list themselves.
  return out;
}

}  // namespace ombrel
