#pragma once
// One tax year's parameters: every amount that changes from year to year. The records are
// read from the rules files compiled into the binary (engine/rules/tax-rules-YYYY.json),
// validated once per year and cached for the life of the process. Calculators take a
// `const TaxRules&` and read amounts only from it.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

// The four filing statuses the product supports. Their JSON spellings are "single", "mfj",
// "mfs" and "hoh".
enum class FilingStatus { Single, Mfj, Mfs, Hoh };

const char* filingStatusName(FilingStatus status);
// Nothing for any text but the four spellings (qualifying surviving spouse is not supported).
std::optional<FilingStatus> parseFilingStatus(std::string_view text);

struct TaxBracket {
  double min = 0;
  double max = 0;  // the top bracket's bound is +infinity after loading
  double rate = 0;
};

// Amounts per filing status with all four keys.
struct ByStatus {
  double single = 0;
  double mfj = 0;
  double mfs = 0;
  double hoh = 0;
  double forStatus(FilingStatus status) const;
};

// Amounts keyed single / mfj / mfs. Head of household reads the single amount, as it does for
// every threshold the rules files carry in this shape (Additional Medicare, NIIT, AMT, SALT).
struct BySingleMfjMfs {
  double single = 0;
  double mfj = 0;
  double mfs = 0;
  double forStatus(FilingStatus status) const;
};

// Amounts keyed single / married; married serves mfj and mfs.
struct BySingleMarried {
  double single = 0;
  double married = 0;
  double forStatus(FilingStatus status) const;
};

// Amounts keyed single / mfj; single serves every status but mfj.
struct BySingleMfj {
  double single = 0;
  double mfj = 0;
  double forStatus(FilingStatus status) const;
};

// Earned-income-credit tables by number of qualifying children: index 3 means three or more.
// The files key them "0".."3".
using ByChildren = std::array<double, 4>;

struct FederalBrackets {
  std::vector<TaxBracket> single;
  std::vector<TaxBracket> mfj;
  std::vector<TaxBracket> mfs;
  std::vector<TaxBracket> hoh;
  const std::vector<TaxBracket>& forStatus(FilingStatus status) const;
};

struct StandardDeduction {
  double single = 0;
  double mfj = 0;
  double mfs = 0;
  double hoh = 0;
  BySingleMarried additionalAge65;  // per person aged 65 or over
  BySingleMarried additionalBlind;  // per blind person
  double forStatus(FilingStatus status) const;
};

struct CapitalGainBands {
  double zeroRateTop = 0;     // taxable-income top of the 0 % band
  double fifteenRateTop = 0;  // taxable-income top of the 15 % band
};

struct CapitalGains {
  CapitalGainBands single;
  CapitalGainBands mfj;
  CapitalGainBands mfs;
  CapitalGainBands hoh;
  const CapitalGainBands& forStatus(FilingStatus status) const;
};

struct Fica {
  double socialSecurityRate = 0;
  double socialSecurityWageBase = 0;
  double medicareRate = 0;
  double additionalMedicareRate = 0;
  BySingleMfjMfs additionalMedicareThreshold;
};

struct SelfEmployment {
  double seRate = 0;
  double seDeductionMultiplier = 0;  // net profit to net earnings from self-employment
  double socialSecurityWageBase = 0;
};

struct ChildTaxCredit {
  double maxCreditPerChild = 0;
  double refundableMaxPerChild = 0;
  BySingleMfj phaseoutThreshold;
  double phaseoutRate = 0;  // dollars per started 1,000 dollars of excess income, not a fraction
};

struct EarnedIncomeCreditLimits {
  ByChildren single{};  // every status but mfj
  ByChildren mfj{};
};

struct EarnedIncomeCredit {
  ByChildren maxCredit{};
  EarnedIncomeCreditLimits incomeLimit;  // income where the credit is fully phased out
  double investmentIncomeLimit = 0;
  EarnedIncomeCreditLimits phaseoutStart;  // the published threshold phase-out amounts
};

