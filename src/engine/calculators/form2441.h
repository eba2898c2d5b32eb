#pragma once
// Form 2441: the credit for child and dependent care expenses, after employer-provided
// dependent care benefits (Part III).

#include <optional>

#include "engine/tax_rules.h"

namespace ombrel {

struct DependentCareInput {
  FilingStatus filingStatus = FilingStatus::Single;
  // Married filing separately: the taxpayer lived apart from the spouse for the last six months
  // of the year, the qualifying person lived in the home more than half the year and the
  // taxpayer paid more than half its upkeep (Form 2441 box A). Such a taxpayer counts as
  // unmarried; any other separate filer gets no credit.
  bool livedApartFromSpouse = false;
  double qualifyingPersons = 0;
  double totalExpenses = 0;  // qualified expenses incurred, benefits included
  double agi = 0;
  double earnedIncome = 0;                   // line 4: the taxpayer's earned income
  double dependentCareBenefits = 0;          // employer benefits received (W-2 box 10)
  double spouseStudentOrDisabledMonths = 0;  // months the spouse was a full-time student or disabled
  // The spouse's own earned income, before the student or disabled rule: line 5 on a joint
  // return, line 19 of Part III on a separate return. Nothing when the return does not know it.
  std::optional<double> spouseEarnedIncome;
};

// Part III: how much of the benefits is excluded from income and how much is taxed as wages.
struct DependentCareBenefitsOutput {
  double excludedBenefits = 0;  // line 25
  double taxableBenefits = 0;   // line 26, Form 1040 line 1e
};

struct DependentCareOutput {
  double credit = 0;
  double qualifyingExpenses = 0;  // line 6
  double creditRate = 0;          // a fraction: 0.35 down to 0.20 (from 2026, 0.50 down to 0.20)
  DependentCareBenefitsOutput benefits;
  bool refusedMarriedFilingSeparately = false;  // expenses given, but no credit on this separate return
};

// Form 2441 line 8: the applicable percentage for `agi`, whole points as a fraction. The
// thresholds of a return counted as unmarried are the single ones.
double dependentCareCreditRate(double agi, FilingStatus status, const TaxRules& rules);

// Pure. Part III only; an input without benefits gives zeros.
DependentCareBenefitsOutput computeDependentCareBenefits(const DependentCareInput& input, const TaxRules& rules);

// Pure. The dollar limits on expenses (3,000 / 6,000) and the deemed income of a student or
// disabled spouse are statutory (IRC §21(c), (d)); the percentage and the benefit exclusion are
// the year's (rules.dependentCareCredit).
DependentCareOutput computeDependentCareCredit(const DependentCareInput& input, const TaxRules& rules);

}  // namespace ombrel
