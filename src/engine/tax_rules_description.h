#pragma once
// The field lists of the rules records (engine/describe.h): one list reads and checks a rules
// document and writes the record back, keys in the files' order. Keys the list does not name
// are dropped when reading.

#include <cmath>
#include <limits>
#include <string>

#include "engine/describe.h"
#include "engine/json_check.h"
#include "engine/tax_rules.h"

namespace ombrel {

// A bracket's upper bound. JSON has no infinity, so the files mark the open top bracket with
// 1e308; anything of 1e307 or more is read as that mark, as a typo of 1e307 must not quietly
// cap the top bracket. An infinite bound is written as 1e308.
struct BracketBoundKind {
  static constexpr double kSentinelFloor = 1e307;
  static constexpr double kSentinel = 1e308;

  static double read(const Json& value, const std::string& path) {
    const double bound = check::number(value, path);
    return bound >= kSentinelFloor ? std::numeric_limits<double>::infinity() : bound;
  }
  static Json write(double bound) { return std::isinf(bound) ? kSentinel : bound; }
  static void validate(double bound, const std::string& path) {
    if (std::isnan(bound)) check::fail(path, "expected a number");
  }
};

// Earned-income-credit amounts by number of qualifying children, keyed "0".."3".
struct ByChildrenShape {
  template <class V>
  void operator()(V& v, ByChildren& r) const {
    v.number("0", r[0]);
    v.number("1", r[1]);
    v.number("2", r[2]);
    v.number("3", r[3]);
  }
};

// The premium tax credit's figures above the table's top, kept flat in the record.
struct AboveTableShape {
  template <class V>
  void operator()(V& v, PremiumTaxCredit& r) const {
    v.boolean("eligible", r.eligibleAboveTable);
    v.number("rate", r.rateAboveTable);
  }
};

template <class V>
void describe(V& v, TaxBracket& r) {
  v.number("min", r.min);
  v.value("max", r.max, BracketBoundKind{});
  v.number("rate", r.rate);
}

template <class V>
void describe(V& v, BySingleMfjMfs& r) {
  v.number("single", r.single);
  v.number("mfj", r.mfj);
  v.number("mfs", r.mfs);
}

template <class V>
void describe(V& v, BySingleMarried& r) {
  v.number("single", r.single);
  v.number("married", r.married);
}

template <class V>
void describe(V& v, BySingleMfj& r) {
  v.number("single", r.single);
  v.number("mfj", r.mfj);
}

template <class V>
void describe(V& v, FederalBrackets& r) {
  v.requiredList("single", r.single);
  v.requiredList("mfj", r.mfj);
  v.requiredList("mfs", r.mfs);
  v.requiredList("hoh", r.hoh);
}

template <class V>
void describe(V& v, StandardDeduction& r) {
  v.number("single", r.single);
  v.number("mfj", r.mfj);
  v.number("mfs", r.mfs);
  v.number("hoh", r.hoh);
  v.record("additionalAge65", r.additionalAge65);
  v.record("additionalBlind", r.additionalBlind);
}

template <class V>
void describe(V& v, CapitalGainBands& r) {
  v.number("zeroRateTop", r.zeroRateTop);
  v.number("fifteenRateTop", r.fifteenRateTop);
}

template <class V>
void describe(V& v, CapitalGains& r) {
  v.record("single", r.single);
  v.record("mfj", r.mfj);
  v.record("mfs", r.mfs);
  v.record("hoh", r.hoh);
}

template <class V>
void describe(V& v, Fica& r) {
  v.number("socialSecurityRate", r.socialSecurityRate);
  v.number("socialSecurityWageBase", r.socialSecurityWageBase);
  v.number("medicareRate", r.medicareRate);
  v.number("additionalMedicareRate", r.additionalMedicareRate);
  v.record("additionalMedicareThreshold", r.additionalMedicareThreshold);
}

template <class V>
void describe(V& v, SelfEmployment& r) {
  v.number("seRate", r.seRate);
  v.number("seDeductionMultiplier", r.seDeductionMultiplier);
  v.number("socialSecurityWageBase", r.socialSecurityWageBase);
}

template <class V>
void describe(V& v, ChildTaxCredit& r) {
  v.number("maxCreditPerChild", r.maxCreditPerChild);
  v.number("refundableMaxPerChild", r.refundableMaxPerChild);
  v.record("phaseoutThreshold", r.phaseoutThreshold);
  v.number("phaseoutRate", r.phaseoutRate);
}

template <class V>
void describe(V& v, EarnedIncomeCreditLimits& r) {
  v.record("single", r.single, ByChildrenShape{});
  v.record("mfj", r.mfj, ByChildrenShape{});
}

template <class V>
void describe(V& v, EarnedIncomeCredit& r) {
  v.record("maxCredit", r.maxCredit, ByChildrenShape{});
  v.record("incomeLimit", r.incomeLimit);
  v.number("investmentIncomeLimit", r.investmentIncomeLimit);
  v.record("phaseoutStart", r.phaseoutStart);
}

template <class V>
void describe(V& v, HsaLimits& r) {
  v.number("selfOnly", r.selfOnly);
  v.number("family", r.family);
  v.number("catchUp55", r.catchUp55);
}

template <class V>
void describe(V& v, IraLimits& r) {
  v.number("maxContribution", r.maxContribution);
  v.number("catchUp50", r.catchUp50);
}

template <class V>
void describe(V& v, Retirement401k& r) {
  v.number("maxElectiveDeferral", r.maxElectiveDeferral);
  v.number("catchUp50", r.catchUp50);
  v.number("catchUp60_63", r.catchUp60_63);
}

template <class V>
void describe(V& v, Salt& r) {
  v.number("cap", r.cap);
  v.number("capMFS", r.capMFS);
  v.record("phaseoutThreshold", r.phaseoutThreshold);
  v.number("phaseoutRate", r.phaseoutRate);
}

template <class V>
void describe(V& v, AmtRates& r) {
  v.number("low", r.low);
  v.number("high", r.high);
  v.number("threshold", r.threshold);
}

template <class V>
void describe(V& v, Amt& r) {
  v.record("exemption", r.exemption);
  v.record("phaseoutThreshold", r.phaseoutThreshold);
  v.number("exemptionPhaseoutRate", r.exemptionPhaseoutRate);
  v.record("rates", r.rates);
}

template <class V>
void describe(V& v, Niit& r) {
  v.number("rate", r.rate);
  v.record("threshold", r.threshold);
}

template <class V>
void describe(V& v, HouseholdEmploymentRules& r) {
  v.number("cashWageThreshold", r.cashWageThreshold);
  v.number("futaQuarterlyThreshold", r.futaQuarterlyThreshold);
  v.number("futaRate", r.futaRate);
  v.number("futaStateCreditRate", r.futaStateCreditRate);
  v.number("futaWageBase", r.futaWageBase);
}

template <class V>
void describe(V& v, MileageRates& r) {
  v.number("business", r.business);
  v.number("medical", r.medical);
  v.number("charity", r.charity);
}

template <class V>
void describe(V& v, StudentLoanInterest& r) {
  v.record("phaseoutStart", r.phaseoutStart);
  v.record("phaseoutEnd", r.phaseoutEnd);
}

template <class V>
void describe(V& v, PovertyGuideline& r) {
  v.number("firstPerson", r.firstPerson);
  v.number("eachAdditionalPerson", r.eachAdditionalPerson);
}

template <class V>
void describe(V& v, PovertyGuidelines& r) {
  v.record("contiguous", r.contiguous);
  v.record("alaska", r.alaska);
  v.record("hawaii", r.hawaii);
}

template <class V>
void describe(V& v, ApplicablePercentageBand& r) {
  v.number("fromPercent", r.fromPercent);
  v.number("toPercent", r.toPercent);
  v.number("fromRate", r.fromRate);
  v.number("toRate", r.toRate);
}

template <class V>
void describe(V& v, RepaymentCap& r) {
  v.number("belowPercent", r.belowPercent);
  v.number("single", r.single);
  v.number("other", r.other);
}

template <class V>
void describe(V& v, PremiumTaxCredit& r) {
  v.record("povertyGuidelines", r.povertyGuidelines);
  v.requiredList("applicablePercentage", r.applicablePercentage);
  v.record("aboveTable", r, AboveTableShape{});
  v.requiredList("repaymentCaps", r.repaymentCaps);
}

template <class V>
void describe(V& v, CarePhaseDown& r) {
  v.record("threshold", r.threshold);
  v.record("step", r.step);
  v.number("floorPercent", r.floorPercent);
}

template <class V>
void describe(V& v, DependentCareCreditRules& r) {
  v.number("maximumPercent", r.maximumPercent);
  v.requiredList("phaseDowns", r.phaseDowns);
  v.record("benefitExclusionLimit", r.benefitExclusionLimit);
}

template <class V>
void describe(V& v, SouthCarolinaRules& r) {
  v.requiredList("brackets", r.brackets);
  v.number("dependentExemption", r.dependentExemption);
}

template <class V>
void describe(V& v, QbiLimit& r) {
  v.number("threshold", r.threshold);
  v.number("phaseInRange", r.phaseInRange);
}

template <class V>
void describe(V& v, QbiLimitation& r) {
  v.record("single", r.single);
  v.record("mfj", r.mfj);
  v.record("mfs", r.mfs);
  v.record("hoh", r.hoh);
}

template <class V>
void describe(V& v, ChangelogEntry& r) {
  v.text("version", r.version);
  v.text("date", r.date);
  v.text("description", r.description);
}

template <class V>
void describe(V& v, TaxRules& r) {
  v.text("schemaVersion", r.schemaVersion);
  v.integer("taxYear", r.taxYear);
  v.text("effectiveDate", r.effectiveDate);
  v.text("lastPolicyUpdate", r.lastPolicyUpdate);
  v.strings("sources", r.sources);
  v.requiredList("changelog", r.changelog);
  v.record("federalBrackets", r.federalBrackets);
  v.record("standardDeduction", r.standardDeduction);
  v.record("capitalGains", r.capitalGains);
  v.record("fica", r.fica);
  v.record("selfEmployment", r.selfEmployment);
  v.record("childTaxCredit", r.childTaxCredit);
  v.record("earnedIncomeCredit", r.earnedIncomeCredit);
  v.record("hsa", r.hsa);
  v.record("ira", r.ira);
  v.record("retirement401k", r.retirement401k);
  v.record("salt", r.salt);
  v.record("amt", r.amt);
  v.record("niit", r.niit);
  v.record("householdEmployment", r.householdEmployment);
  v.record("mileageRates", r.mileageRates);
  v.record("studentLoanInterest", r.studentLoanInterest);
  v.record("premiumTaxCredit", r.premiumTaxCredit);
  v.record("dependentCareCredit", r.dependentCareCredit);
  v.recordOrNull("southCarolina", r.southCarolina);  // null: the year's figures are not yet known
  v.number("qbiDeductionRate", r.qbiDeductionRate);
  v.record("qbiLimitation", r.qbiLimitation);
}

}  // namespace ombrel
