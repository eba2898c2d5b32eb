#pragma once
// Form 1099-R distributions: taxable amounts by distribution code and the additional tax on
// early distributions.

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

// Form 5329 Part I of one person: each spouse files their own form for the distributions paid
// to them.
struct EarlyDistributionTax {
  std::string owner;              // "primary" or "spouse"
  double earlyDistributions = 0;  // lines 1 and 3
  double additionalTax = 0;       // line 4
};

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
  // One Form 5329 per person who owes the additional tax, the taxpayer first.
  std::vector<EarlyDistributionTax> form5329;
};

struct RetirementDistributionsResult {
  RetirementDistributionsOutput output;
  // "1099R-dist" per distribution; "1099R-penalty" when there is a penalty, followed by Form
  // 5329's "5329-1", "5329-3" and "5329-4" for each person in `form5329`; "1099R-total-taxable".
  LineItems lineItems;
};

// Pure; the codes and rates are statutory. Box 7 may hold two codes ("7D", "1B", "4G"): each
// character counts, so a rollover code anywhere makes the distribution non-taxable.
RetirementDistributionsResult computeForm1099R(const std::vector<Distribution1099R>& distributions);

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, RetirementDistributionsOutput& r) {
  v.number("totalTaxable", r.totalTaxable);
  v.number("earlyWithdrawalPenalty", r.earlyWithdrawalPenalty);
  v.number("totalWithholding", r.totalWithholding);
}

// The part the result record carries: `totalTaxable`, `earlyWithdrawalPenalty`, `totalWithholding`.
Json toJson(const RetirementDistributionsOutput& output);

}  // namespace ombrel
