#pragma once
// Form 2441: the credit for child and dependent care expenses, after employer-provided
// dependent care benefits.

namespace ombrel {

struct DependentCareInput {
  double qualifyingPersons = 0;
  double totalExpenses = 0;
  double agi = 0;
  double earnedIncome = 0;                   // for a married couple, the lower of the two spouses' earned incomes
  double dependentCareBenefits = 0;          // employer benefits excluded from income (W-2 box 10)
  double spouseStudentOrDisabledMonths = 0;  // months a spouse was a full-time student or disabled
};

struct DependentCareOutput {
  double credit = 0;
  double qualifyingExpenses = 0;
  double creditRate = 0;  // a fraction, 0.35 down to 0.20
};

// Pure; every amount is statutory (IRC §21), none changes by year.
DependentCareOutput computeDependentCareCredit(const DependentCareInput& input);

}  // namespace ombrel
