#pragma once
// Schedule B: interest and ordinary dividends by payer, and whether the schedule must be filed.

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/line_item.h"

namespace ombrel {

struct IncomeSource {
  std::string payer;
  double amount = 0;
};

struct ScheduleBOutput {
  double totalInterest = 0;   // line 4
  double totalDividends = 0;  // line 6
  bool isRequired = false;    // more than 1,500 of interest or of ordinary dividends
  bool requiresFBAR = false;  // foreign accounts (Part III, FinCEN 114)
};

struct ScheduleBResult {
  ScheduleBOutput output;
  LineItems lineItems;  // "B-1" per payer, "B-4", "B-5" per payer, "B-6"
};

// Pure; uses no year amounts.
ScheduleBResult computeScheduleB(const std::vector<IncomeSource>& interestSources,
                                 const std::vector<IncomeSource>& dividendSources, bool hasForeignAccounts = false);

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, ScheduleBOutput& r) {
  v.number("totalInterest", r.totalInterest);
  v.number("totalDividends", r.totalDividends);
  v.boolean("isRequired", r.isRequired);
  v.boolean("requiresFBAR", r.requiresFBAR);
}

// The output under its record's key names.
Json toJson(const ScheduleBOutput& output);

}  // namespace ombrel
