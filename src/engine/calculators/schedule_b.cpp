#include "engine/calculators/schedule_b.h"
#include "engine/describe.h"

namespace ombrel {
namespace {

// Schedule B is required when taxable interest or ordinary dividends exceed this amount
// (Form 1040 instructions, lines 2b and 3b).
constexpr double kFilingThreshold = 1'500;

}  // namespace

ScheduleBResult computeScheduleB(const std::vector<IncomeSource>& interestSources,
                                 const std::vector<IncomeSource>& dividendSources, bool hasForeignAccounts) {
  ScheduleBResult result;
  ScheduleBOutput& out = result.output;
  for (const IncomeSource& source : interestSources) {
    out.totalInterest += source.amount;
    result.lineItems.push_back({"B-1", "Schedule B: interest from " + source.payer, source.amount});
  }
  result.lineItems.push_back({"B-4", "Schedule B: total interest income", out.totalInterest});
  for (const IncomeSource& source : dividendSources) {
    out.totalDividends += source.amount;
    result.lineItems.push_back({"B-5", "Schedule B: dividends from " + source.payer, source.amount});
  }
  result.lineItems.push_back({"B-6", "Schedule B: total ordinary dividends", out.totalDividends});
  out.isRequired = out.totalInterest > kFilingThreshold || out.totalDividends > kFilingThreshold;
  out.requiresFBAR = hasForeignAccounts;
  return result;
}

Json toJson(const ScheduleBOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
