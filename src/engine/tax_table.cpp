#include "engine/tax_table.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"

namespace ombrel {
namespace {

// Below this taxable income the table is mandatory (Form 1040 instructions, line 16; the
// SC1040TT has the same limit).
constexpr double kTableLimit = 100'000;
// The first rows of the federal table are narrower: 0-5, 5-15, 15-25.
constexpr double kFirstRowTop = 5;
constexpr double kSecondRowTop = 15;
constexpr double kThirdRowTop = 25;
// Then 25-dollar rows up to 3,000 and 50-dollar rows up to 100,000.
constexpr double kNarrowRowsTop = 3'000;
constexpr double kNarrowRowWidth = 25;
constexpr double kWideRowWidth = 50;

double rowMidpoint(double amount, double from, double width) {
  const double row = std::floor((amount - from) / width);
  return from + row * width + width / 2;
}

}  // namespace

double bracketListTax(double amount, const std::vector<TaxBracket>& brackets) {
  if (!(amount > 0)) return 0;
  double remaining = amount;
  double tax = 0;
  for (const TaxBracket& bracket : brackets) {
    const double slice = std::min(remaining, bracket.max - bracket.min);
    if (!(slice > 0)) break;
    tax += slice * bracket.rate;
    remaining -= slice;
  }
  return cents(tax);
}

double taxTableRowMidpoint(double amount) {
  if (amount < kFirstRowTop) return kFirstRowTop / 2;
  if (amount < kSecondRowTop) return (kFirstRowTop + kSecondRowTop) / 2;
  if (amount < kThirdRowTop) return (kSecondRowTop + kThirdRowTop) / 2;
  if (amount < kNarrowRowsTop) return rowMidpoint(amount, kThirdRowTop, kNarrowRowWidth);
  return rowMidpoint(amount, kNarrowRowsTop, kWideRowWidth);
}

double taxFromTableOrBrackets(double amount, FilingStatus status, const TaxRules& rules) {
  if (!(amount > 0)) return 0;
  if (amount >= kTableLimit) return bracketTax(amount, status, rules);
  return wholeDollars(bracketTax(taxTableRowMidpoint(amount), status, rules));
}

double tableTaxWithUniformRows(double amount, const std::vector<TaxBracket>& brackets, double rowWidth) {
  if (!(amount > 0)) return 0;
  if (amount >= kTableLimit || !(rowWidth > 0)) return bracketListTax(amount, brackets);
  return wholeDollars(bracketListTax(rowMidpoint(amount, 0, rowWidth), brackets));
}

}  // namespace ombrel
