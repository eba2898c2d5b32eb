#pragma once
// Form 8889: health savings account contributions, deduction, distributions and the
// additional taxes on excess contributions and non-qualified distributions.

#include <optional>
#include <string>

#include "core/json.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

// Unknown: the workspace does not say. The deduction then stays within the self-only limit, and
// only what exceeds even the family limit is an excess contribution, until the taxpayer answers.
enum class HsaCoverage { SelfOnly, Family, Unknown };

struct HsaInput {
  HsaCoverage coverageType = HsaCoverage::Family;
  double monthsCovered = 12;  // months with HDHP coverage; clamped to 0..12
  double employerContributions = 0;
  double personalContributions = 0;
  double distributions = 0;
  double qualifiedMedicalExpenses = 0;
  bool age55OrOlder = false;
  bool age65OrOlder = false;
};

struct HsaOutput {
  double contributionLimit = 0;  // whole dollars
  double excessContribution = 0;
  double excessContributionPenalty = 0;  // 6 % excise tax
  double deductibleContribution = 0;
  double taxableDistribution = 0;
  double distributionPenalty = 0;  // 20 % additional tax
};

struct HsaResult {
  HsaOutput output;
  // "8889-3", "8889-9", "8889-13", then "8889-excess" and "8889-excess-penalty" when there is
  // an excess, "8889-16" and "8889-17b" when positive.
  LineItems lineItems;
};

// Coverage type of the input record: "self" is self-only, "family" family, absence unknown.
HsaCoverage hsaCoverageFrom(const std::optional<std::string>& coverageType);

// Pure. The limits come from the rules.
HsaResult computeForm8889(const HsaInput& input, const TaxRules& rules = defaultRules());

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, HsaOutput& r) {
  v.number("deductibleContribution", r.deductibleContribution);
  v.number("excessContribution", r.excessContribution);
}

// The part the result record carries: `deductibleContribution`, `excessContribution`.
Json toJson(const HsaOutput& output);

}  // namespace ombrel
