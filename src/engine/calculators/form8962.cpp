#include "engine/calculators/form8962.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/money.h"

namespace ombrel {
namespace {

constexpr double kPovertyLinePercentFloor = 100;  // IRC §36B(c)(1)(A)
constexpr double kMonthsInYear = 12;

double repaymentCap(double percentOfPovertyLine, FilingStatus status, const PremiumTaxCredit& ptc) {
  // The single column applies to single filers only; every other status (married or head of
  // household) takes the other, IRC §36B(f)(2)(B).
  for (const RepaymentCap& cap : ptc.repaymentCaps) {
    if (percentOfPovertyLine < cap.belowPercent) return status == FilingStatus::Single ? cap.single : cap.other;
  }
  return std::numeric_limits<double>::infinity();
}

PremiumTaxCreditOutput noCredit(double advance) {
  // Without a credit the whole advance comes back, unlimited.
  PremiumTaxCreditOutput out;
  out.advancePTCReceived = advance;
  out.netPTC = cents(-advance) + 0.0;
  out.isRepayment = advance > 0;
  out.repaymentCap = 0;
  return out;
}

}  // namespace

double povertyLine(double householdSize, const std::string& residentState, const TaxRules& rules) {
  const PovertyGuidelines& tables = rules.premiumTaxCredit.povertyGuidelines;
  const PovertyGuideline& g = residentState == "AK" ? tables.alaska : residentState == "HI" ? tables.hawaii : tables.contiguous;
  const double size = std::max(1.0, std::floor(householdSize));
  return g.firstPerson + (size - 1) * g.eachAdditionalPerson;
}

std::optional<double> applicablePercentage(double percentOfPovertyLine, const TaxRules& rules) {
  const PremiumTaxCredit& ptc = rules.premiumTaxCredit;
  const auto& bands = ptc.applicablePercentage;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const ApplicablePercentageBand& band = bands[i];
    // Each row runs from its start up to, not including, the next row's start; the last row
    // includes its top ("not more than 400 percent").
    const bool last = i + 1 == bands.size();
    if (percentOfPovertyLine < band.toPercent || (last && percentOfPovertyLine <= band.toPercent)) {
      const double width = band.toPercent - band.fromPercent;
      const double share = width > 0 ? std::clamp((percentOfPovertyLine - band.fromPercent) / width, 0.0, 1.0) : 0.0;
      return band.fromRate + share * (band.toRate - band.fromRate);
    }
  }
  if (!ptc.eligibleAboveTable) return std::nullopt;
  return ptc.rateAboveTable;
}

PremiumTaxCreditOutput computePremiumTaxCredit(const PremiumTaxCreditInput& input, const TaxRules& rules) {
  const double advance = std::max(0.0, input.annualAdvancePTC);
  const double months = std::clamp(input.monthsCovered, 0.0, kMonthsInYear);
  if (months <= 0 || input.annualSLCSP <= 0) return noCredit(advance);

  const double percent = input.householdIncome / povertyLine(input.householdSize, input.residentState, rules) * 100;
  // Below the poverty line a household is not an applicable taxpayer, unless the marketplace
  // paid advance credit for its coverage: then it keeps the credit and the repayment limit,
  // IRC §36B(c)(1)(B).
  if (percent < kPovertyLinePercentFloor && advance <= 0) return noCredit(advance);
  // Above the table's top (400 % from 2026) there is no credit and the whole advance is repaid.
  const std::optional<double> rate = applicablePercentage(percent, rules);
  if (!rate) return noCredit(advance);

  PremiumTaxCreditOutput out;
  out.advancePTCReceived = advance;
  out.expectedContribution = cents(std::max(0.0, input.householdIncome) * *rate);
  // Premium and benchmark amounts are totals over the covered months already (Form 1095-A
  // line 33); only the annual expected contribution is prorated to those months.
  const double share = months / kMonthsInYear;
  const double premium = std::max(0.0, input.annualPremium);
  out.annualPTC = cents(std::min(std::max(0.0, input.annualSLCSP - out.expectedContribution * share), premium));

  double net = out.annualPTC - advance;
  out.repaymentCap = repaymentCap(percent, input.filingStatus, rules.premiumTaxCredit);
  if (net < 0) net = std::max(net, -out.repaymentCap);
  out.netPTC = cents(net) + 0.0;
  out.isRepayment = out.netPTC < 0;
  return out;
}

}  // namespace ombrel
