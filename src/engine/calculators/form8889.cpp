#include "engine/calculators/form8889.h"

#include <algorithm>

#include "core/money.h"
#include "engine/describe.h"

namespace ombrel {
namespace {

constexpr double kExcessContributionTaxRate = 0.06;     // IRC §4973(a)
constexpr double kNonqualifiedDistributionRate = 0.20;  // IRC §223(f)(4)(A), none from 65, §223(f)(4)(C)
constexpr double kMonthsInYear = 12;

}  // namespace

HsaCoverage hsaCoverageFrom(const std::optional<std::string>& coverageType) {
  if (coverageType == "self") return HsaCoverage::SelfOnly;
  if (coverageType == "family") return HsaCoverage::Family;
  return HsaCoverage::Unknown;
}

HsaResult computeForm8889(const HsaInput& input, const TaxRules& rules) {
  HsaResult result;
  HsaOutput& out = result.output;
  LineItems& lines = result.lineItems;

  // The limit is prorated by months of coverage, each part rounded to whole dollars as the
  // Form 8889 line 3 worksheet does.
  const double months = std::clamp(input.monthsCovered, 0.0, kMonthsInYear);
  auto limitFor = [&](double annual) {
    double limit = wholeDollars(annual * months / kMonthsInYear);
    if (input.age55OrOlder) limit += wholeDollars(rules.hsa.catchUp55 * months / kMonthsInYear);
    return limit;
  };
  const bool unknown = input.coverageType == HsaCoverage::Unknown;
  out.contributionLimit = limitFor(input.coverageType == HsaCoverage::Family ? rules.hsa.family : rules.hsa.selfOnly);
  // With the coverage unknown, an excess is only what no coverage would allow.
  const double excessLimit = unknown ? limitFor(rules.hsa.family) : out.contributionLimit;
  lines.push_back({"8889-3",
                   unknown ? "Form 8889: HSA contribution limit (self-only until the coverage type is recorded)"
                           : "Form 8889: HSA contribution limit",
                   out.contributionLimit});

  const double employer = std::max(0.0, input.employerContributions);
  const double personal = std::max(0.0, input.personalContributions);
  lines.push_back({"8889-9", "Form 8889: employer contributions", employer});
  out.deductibleContribution = std::min(personal, std::max(0.0, out.contributionLimit - employer));
  lines.push_back({"8889-13", "Form 8889: deductible HSA contribution", out.deductibleContribution});

  out.excessContribution = std::max(0.0, employer + personal - excessLimit);
  out.excessContributionPenalty = cents(kExcessContributionTaxRate * out.excessContribution);
  if (out.excessContribution > 0) {
    lines.push_back({"8889-excess", "Form 8889: excess HSA contribution (subject to 6% excise tax)", out.excessContribution});
    lines.push_back(
        {"8889-excess-penalty", "Form 8889: 6% excise tax on excess HSA contributions", out.excessContributionPenalty});
  }

  out.taxableDistribution = std::max(0.0, input.distributions - std::max(0.0, input.qualifiedMedicalExpenses));
  if (out.taxableDistribution > 0) {
    lines.push_back({"8889-16", "Form 8889: taxable (non-qualified) distribution", out.taxableDistribution});
  }
  out.distributionPenalty = input.age65OrOlder ? 0 : cents(kNonqualifiedDistributionRate * out.taxableDistribution);
  if (out.distributionPenalty > 0) {
    lines.push_back({"8889-17b", "Form 8889: 20% penalty on non-qualified distributions", out.distributionPenalty});
  }
  return result;
}

Json toJson(const HsaOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
