#include "engine/calculators/schedule_e.h"
#include "engine/describe.h"

namespace ombrel {

ScheduleEResult computeScheduleE(const std::vector<RentalProperty>& properties) {
  ScheduleEResult result;
  ScheduleEOutput& out = result.output;
  LineItems& lines = result.lineItems;
  for (const RentalProperty& p : properties) {
    const double net = p.rentReceived - p.totalExpenses;
    out.properties.push_back({p.address, p.rentReceived, p.totalExpenses, net});
    out.totalNetIncome += net;
    const std::string prefix = "Schedule E: " + p.address + " — ";
    lines.push_back({"E-3", prefix + "rents received", p.rentReceived});
    if (p.mortgageInterest.value_or(0.0) > 0) lines.push_back({"E-12", prefix + "mortgage interest", *p.mortgageInterest});
    if (p.depreciation.value_or(0.0) > 0) lines.push_back({"E-18", prefix + "depreciation", *p.depreciation});
    lines.push_back({"E-20", prefix + "total expenses", p.totalExpenses});
    lines.push_back({"E-21", prefix + "net income (loss)", net});
  }
  lines.push_back({"E-total", "Schedule E: total net rental income (loss)", out.totalNetIncome});
  return result;
}

Json toJson(const ScheduleEOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
