#pragma once
// Tax on taxable income the way Form 1040 line 16 figures it. Below 100,000 of taxable income
// the IRS Tax Table must be used (Form 1040 instructions, line 16): the income falls in a row
// and the row's tax, in whole dollars, is the bracket tax of the row's midpoint. From 100,000
// the Tax Computation Worksheet gives the exact bracket tax. A return that used the exact
// brackets below 100,000 would differ from the IRS by a few dollars and draw a math-error
// notice.

#include "engine/tax_rules.h"

namespace ombrel {

// The Tax Table rows: [0, 5), [5, 15), [15, 25), then 25-dollar rows up to 3,000 and 50-dollar
// rows up to 100,000. The midpoint of the row that holds `amount`; meaningful for
// 0 <= amount < 100,000.
double taxTableRowMidpoint(double amount);

// Whole-dollar tax of the Tax Table row for `amount` below 100,000; the exact bracket tax
// (cents) from 100,000. 0 for a zero or negative amount.
double taxFromTableOrBrackets(double amount, FilingStatus status, const TaxRules& rules);

// The same rule for any bracket list whose table uses rows of one width from 0 (South
// Carolina's SC1040TT: 50-dollar rows up to 100,000).
double tableTaxWithUniformRows(double amount, const std::vector<TaxBracket>& brackets, double rowWidth);

// Progressive tax through a bracket list, rounded to cents (the walk of `bracketTax`).
double bracketListTax(double amount, const std::vector<TaxBracket>& brackets);

}  // namespace ombrel
