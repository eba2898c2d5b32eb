#include "engine/calculators/form8582.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"
#include "engine/describe.h"

namespace ombrel {
namespace {

// The special allowance for actively managed rental real estate, IRC §469(i): 25,000 dollars,
// reduced by 50 % of modified AGI above 100,000, so gone at 150,000. Married people filing
// separately get none here (the 12,500 for those who lived apart all year is not modelled).
constexpr double kSpecialAllowance = 25'000;
constexpr double kPhaseOutStart = 100'000;
constexpr double kPhaseOutEnd = 150'000;
constexpr double kPhaseOutRate = 0.5;

double specialAllowance(double modifiedAgi, FilingStatus status) {
  if (status == FilingStatus::Mfs || modifiedAgi >= kPhaseOutEnd) return 0;
  if (modifiedAgi > kPhaseOutStart) return std::max(0.0, kSpecialAllowance - kPhaseOutRate * (modifiedAgi - kPhaseOutStart));
  return kSpecialAllowance;
}

}  // namespace

Form8582Result computeForm8582(const std::vector<PassiveActivity>& activities, double modifiedAgi, FilingStatus filingStatus) {
  Form8582Result result;
  Form8582Output& out = result.output;

  double income = 0;
  double pool = 0;
  double freedByDisposition = 0;
  std::vector<double> pools;
  for (const PassiveActivity& a : activities) {
    const double activityPool = std::abs(a.currentYearLoss) + std::abs(a.priorYearUnallowedLoss);
    pools.push_back(activityPool);
    PassiveActivityResult r{a.name, activityPool, 0, 0, a.currentYearIncome};
    if (a.isDisposed.value_or(false)) {
      // A fully taxable disposition frees the whole loss (IRC §469(g)).
      r.allowedLoss = activityPool;
      freedByDisposition += activityPool;
    } else {
      income += a.currentYearIncome;
      if (activityPool > 0) pool += activityPool;
    }
    out.activityResults.push_back(r);
  }

  const double netLoss = std::max(0.0, pool - income);
  const double allowance = specialAllowance(modifiedAgi, filingStatus);
  const double allowed = std::min(netLoss, allowance);
  const double disallowed = std::max(0.0, netLoss - allowed);

  for (std::size_t i = 0; i < activities.size(); ++i) {
    if (activities[i].isDisposed.value_or(false) || pools[i] <= 0) continue;
    // pool > 0 here: it includes this activity's positive pool.
    out.activityResults[i].allowedLoss = cents(allowed * pools[i] / pool);
    out.activityResults[i].disallowedLoss = cents(disallowed * pools[i] / pool);
  }

  out.netPassiveIncome = income;
  out.totalAllowedLoss = allowed + freedByDisposition;
  out.totalDisallowedLoss = disallowed;
  result.lineItems = {
      {"8582-1a", "Form 8582: total net passive income from rental activities", income},
      {"8582-1b", "Form 8582: total passive loss from all activities", pool},
      {"8582-10", "Form 8582: allowed passive activity loss", out.totalAllowedLoss},
      {"8582-carryforward", "Form 8582: disallowed loss carried forward", disallowed},
  };
  return result;
}

Json toJson(const Form8582Output& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
