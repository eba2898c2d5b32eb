#pragma once
// The Qualified Dividends and Capital Gain Tax Worksheet: regular tax when part of taxable
// income is qualified dividends or net long-term capital gain.

#include "engine/tax_rules.h"

namespace ombrel {

struct QualifiedDividendsWorksheetInput {
  double taxableIncome = 0;
  double qualifiedDividends = 0;
  double longTermCapitalGain = 0;
  FilingStatus filingStatus = FilingStatus::Single;
};

struct QualifiedDividendsWorksheetOutput {
  double taxOnOrdinaryIncome = 0;
  double taxOnQualifiedIncome = 0;
  double totalTax = 0;       // rounded to cents
  double effectiveRate = 0;  // total tax / taxable income, four decimals; 0 without taxable income
};

// Pure. The caller takes the smaller of this total and the plain bracket tax.
QualifiedDividendsWorksheetOutput computeQualifiedDividendsWorksheet(const QualifiedDividendsWorksheetInput& input,
                                                                     const TaxRules& rules = defaultRules());

}  // namespace ombrel
