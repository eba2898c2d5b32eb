// The deduction agent: deductions the household may be leaving on the table.

#include <algorithm>
#include <cmath>

#include "agents/agent_support.h"
#include "agents/agents.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"

namespace ombrel {

using namespace agents;

namespace {

// The marginal rate the deduction rules assume for a dollar of deduction.
constexpr double kAssumedRate = 0.22;
// Student loan interest deduction: at most 2,500 a year, gone above these AGIs
// (IRC §221).
constexpr double kStudentLoanCap = 2500;  // IRC §221(b)(1); the phase-out range is the year's
// Medical expenses count above 7.5 % of AGI (IRC §213(a)).
constexpr double kMedicalFloorRate = 0.075;

}  // namespace

std::vector<Finding> runDeductionAgent(const TaxComputationInput& input, const TaxComputationResult& result) {
  // The amounts of the return's own year (the default year's when the year has no rules).
  const auto yearRules = rulesForYear(input.taxYear);
  const TaxRules& rules = yearRules ? **yearRules : defaultRules();
  const double agi = result.agi;
  const double standard = rules.standardDeduction.forStatus(input.filingStatus);
  const double itemized = itemizedEstimate(input, agi);
  const double charity = totalCharity(input);
  std::vector<Finding> out;

  {
    const double gap = std::fabs(itemized - standard);
    if (gap < 2000 && gap > 0 && itemized < standard && itemized > 0) {
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Optimization,
                     .title = "Standard vs itemized deduction close call",
                     .description = "Per IRC §63, your itemized deductions ($" + amount(itemized) + ") are within $" +
                                    amount(gap) + " of the standard deduction ($" + amount(standard) +
                                    "). Consider bunching deductions to itemize next year.",
                     .impact = gap,
                     .estimatedImpact = EstimatedImpact{gap, ImpactKind::TaxSaved},
                     .confidence = 0.85,
                     .code = "STRAT-BUNCH-ITEMIZED",
                     .recommendation = "Consider bunching charitable contributions or "
                                       "prepaying property taxes to itemize "
                                       "in alternate years.",
                     .irsReference = "IRC §63; IRS Pub 529"});
    }
  }

  if (std::fabs(itemized - standard) <= 0.2 * standard && charity > 0 && itemized < standard) {
    // Two years of giving in one: the bunched year carries the other itemized
    // deductions plus enough charity to clear the standard deduction (at least
    // two years' worth).
    const double nonCharity = std::max(0.0, itemized - charity);
    const double needed = std::max(0.0, 2 * standard - 2 * nonCharity);
    const double target = std::max(2 * charity, needed);
    const double bunchedYear = nonCharity + target;
    const double excess = std::max(0.0, bunchedYear - standard);
    const double impact = roundHalfUp(excess * kAssumedRate);
    out.push_back({.agent = kDeductionAgent,
                   .severity = Severity::Suggestion,
                   .category = FindingCategory::Optimization,
                   .title = "Donor-Advised Fund (DAF) two-year bunch opportunity",
                   .description = "Per IRC §170(b), bunching two years of charitable giving into "
                                  "one tax year via a Donor-Advised "
                                  "Fund lets you itemize this year (target ~$" +
                                  rounded(target) +
                                  " of charity, sized to clear the standard deduction) while taking "
                                  "the standard deduction next "
                                  "year and granting from the DAF over time. Your current itemized "
                                  "total ($" +
                                  amount(itemized) + ") is within 20% of the standard deduction ($" + amount(standard) +
                                  "); a DAF bunch sized to clear standard captures the full delta.",
                   .impact = impact,
                   .estimatedImpact = EstimatedImpact{impact, ImpactKind::TaxSaved},
                   .confidence = 0.65,
                   .code = "STRAT-DAF-BUNCH",
                   .recommendation = "Open a Donor-Advised Fund (Fidelity Charitable, Schwab "
                                     "Charitable, Vanguard Charitable). "
                                     "Front-load ~$" +
                                     rounded(target) + " of cash or appreciated stock this year (enough to clear the $" +
                                     amount(standard) +
                                     " standard deduction), take the full itemized deduction this "
                                     "year, then take the standard "
                                     "deduction next year and grant annually from the DAF.",
                   .irsReference = "IRC §170(b); IRS Pub 526",
                   .field = "cashContributions"});
  }

  {
    const double taxes = value(input.propertyTaxes) + value(input.stateTaxesPaid);
    const double cap = saltCap(input.filingStatus);
    if (taxes > cap) {
      const double excess = taxes - cap;
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Warning,
                     .category = FindingCategory::Optimization,
                     .title = "SALT deduction capped",
                     .description = "Your state and local taxes ($" + amount(taxes) + ") exceed the $" + amount(cap) +
                                    " SALT cap. $" + amount(excess) + " in taxes are non-deductible.",
                     .impact = kAssumedRate * excess,
                     .confidence = 0.95,
                     .code = "SALT-CAP-001",
                     .recommendation = "No current workaround for the SALT cap on "
                                       "federal returns. Consider your state's "
                                       "PTET election if self-employed.",
                     .irsReference = "IRS Pub 17",
                     .field = "stateTaxesPaid"});
    }
  }

  {
    const double limit = input.hsaCoverageType == "family" ? rules.hsa.family : rules.hsa.selfOnly;
    const double contributed = value(input.hsaContributions);
    if ((!input.scheduleCBusinesses.empty() || !input.w2s.empty()) && contributed == 0) {
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Optimization,
                     .title = "HSA contribution opportunity",
                     .description = "No HSA contributions were reported. If you have a "
                                    "high-deductible health plan, you may "
                                    "contribute up to $" +
                                    amount(rules.hsa.selfOnly) + " (self-only) or $" + amount(rules.hsa.family) +
                                    " (family) to an HSA for a tax deduction.",
                     .impact = kAssumedRate * limit,
                     .confidence = 0.6,
                     .code = "HSA-CONTRIB-001",
                     .recommendation = "Open an HSA and contribute up to the annual "
                                       "limit if you have a qualifying "
                                       "high-deductible health plan.",
                     .irsReference = "IRS Pub 969"});
    } else if (contributed > 0 && contributed < limit) {
      const double room = limit - contributed;
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Optimization,
                     .title = "HSA contribution below maximum",
                     .description = "You contributed $" + amount(contributed) + " to your HSA but could contribute up to $" +
                                    amount(limit) + ". Increasing by $" + amount(room) + " would reduce taxable income.",
                     .impact = kAssumedRate * room,
                     .confidence = 0.8,
                     .code = "HSA-CONTRIB-002",
                     .recommendation = "Contribute an additional $" + amount(room) + " to your HSA before the tax deadline.",
                     .irsReference = "IRS Pub 969",
                     .field = "hsaContributions"});
    }
    // Form 8889 line 1 needs the coverage; the return does not guess it.
    const bool hasHsa = contributed > 0 || value(input.hsaEmployerContributions) > 0 || value(input.hsaDistributions) > 0;
    if (hasHsa && !input.hsaCoverageType) {
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Warning,
                     .category = FindingCategory::Compliance,
                     .title = "Was your HSA coverage self-only or family?",
                     .description = "Your return has HSA contributions or distributions, but not whether your "
                                    "high-deductible health plan covered only you or your family. The limit is $" +
                                    amount(rules.hsa.selfOnly) + " for self-only and $" + amount(rules.hsa.family) +
                                    " for family coverage; until you answer, the return uses the self-only limit.",
                     .impact = 0,
                     .confidence = 0.9,
                     .code = "HSA-COVERAGE-001",
                     .recommendation = "Record your HSA coverage type (self-only or family) under Adjustments.",
                     .irsReference = "Form 8889 line 1; IRC §223(b)(2)",
                     .field = "hsaCoverageType"});
    }
  }

  {
    const double interest = value(input.studentLoanInterest);
    const StudentLoanInterest& range = rules.studentLoanInterest;
    const double ceiling = range.phaseoutEnd.forStatus(input.filingStatus);
    if (interest > 0 && input.filingStatus != FilingStatus::Mfs && agi < ceiling) {
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Optimization,
                     .title = "Student loan interest deduction available",
                     .description = "You paid $" + amount(interest) +
                                    " in student loan interest. This is deductible as an "
                                    "above-the-line deduction (up to "
                                    "$2,500), subject to phase-out between $" +
                                    amount(range.phaseoutStart.single) + "–$" + amount(range.phaseoutEnd.single) +
                                    " (single/HOH) or $" + amount(range.phaseoutStart.mfj) + "–$" +
                                    amount(range.phaseoutEnd.mfj) + " (MFJ).",
                     .impact = kAssumedRate * std::min(interest, kStudentLoanCap),
                     .confidence = 0.85,
                     .code = "STUDENT-LOAN-001",
                     .recommendation = "Claim the student loan interest deduction on "
                                       "Schedule 1, line 21.",
                     .irsReference = "IRS Pub 970",
                     .field = "studentLoanInterest"});
    }
  }

  if (!input.scheduleCBusinesses.empty()) {
    const auto& businesses = input.scheduleCBusinesses;
    if (std::any_of(businesses.begin(), businesses.end(), [](const auto& b) { return homeOfficeArea(b) == 0; })) {
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Optimization,
                     .title = "Home office deduction may be available",
                     .description = "You have Schedule C business income but no home "
                                    "office square footage was reported. "
                                    "If you use part of your home regularly and "
                                    "exclusively for business, you may be able "
                                    "to deduct home office expenses.",
                     .impact = 500,
                     .confidence = 0.5,
                     .code = "HOME-OFFICE-001",
                     .recommendation = "Review IRS Form 8829 criteria. If you qualify, "
                                       "report the home office area to claim "
                                       "this deduction.",
                     .irsReference = "IRS Pub 587",
                     .field = "scheduleCBusinesses"});
    }
    if (std::any_of(businesses.begin(), businesses.end(), [](const auto& b) { return value(b.vehicleMiles) == 0; })) {
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Optimization,
                     .title = "Business vehicle mileage deduction may be available",
                     .description = "You have Schedule C business income but no vehicle "
                                    "business miles were reported. If "
                                    "you drove for business purposes, you may deduct the "
                                    "standard mileage rate ($" +
                                    fixed(rules.mileageRates.business, 2) + "/mile).",
                     .impact = 300,
                     .confidence = 0.45,
                     .code = "VEHICLE-MILEAGE-001",
                     .recommendation = "Track and report business vehicle miles on "
                                       "Schedule C to claim the standard mileage "
                                       "deduction.",
                     .irsReference = "IRS Pub 463",
                     .field = "scheduleCBusinesses"});
    }
  }

  {
    const double medical = value(input.medicalExpenses);
    const double floor = kMedicalFloorRate * std::max(0.0, agi);
    if (medical > 0 && medical < floor && floor - medical < 2000) {
      out.push_back({.agent = kDeductionAgent,
                     .severity = Severity::Suggestion,
                     .category = FindingCategory::Optimization,
                     .title = "Medical expenses near 7.5% AGI threshold",
                     .description = "Your medical expenses ($" + amount(medical) + ") are $" + whole(floor - medical) +
                                    " below the 7.5% AGI floor ($" + whole(floor) +
                                    "). Additional eligible medical expenses could push "
                                    "you over the threshold.",
                     .impact = kAssumedRate * medical,
                     .confidence = 0.6,
                     .code = "MEDICAL-FLOOR-001",
                     .recommendation = "Review all qualifying medical expenses "
                                       "(premiums, prescriptions, dental). If you can "
                                       "exceed the 7.5% floor, you can deduct the excess "
                                       "on Schedule A.",
                     .irsReference = "IRS Pub 502",
                     .field = "medicalExpenses"});
    }
  }

  return out;
}

}  // namespace ombrel
