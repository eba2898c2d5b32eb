#pragma once
// Schedule R: the credit for the elderly or the disabled.

#include "engine/computation_input.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct ElderlyCreditInput {
  FilingStatus filingStatus = FilingStatus::Single;
  ScheduleRInput details;  // who qualifies, nontaxable social security and pensions
  double agi = 0;
};

struct ElderlyCreditOutput {
  bool qualifies = false;
  double initialAmount = 0;          // line 10
  double ssAndPensionReduction = 0;  // line 13
  double agiExcessReduction = 0;     // line 17
  double creditBase = 0;             // line 20
  double credit = 0;                 // line 22
};

struct ElderlyCreditResult {
  ElderlyCreditOutput output;
  LineItems lineItems;  // "R-10", "R-13", "R-17", "R-20", "R-22"; only "R-22" when nobody qualifies
};

// Pure; the amounts are statutory (IRC §22) and do not change by year.
ElderlyCreditResult computeScheduleR(const ElderlyCreditInput& input);

}  // namespace ombrel
