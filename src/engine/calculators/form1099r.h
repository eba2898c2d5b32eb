#pragma once
// Form 1099-R distributions: taxable amounts by distribution code and the additional tax on
// early distributions.

#include <vector>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct RetirementDistributionsOutput {
  double totalGross = 0;
  double totalTaxable = 0;
  double totalNontaxable = 0;
  double earlyWithdrawalPenalty = 0;
  double earlyDistributions = 0;  // the taxable amounts the penalty is charged on (Form 5329 line 1)
  double totalWithholding = 0;
  // Form 1040 line 4 (IRA, SEP and SIMPLE IRA distributions) and line 5 (pensions and
  // annuities): gross and taxable amounts.
  double iraGross = 0;
  double iraTaxable = 0;
  double pensionGross = 0;
  double pensionTaxable = 0;
};

struct RetirementDistributionsResult {
  RetirementDistributionsOutput output;
  // "1099R-dist" per distribution; "1099R-penalty" and Form 5329's "5329-1", "5329-3" and
  // "5329-4" when there is a penalty; "1099R-total-taxable".
  LineItems lineItems;
};

// Pure; the codes and rates are statutory. Box 7 may hold two codes ("7D", "1B", "4G"): each
// character counts, so a rollover code anywhere makes the distribution non-taxable.
RetirementDistributionsResult computeForm1099R(const std::vector<Distribution1099R>& distributions);

// The part the result record carries: `totalTaxable`, `earlyWithdrawalPenalty`, `totalWithholding`.
Json toJson(const RetirementDistributionsOutput& output);

}  // namespace ombrel
