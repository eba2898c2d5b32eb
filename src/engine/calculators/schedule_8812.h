#pragma once
// Schedule 8812: the child tax credit, the credit for other dependents and the refundable
// additional child tax credit.

#include "core/json.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct Schedule8812Input {
  int qualifyingChildren = 0;  // children who qualify for the child tax credit
  int otherDependents = 0;     // dependents who qualify only for the other-dependent credit
  double agi = 0;
  FilingStatus filingStatus = FilingStatus::Single;
  double earnedIncome = 0;
  double taxLiability = 0;  // the tax the nonrefundable credits can reduce
};

struct Schedule8812Output {
  double ctcAmount = 0;    // child tax credit after the phase-out
  double actcAmount = 0;   // refundable additional child tax credit
  double odcAmount = 0;    // credit for other dependents after the phase-out
  double totalCredit = 0;  // the credits the tax absorbs plus the refundable part
};

struct Schedule8812Result {
  Schedule8812Output output;
  LineItems lineItems;  // "8812-1", "8812-5", "8812-6" (when positive), "8812-13", "8812-total"
};

// Pure. The caller subtracts the full child and other-dependent credits from tax (never below
// zero) and adds the additional child tax credit to payments.
Schedule8812Result computeSchedule8812(const Schedule8812Input& input, const TaxRules& rules = defaultRules());

// The lines the schedule prints, "S8812-<line>": Part I from line 1 (AGI) to line 14 (the
// credits the tax absorbs) and, when a refundable credit is possible, Part II-A from line 16a to
// line 27. Lines 4 and 6 are counts of children and other dependents.
LineItems schedule8812PrintedLines(const Schedule8812Input& input, const Schedule8812Output& output,
                                   const TaxRules& rules = defaultRules());

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, Schedule8812Output& r) {
  v.number("ctcAmount", r.ctcAmount);
  v.number("actcAmount", r.actcAmount);
  v.number("odcAmount", r.odcAmount);
  v.number("totalCredit", r.totalCredit);
}

// The record as the result record carries it: `ctcAmount`, `actcAmount`, `odcAmount`, `totalCredit`.
Json toJson(const Schedule8812Output& output);

}  // namespace ombrel