// The student loan interest deduction shrinks linearly from `phaseoutStart` to nothing at
// `phaseoutEnd` of modified AGI; married filing separately gets no deduction.
struct StudentLoanInterest {
  BySingleMfj phaseoutStart;
  BySingleMfj phaseoutEnd;
};

// One HHS poverty guideline: the line for a household of one and the step for each further
// person.
struct PovertyGuideline {
  double firstPerson = 0;
  double eachAdditionalPerson = 0;
};

// The guideline tables in force for the year's premium tax credit: Alaska and Hawaii have their
// own, every other state and DC share the contiguous one.
struct PovertyGuidelines {
  PovertyGuideline contiguous;
  PovertyGuideline alaska;
  PovertyGuideline hawaii;
};

// One row of the applicable percentage table: from `fromPercent` (included) to `toPercent` of
// the poverty line the rate rises linearly from `fromRate` to `toRate`.
struct ApplicablePercentageBand {
  double fromPercent = 0;
  double toPercent = 0;
  double fromRate = 0;
  double toRate = 0;
};

// The repayment limit on excess advance credit below `belowPercent` of the poverty line; the
// single column serves single filers, `other` every other status.
struct RepaymentCap {
  double belowPercent = 0;
  double single = 0;
  double other = 0;
};

struct PremiumTaxCredit {
  PovertyGuidelines povertyGuidelines;
  std::vector<ApplicablePercentageBand> applicablePercentage;  // contiguous, lowest first
  bool eligibleAboveTable = false;                             // whether a household above the table's top still gets a credit
  double rateAboveTable = 0;                                   // the applicable percentage there
  std::vector<RepaymentCap> repaymentCaps;                     // lowest first; empty: the whole excess is repaid
};

// One phase-down of the child and dependent care credit's applicable percentage: over
// `threshold` of AGI the percentage falls one point for each `step` or part of it, not below
// `floorPercent`. The phase-downs apply one after another, each from its own threshold.
struct CarePhaseDown {
  BySingleMfj threshold;
  BySingleMfj step;
  double floorPercent = 0;
};

struct DependentCareCreditRules {
  double maximumPercent = 0;              // the applicable percentage at low AGI, in points
  std::vector<CarePhaseDown> phaseDowns;  // in order
  BySingleMfjMfs benefitExclusionLimit;   // employer dependent care benefits excluded from income
};

// South Carolina's brackets (the top `max` is +infinity after loading) and its exemption per
// dependent.
struct SouthCarolinaRules {
  std::vector<TaxBracket> brackets;
  double dependentExemption = 0;
};

struct HsaLimits {
  double selfOnly = 0;
  double family = 0;
  double catchUp55 = 0;
};

struct IraLimits {
  double maxContribution = 0;
  double catchUp50 = 0;
};

struct Retirement401k {
  double maxElectiveDeferral = 0;
  double catchUp50 = 0;
  double catchUp60_63 = 0;
};

struct Salt {
  double cap = 0;
  double capMFS = 0;
  BySingleMfjMfs phaseoutThreshold;  // 2024 holds 1e308: a threshold no income reaches
  double phaseoutRate = 0;
};

struct AmtRates {
  double low = 0;
  double high = 0;
  double threshold = 0;
};

struct Amt {
  BySingleMfjMfs exemption;
  BySingleMfjMfs phaseoutThreshold;
  double exemptionPhaseoutRate = 0;
  AmtRates rates;
};

struct Niit {
  double rate = 0;
  BySingleMfjMfs threshold;
};

struct HouseholdEmploymentRules {
  double cashWageThreshold = 0;
  double futaQuarterlyThreshold = 0;
  double futaRate = 0;
  double futaStateCreditRate = 0;
  double futaWageBase = 0;
};

