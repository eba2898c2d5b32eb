#pragma once
// Schedule E part I: income or loss of each rental property.

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"

namespace ombrel {

struct ScheduleEPropertyResult {
  std::string address;
  double rentReceived = 0;
  double totalExpenses = 0;
  double netIncome = 0;  // rents less expenses, before the passive-loss limit
};

struct ScheduleEOutput {
  std::vector<ScheduleEPropertyResult> properties;
  double totalNetIncome = 0;
};

struct ScheduleEResult {
  ScheduleEOutput output;
  LineItems lineItems;  // per property "E-3" [, "E-12"] [, "E-18"], "E-20", "E-21"; then "E-total"
};

// Pure; uses no year amounts. Losses are shown in full here; Form 8582 limits them.
ScheduleEResult computeScheduleE(const std::vector<RentalProperty>& properties);

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, ScheduleEPropertyResult& r) {
  v.text("address", r.address);
  v.number("rentReceived", r.rentReceived);
  v.number("totalExpenses", r.totalExpenses);
  v.number("netIncome", r.netIncome);
}

template <class V>
void describe(V& v, ScheduleEOutput& r) {
  v.list("properties", r.properties);
  v.number("totalNetIncome", r.totalNetIncome);
}

// The output under the key names the result record uses.
Json toJson(const ScheduleEOutput& output);

}  // namespace ombrel
