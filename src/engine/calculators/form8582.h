#pragma once
// Form 8582: the passive activity loss limit, with the special allowance for rental real
// estate in which the taxpayer actively participates.

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct PassiveActivity {
  std::string name;
  double currentYearIncome = 0;
  double currentYearLoss = 0;         // a magnitude
  double priorYearUnallowedLoss = 0;  // a magnitude
  std::optional<bool> isDisposed;     // a full disposition frees all of the activity's losses
  bool isRentalRealEstate = true;     // carried; every activity is treated as rental real estate
  bool activelyParticipates = true;   // carried; every activity is treated as actively managed
};

struct PassiveActivityResult {
  std::string name;
  double totalLossPool = 0;  // current loss + prior unallowed loss
  double allowedLoss = 0;
  double disallowedLoss = 0;  // carried to next year
  double netIncome = 0;       // the activity's current-year income
};

struct Form8582Output {
  std::vector<PassiveActivityResult> activityResults;
  double netPassiveIncome = 0;  // income of the activities still held (line 1a)
  double totalAllowedLoss = 0;  // loss allowed beyond passive income, plus losses freed by disposition
  double totalDisallowedLoss = 0;
};

struct Form8582Result {
  Form8582Output output;
  LineItems lineItems;  // "8582-1a", "8582-1b", "8582-10", "8582-carryforward"
};

// Pure; uses no year amounts. Passive losses offset passive income; of the net loss, up to
// 25,000 dollars is allowed against other income, reduced by half of modified AGI above
// 100,000 (nothing from 150,000) and nothing when married filing separately. The allowed and
// disallowed parts are shared among the loss activities by their loss pools (rounded to
// cents). Losses are taken as magnitudes whatever their sign.
Form8582Result computeForm8582(const std::vector<PassiveActivity>& activities, double modifiedAgi, FilingStatus filingStatus);

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, PassiveActivityResult& r) {
  v.text("name", r.name);
  v.number("totalLossPool", r.totalLossPool);
  v.number("allowedLoss", r.allowedLoss);
  v.number("disallowedLoss", r.disallowedLoss);
  v.number("netIncome", r.netIncome);
}

template <class V>
void describe(V& v, Form8582Output& r) {
  v.list("activityResults", r.activityResults);
  v.number("netPassiveIncome", r.netPassiveIncome);
  v.number("totalAllowedLoss", r.totalAllowedLoss);
  v.number("totalDisallowedLoss", r.totalDisallowedLoss);
}

// The output under its record's key names.
Json toJson(const Form8582Output& output);

}  // namespace ombrel
