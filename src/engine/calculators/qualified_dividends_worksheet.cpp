#include "engine/calculators/qualified_dividends_worksheet.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"
#include "engine/tax_table.h"

namespace ombrel {
namespace {

// Rates on qualified dividends and net capital gain above the 0 % band, IRC §1(h)(1).
constexpr double kFifteenRate = 0.15;
constexpr double kTwentyRate = 0.20;
constexpr double kRateDecimals = 10'000;  // effective rate kept to four decimals

}  // namespace

QualifiedDividendsWorksheetOutput computeQualifiedDividendsWorksheet(const QualifiedDividendsWorksheetInput& input,
                                                                     const TaxRules& rules) {
  const double taxable = std::max(0.0, input.taxableIncome);
  const double preferential =
      std::clamp(std::max(0.0, input.qualifiedDividends) + std::max(0.0, input.longTermCapitalGain), 0.0, taxable);
  const double ordinary = std::max(0.0, taxable - preferential);

  // Preferential income sits on top of ordinary income in the bands of the filing status.
  const CapitalGainBands& bands = rules.capitalGains.forStatus(input.filingStatus);
  const double atZero = std::min(preferential, std::max(0.0, bands.zeroRateTop - ordinary));
  const double roomAtFifteen = std::max(0.0, bands.fifteenRateTop - ordinary - atZero);
  const double atFifteen = std::min(preferential - atZero, roomAtFifteen);
  const double atTwenty = preferential - atZero - atFifteen;

  QualifiedDividendsWorksheetOutput out;
  // Worksheet line 22: the tax on the ordinary part comes from the Tax Table below 100,000.
  out.taxOnOrdinaryIncome = taxFromTableOrBrackets(ordinary, input.filingStatus, rules);
  out.taxOnQualifiedIncome = kFifteenRate * atFifteen + kTwentyRate * atTwenty;
  out.totalTax = cents(out.taxOnOrdinaryIncome + out.taxOnQualifiedIncome);
  out.effectiveRate = taxable > 0 ? std::round(out.totalTax / taxable * kRateDecimals) / kRateDecimals : 0;
  return out;
}

}  // namespace ombrel
