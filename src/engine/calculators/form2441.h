#pragma once
// Form 2441: the credit for child and dependent care expenses, after employer-provided
// dependent care benefits.

#include <optional>

namespace ombrel {

struct DependentCareInput {
  double qualifyingPersons = 0;
  double totalExpenses = 0;
  double agi = 0;
  double earnedIncome = 0;                   // line 4: the taxpayer's earned income
  double dependentCareBenefits = 0;          // employer benefits excluded from income (W-2 box 10)
  double spouseStudentOrDisabledMonths = 0;  // months the spouse was a full-time student or disabled
  // Line 5 on a joint return: the spouse's own earned income, before the student or disabled
  // rule. Absent for every other filing status, where line 5 repeats line 4.
  std::optional<double> spouseEarnedIncome;
};

struct DependentCareOutput {
  double credit = 0;
  double qualifyingExpenses = 0;
  double creditRate = 0;  // a fraction, 0.35 down to 0.20
};

// Pure; every amount is statutory (IRC §21), none changes by year.
DependentCareOutput computeDependentCareCredit(const DependentCareInput& input);

}  // namespace ombrel
