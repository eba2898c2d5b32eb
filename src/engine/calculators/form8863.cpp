#include "engine/calculators/form8863.h"

#include <algorithm>

#include "core/money.h"

namespace ombrel {
namespace {

constexpr double kAocExpenseCap = 4'000;        // IRC §25A(b)(1)
constexpr double kAocFullRateExpenses = 2'000;  // first 2,000 at 100 %, IRC §25A(b)(1)(A)
constexpr double kAocUpperRate = 0.25;          // next 2,000 at 25 %, IRC §25A(b)(1)(B)
constexpr double kAocMaxYears = 4;              // IRC §25A(b)(2)(C)
constexpr double kAocRefundableShare = 0.40;    // IRC §25A(i)(5)
constexpr double kLlcRate = 0.20;               // IRC §25A(c)(1)
constexpr double kLlcMaxCredit = 2'000;         // 20 % of 10,000 per return, IRC §25A(c)(1)

// Modified AGI ranges over which both credits phase out, IRC §25A(d) (not indexed since 2021).
constexpr double kPhaseoutStartSingle = 80'000;
constexpr double kPhaseoutEndSingle = 90'000;
constexpr double kPhaseoutStartMfj = 160'000;
constexpr double kPhaseoutEndMfj = 180'000;

double phasedOut(double amount, double magi, FilingStatus status) {
  if (status == FilingStatus::Mfs) return 0;  // IRC §25A(g)(6)
  const bool joint = status == FilingStatus::Mfj;
  const double start = joint ? kPhaseoutStartMfj : kPhaseoutStartSingle;
  const double end = joint ? kPhaseoutEndMfj : kPhaseoutEndSingle;
  if (magi <= start) return amount;
  if (magi >= end) return 0;
  return cents(amount * (end - magi) / (end - start));
}

}  // namespace

EducationCreditOutput computeEducationCredits(const EducationCreditInput& input) {
  double aocBeforePhaseout = 0;
  double llcExpenses = 0;
  for (const EducationStudent& student : input.students) {
    const double expenses = std::max(0.0, student.qualifiedExpenses);
    if (student.isAOCEligible && student.yearsClaimedAOC < kAocMaxYears) {
      const double capped = std::min(expenses, kAocExpenseCap);
      aocBeforePhaseout += std::min(capped, kAocFullRateExpenses) + kAocUpperRate * std::max(0.0, capped - kAocFullRateExpenses);
    } else {
      // A student past the four AOC years (or who chose it) still counts for the LLC.
      llcExpenses += expenses;
    }
  }

  EducationCreditOutput out;
  out.aocCredit = phasedOut(aocBeforePhaseout, input.modifiedAGI, input.filingStatus);
  out.aocRefundable = cents(kAocRefundableShare * out.aocCredit);
  out.aocNonRefundable = cents(out.aocCredit - out.aocRefundable);
  const double llcBeforePhaseout = std::min(kLlcRate * llcExpenses, kLlcMaxCredit);
  out.llcCredit = phasedOut(llcBeforePhaseout, input.modifiedAGI, input.filingStatus);
  out.totalCredit = cents(out.aocCredit + out.llcCredit);
  out.lineItems = {
      {"1", "American Opportunity Credit", out.aocCredit},
      {"8", "Refundable AOC (40%)", out.aocRefundable},
      {"19", "Lifetime Learning Credit", out.llcCredit},
      {"25", "Total education credits", out.totalCredit},
  };
  return out;
}

}  // namespace ombrel
