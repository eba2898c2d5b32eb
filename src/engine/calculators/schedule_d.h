#pragma once
// Schedule D: capital gains and losses, the capital-loss deduction limit and the carryovers
// to next year.

#include <optional>
#include <vector>

#include "core/json.h"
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
};

struct ScheduleDResult {
  ScheduleDOutput output;
  LineItems lineItems;  // "D-1"/"D-8" per sale, "D-7", "D-15", "D-16" [, "D-21", "D-carryover-ST", "D-carryover-LT"]
};

// Pure; uses no year amounts. Each transaction's gain is proceeds less basis, short- or
// long-term by its `isShortTerm`. Last year's carryovers count as losses of their term; a single
// undivided `priorYearCarryover` counts as short-term and is used only when neither split amount
// is given. Carryovers count as losses whatever their sign. A net loss is deductible up to
// 3,000 dollars, short-term losses first; the rest carries forward by term (Capital Loss
// Carryover Worksheet). The married-filing-separately limit of 1,500 is applied by the
// federal computation. Capital gain distributions (Form 1099-DIV box 2a) are long-term gains of
// line 13: they net with the year's losses like any other long-term gain.
ScheduleDResult computeScheduleD(const std::vector<CapitalGainTransaction>& transactions,
                                 std::optional<double> priorYearShortTermCarryover = std::nullopt,
                                 std::optional<double> priorYearLongTermCarryover = std::nullopt,
                                 std::optional<double> priorYearCarryover = std::nullopt, double capitalGainDistributions = 0);

// The output under its record's key names.
Json toJson(const ScheduleDOutput& output);

}  // namespace ombrel
