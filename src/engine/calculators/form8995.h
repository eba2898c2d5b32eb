#pragma once
// Form 8995: the qualified business income deduction, with the W-2 wage and property (UBIA)
// limitation phased in above the taxable-income threshold, and the loss carryforward.

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/tax_rules.h"

namespace ombrel {

// One trade or business. Its QBI is the gross amount less the deductions attributable to it
// (deductible half of SE tax, self-employed health insurance, retirement contributions).
struct QbiItem {
  std::string name;
  std::string owner = "primary";     // "primary" or "spouse"
  std::string source = "scheduleC";  // "scheduleC", "k1" or "scheduleE"
  double grossQBI = 0;
  double seTaxDeductionShare = 0;
  double sehiDeductionShare = 0;
  double seRetirementShare = 0;
  double w2Wages = 0;
  double ubiaQualifiedProperty = 0;
};

struct QbiBusinessResult {
  QbiItem item;                   // echoed, amounts rounded to cents
  double qbi = 0;                 // gross less the three shares
  double ubia = 0;                // rounded UBIA
  double deductionBeforeCap = 0;  // rate × QBI after netting the year's losses
  double wageUbiaCap = 0;         // greater of 50 % of wages, or 25 % of wages + 2.5 % of UBIA
  double deduction = 0;           // after the phased-in cap
};

struct Form8995Record {
  std::vector<QbiBusinessResult> businesses;
  double line2TotalQBI = 0;
  double line3Carryforward = 0;  // last year's loss, as a negative amount (0 when none)
  double line4TotalQBI = 0;
  double line5QbiComponent = 0;
  double line11TaxableIncomeBeforeQBI = 0;
  double line12NetCapitalGain = 0;
  double line13TaxableIncomeLimitBase = 0;
  double line14TaxableIncomeLimit = 0;
  double line15QbiDeduction = 0;
  double line16CarryforwardToNextYear = 0;  // negative when a loss carries forward
  double carryforwardToNextYear = 0;        // its magnitude
};

// Pure. `qbiLossCarryforward` is last year's qualified business loss, taken as a loss whether
// written as a magnitude or as a negative amount. `netCapitalGainPlusQD` is net capital gain
// plus qualified dividends. The deduction rate and the threshold and phase-in range of the
// filing status come from the rules. A year whose total QBI is zero or a loss deducts nothing
// and carries the loss forward. Rounds to cents.
Form8995Record computeForm8995(const std::vector<QbiItem>& items, std::optional<double> qbiLossCarryforward,
                               double taxableIncomeBeforeQBI, double netCapitalGainPlusQD, FilingStatus filingStatus,
                               const TaxRules& rules = defaultRules());

// The JSON form of the record lists its fields in this order (engine/describe.h). Each
// business carries its item's fields completed with `qbi`, `ubia`, `deductionBeforeCap`,
// `wageUbiaCap` and, unless left out, its capped `deduction`.
template <class V>
void describeQbiBusiness(V& v, QbiBusinessResult& r, bool withDeduction) {
  v.text("name", r.item.name);
  v.text("owner", r.item.owner);
  v.text("source", r.item.source);
  v.number("grossQBI", r.item.grossQBI);
  v.number("seTaxDeductionShare", r.item.seTaxDeductionShare);
  v.number("sehiDeductionShare", r.item.sehiDeductionShare);
  v.number("seRetirementShare", r.item.seRetirementShare);
  v.number("w2Wages", r.item.w2Wages);
  v.number("ubiaQualifiedProperty", r.item.ubiaQualifiedProperty);
  v.number("qbi", r.qbi);
  v.number("ubia", r.ubia);
  v.number("deductionBeforeCap", r.deductionBeforeCap);
  v.number("wageUbiaCap", r.wageUbiaCap);
  if (withDeduction) v.number("deduction", r.deduction);
}

template <class V>
void describeForm8995(V& v, Form8995Record& r, bool withBusinessDeductions) {
  v.list("businesses", r.businesses,
         [withBusinessDeductions](auto& row, QbiBusinessResult& b) { describeQbiBusiness(row, b, withBusinessDeductions); });
  v.number("line2TotalQBI", r.line2TotalQBI);
  v.number("line3Carryforward", r.line3Carryforward);
  v.number("line4TotalQBI", r.line4TotalQBI);
  v.number("line5QbiComponent", r.line5QbiComponent);
  v.number("line11TaxableIncomeBeforeQBI", r.line11TaxableIncomeBeforeQBI);
  v.number("line12NetCapitalGain", r.line12NetCapitalGain);
  v.number("line13TaxableIncomeLimitBase", r.line13TaxableIncomeLimitBase);
  v.number("line14TaxableIncomeLimit", r.line14TaxableIncomeLimit);
  v.number("line15QbiDeduction", r.line15QbiDeduction);
  v.number("line16CarryforwardToNextYear", r.line16CarryforwardToNextYear);
  v.number("carryforwardToNextYear", r.carryforwardToNextYear);
}

template <class V>
void describe(V& v, Form8995Record& r) {
  describeForm8995(v, r, true);
}

Json toJson(const Form8995Record& record);

}  // namespace ombrel
