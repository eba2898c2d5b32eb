#pragma once
// Earned income for the earned income credit, the additional child tax credit and the
// dependent care credit, per person and for the return.

#include <optional>

namespace ombrel {

struct EarnedIncomePerson {
  double wages = 0;
  double scheduleCNetProfit = 0;
  double scheduleFNetProfit = 0;
  double k1Box14A = 0;             // partnership net earnings from self-employment
  double deductibleHalfSETax = 0;  // the person's own deductible half of self-employment tax
};

struct EarnedIncomeInput {
  EarnedIncomePerson primary;
  std::optional<EarnedIncomePerson> spouse{};
};

struct EarnedIncomeOutput {
  double earnedIncome = 0;         // the return's total, never below zero
  double primaryEarnedIncome = 0;  // per person, may be negative (a business loss)
  double spouseEarnedIncome = 0;
  double primaryNetSEForEarnedIncome = 0;
  double spouseNetSEForEarnedIncome = 0;
};

// Pure; needs no year amounts.
EarnedIncomeOutput computeEarnedIncome(const EarnedIncomeInput& input);

}  // namespace ombrel
