#include "engine/calculators/form8962.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/money.h"

namespace ombrel {
namespace {

// Poverty lines for households of 1 to 8 persons and the step for each further person.
constexpr std::array<double, 8> kPovertyLine = {15'650, 21'150, 26'650, 32'150, 37'650, 43'150, 48'650, 54'150};
constexpr double kPovertyLinePerExtraPerson = 5'500;

// Applicable-percentage bands: at the upper bound (percent of the poverty line) of each band the
// percentage reaches its end value, rising linearly from the band's start; IRC §36B(b)(3)(A)(iii).
struct ApplicableBand {
  double fromPercent;
  double toPercent;
  double fromRate;
  double toRate;
};
constexpr std::array<ApplicableBand, 4> kApplicableBands = {{
    {150, 200, 0.00, 0.02},
    {200, 250, 0.02, 0.04},
    {250, 300, 0.04, 0.06},
    {300, 400, 0.06, 0.085},
}};
constexpr double kNoContributionUpToPercent = 150;
constexpr double kTopApplicableRate = 0.085;
constexpr double kPovertyLinePercentFloor = 100;  // IRC §36B(c)(1)(A)

// Limits on repaying excess advance credit, IRC §36B(f)(2)(B): the single column applies to
// single filers only, every other status (married or head of household) takes the other.
struct RepaymentBand {
  double belowPercent;
  double single;
  double other;
};
constexpr std::array<RepaymentBand, 3> kRepaymentCaps = {{
    {200, 350, 700},
    {300, 900, 1'800},
    {400, 1'500, 3'000},
}};

constexpr double kMonthsInYear = 12;

double repaymentCap(double percentOfPovertyLine, FilingStatus status) {
  for (const RepaymentBand& band : kRepaymentCaps) {
    if (percentOfPovertyLine < band.belowPercent) return status == FilingStatus::Single ? band.single : band.other;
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

double povertyLine(double householdSize) {
  const double size = std::max(1.0, std::floor(householdSize));
  if (size <= static_cast<double>(kPovertyLine.size())) return kPovertyLine[static_cast<std::size_t>(size) - 1];
  return kPovertyLine.back() + (size - static_cast<double>(kPovertyLine.size())) * kPovertyLinePerExtraPerson;
}

double applicablePercentage(double percentOfPovertyLine) {
  if (percentOfPovertyLine <= kNoContributionUpToPercent) return 0;
  for (const ApplicableBand& band : kApplicableBands) {
    if (percentOfPovertyLine <= band.toPercent) {
      const double share = (percentOfPovertyLine - band.fromPercent) / (band.toPercent - band.fromPercent);
      return band.fromRate + share * (band.toRate - band.fromRate);
    }
  }
  return kTopApplicableRate;
}

PremiumTaxCreditOutput computePremiumTaxCredit(const PremiumTaxCreditInput& input) {
  const double advance = std::max(0.0, input.annualAdvancePTC);
  const double months = std::clamp(input.monthsCovered, 0.0, kMonthsInYear);
  if (months <= 0 || input.annualSLCSP <= 0) return noCredit(advance);

  const double percent = input.householdIncome / povertyLine(input.householdSize) * 100;
  // Below the poverty line a household is not an applicable taxpayer, unless the marketplace
  // paid advance credit for its coverage: then it keeps the credit and the repayment limit,
  // IRC §36B(c)(1)(B).
  if (percent < kPovertyLinePercentFloor && advance <= 0) return noCredit(advance);

  PremiumTaxCreditOutput out;
  out.advancePTCReceived = advance;
  out.expectedContribution = cents(std::max(0.0, input.householdIncome) * applicablePercentage(percent));
  // Premium and benchmark amounts are totals over the covered months already (Form 1095-A
  // line 33); only the annual expected contribution is prorated to those months.
  const double share = months / kMonthsInYear;
  const double premium = std::max(0.0, input.annualPremium);
  out.annualPTC = cents(std::min(std::max(0.0, input.annualSLCSP - out.expectedContribution * share), premium));

  double net = out.annualPTC - advance;
  out.repaymentCap = repaymentCap(percent, input.filingStatus);
  if (net < 0) net = std::max(net, -out.repaymentCap);
  out.netPTC = cents(net) + 0.0;
  out.isRepayment = out.netPTC < 0;
  return out;
}

}  // namespace ombrel
