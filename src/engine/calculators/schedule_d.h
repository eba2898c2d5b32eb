#pragma once
// Schedule D: capital gains and losses, the capital-loss deduction limit and the carryovers
// to next year.

#include <optional>
#include <vector>

#include "core/json.h"
#include "engine/calculators/form8949.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"

namespace ombrel {

struct ScheduleDOutput {
  double shortTermGain = 0;
  double shortTermLoss = 0;  // a magnitude, including the short-term carryover in
  double netShortTerm = 0;   // line 7
  double longTermGain = 0;
  double longTermLoss = 0;          // a magnitude, including the long-term carryover in
  double netLongTerm = 0;           // line 15
  double netCapitalGainOrLoss = 0;  // line 16
  double deductibleLoss = 0;        // line 21, a magnitude
  double carryoverToNextYear = 0;
  double stCarryoverToNextYear = 0;
  double ltCarryoverToNextYear = 0;
  // The sales listed on Form 8949, whose totals by box reach lines 1b to 3 and 8b to 10.
  std::vector<Form8949Row> form8949;
};

struct ScheduleDResult {
  ScheduleDOutput output;
  // "D-1"/"D-8" per sale of lines 1a/8a, then per Form 8949 row the identifier of its box's line
  // ("D-1b", "D-2", "D-3", "D-8b", "D-9", "D-10"); "D-7", "D-15", "D-16" [, "D-21",
  // "D-carryover-ST", "D-carryover-LT"].
  LineItems lineItems;
};

// Pure; uses no year amounts. Each transaction's gain is proceeds less basis, short- or
// long-term by its `isShortTerm`; it is reported on line 1a or 8a. Each Form 8949 row counts
// its column (h) in its box's part. Last year's carryovers count as losses of their term; a single
// undivided `priorYearCarryover` counts as short-term and is used only when neither split amount
// is given. Carryovers count as losses whatever their sign. A net loss is deductible up to
// 3,000 dollars, short-term losses first; the rest carries forward by term (Capital Loss
// Carryover Worksheet). The married-filing-separately limit of 1,500 is applied by the
// federal computation. Capital gain distributions (Form 1099-DIV box 2a) are long-term gains of
// line 13: they net with the year's losses like any other long-term gain.
ScheduleDResult computeScheduleD(const std::vector<CapitalGainTransaction>& transactions,
                                 std::optional<double> priorYearShortTermCarryover = std::nullopt,
                                 std::optional<double> priorYearLongTermCarryover = std::nullopt,
                                 std::optional<double> priorYearCarryover = std::nullopt, double capitalGainDistributions = 0,
                                 const std::vector<Form8949Row>& form8949 = {});

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, ScheduleDOutput& r) {
  v.number("shortTermGain", r.shortTermGain);
  v.number("shortTermLoss", r.shortTermLoss);
  v.number("netShortTerm", r.netShortTerm);
  v.number("longTermGain", r.longTermGain);
  v.number("longTermLoss", r.longTermLoss);
  v.number("netLongTerm", r.netLongTerm);
  v.number("netCapitalGainOrLoss", r.netCapitalGainOrLoss);
  v.number("deductibleLoss", r.deductibleLoss);
  v.number("carryoverToNextYear", r.carryoverToNextYear);
  v.number("stCarryoverToNextYear", r.stCarryoverToNextYear);
  v.number("ltCarryoverToNextYear", r.ltCarryoverToNextYear);
}

// The output under its record's key names.
Json toJson(const ScheduleDOutput& output);

}  // namespace ombrel