struct MileageRates {
  double business = 0;
  double medical = 0;
  double charity = 0;
};

struct QbiLimit {
  double threshold = 0;
  double phaseInRange = 0;
};

struct QbiLimitation {
  QbiLimit single;
  QbiLimit mfj;
  QbiLimit mfs;
  QbiLimit hoh;
  const QbiLimit& forStatus(FilingStatus status) const;
};

struct ChangelogEntry {
  std::string version;
  std::string date;
  std::string description;
};

struct TaxRules {
  std::string schemaVersion;  // "year.major.patch"
  int taxYear = 0;
  std::string effectiveDate;     // ISO date
  std::string lastPolicyUpdate;  // ISO date
  std::vector<std::string> sources;
  std::vector<ChangelogEntry> changelog;
  FederalBrackets federalBrackets;
  StandardDeduction standardDeduction;
  CapitalGains capitalGains;
  Fica fica;
  SelfEmployment selfEmployment;
  ChildTaxCredit childTaxCredit;
  EarnedIncomeCredit earnedIncomeCredit;
  HsaLimits hsa;
  IraLimits ira;
  Retirement401k retirement401k;
  Salt salt;
  Amt amt;
  Niit niit;
  HouseholdEmploymentRules householdEmployment;
  MileageRates mileageRates;
  StudentLoanInterest studentLoanInterest;
  PremiumTaxCredit premiumTaxCredit;
  DependentCareCreditRules dependentCareCredit;
  // Nothing when the year's South Carolina figures are not yet known (the file holds null).
  std::optional<SouthCarolinaRules> southCarolina;
  double qbiDeductionRate = 0;
  QbiLimitation qbiLimitation;
};

inline constexpr int kDefaultTaxYear = 2025;

// Validates a rules document: every key required, unknown keys dropped, `taxYear` an integer,
// the earned-income-credit maps keyed "0".."3", and every bracket `max` of 1e307 or more read
// as +infinity (JSON cannot hold infinity; the files store the sentinel 1e308). Fails with a
// message naming the failing key path, for example "federalBrackets.mfj[2].rate: expected a
// number".
Result<TaxRules> parseTaxRules(const Json& document);

// The record as a rules document. Infinite bracket bounds are written as the sentinel 1e308,
// so the output reads back to the same record.
Json toJson(const TaxRules& rules);

// The rules of a tax year, validated on first use and cached; the pointer stays valid for the
// life of the process and the record must be treated as read-only. A year without a rules file
// fails with "no rules file for tax year {year} (supported: 2024, 2025, 2026)"; a file that
// does not validate fails with the validator's message and nothing is cached. Safe to call
// from several threads.
Result<const TaxRules*> rulesForYear(int year);
// The default year's rules (2025). The default file is validated the first time any rules
// function runs; a default file that does not validate stops the program with the message.
const TaxRules& defaultRules();

// The years that have a rules file, ascending.
std::vector<int> supportedTaxYears();

// The default year's `schemaVersion`.
std::string currentRulesVersion();

// Progressive tax on `amount` through the status's brackets, rounded to cents; 0 for a zero or
// negative amount. Walks bracket widths, so it relies on contiguous brackets starting at 0.
double bracketTax(double amount, FilingStatus status, const TaxRules& rules);
double bracketTax(double amount, FilingStatus status);  // the default year's rules

// The default year's base standard deduction: the mfj, mfs or hoh amount for those spellings,
// the single amount for any other text (including unknown statuses such as "qss"). For
// screens and the assistant; the computation uses the return year's rules.
double standardDeductionFor(std::string_view filingStatus);
double standardDeductionFor(FilingStatus status);

// Compares dotted versions numerically part by part, a missing part counting as 0:
// "2025.0.10" is later than "2025.0.9", "2025.1" equals "2025.1.0". Negative, zero or positive
// like strcmp.
int compareRulesVersions(std::string_view a, std::string_view b);

}  // namespace ombrel
