// The retirement-strategy agent: retirement-account room the household is not
// using, valued at the marginal rate and graded by size.

#include <algorithm>

#include "agents/agent_support.h"
#include "agents/agents.h"
#include "agents/review.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"

namespace ombrel {

using namespace agents;

namespace {

// Modified AGI above which no direct Roth IRA contribution is allowed, 2025
// (IRC §408A(c)(3)).
double rothPhaseOutCeiling(FilingStatus status) {
  switch (status) {
    case FilingStatus::Mfj:
      return 246000;
    case FilingStatus::Mfs:
      return 10000;
    case FilingStatus::Single:
    case FilingStatus::Hoh:
      return 165000;
  }
  return 165000;
}

// 2025 annual additions cap (IRC §415(c)); the elective-deferral limits come from the
// return year's rules.
constexpr double kAnnualAdditionsCap = 70000;
// The employer match assumed when sizing after-tax 401(k) room.
constexpr double kAssumedEmployerMatch = 0.04;
// Net earnings from self-employment are 92.35 % of profit; half the 15.3 % SE
// tax is deducted before the 20 % employer contribution (IRC §401(c)(2)).
constexpr double kNetEarningsFactor = 0.9235;
constexpr double kSeTaxRate = 0.153;
constexpr double kEmployerRate = 0.20;

Finding retirementFinding(double confidence, double impact) {
  return {.agent = kRetirementStrategyAgent,
          .severity = severityForImpact(impact),
          .category = FindingCategory::Strategy,
          .impact = impact,
          .estimatedImpact = EstimatedImpact{impact, ImpactKind::TaxSaved},
          .confidence = confidence};
}

}  // namespace

std::vector<Finding> runRetirementStrategyAgent(const TaxComputationInput& input, const TaxComputationResult& result) {
  // The limits of the return's own year; a year without rules cannot reach here (the
  // computation would have failed), the default year stands in all the same.
  const auto yearRules = rulesForYear(input.taxYear);
  const TaxRules& rules = yearRules ? **yearRules : defaultRules();
  const std::string year = std::to_string(rules.taxYear);
  const double electiveDeferralLimit = rules.retirement401k.maxElectiveDeferral;
  const double catchUp50Limit = rules.retirement401k.catchUp50;
  const FilingStatus status = input.filingStatus;
  const double agi = result.agi;
  const double m = marginalBracket(status, result.taxableIncome).rate;
  const int age = ageInYear(input.primary.dateOfBirth, input.taxYear).value_or(0);
  const double wages = totalWages(input);
  double positiveProfit = 0;
  for (const auto& business : input.scheduleCBusinesses) positiveProfit += std::max(0.0, business.netProfit);
  const bool hasEarnings = wages + totalNec(input) + positiveProfit > 0;
  std::vector<Finding> out;

  {
    const double ceiling = rothPhaseOutCeiling(status);
    if (agi > ceiling && hasEarnings && value(input.traditionalIRAContribution) == 0) {
      const double iraMax = rules.ira.maxContribution;
      Finding f = retirementFinding(0.5, roundHalfUp(iraMax * m));
      f.code = "STRAT-BACKDOOR-ROTH";
      f.title =
          "Backdoor Roth IRA opportunity — verify $0 pre-tax IRA balance "
          "first (pro-rata rule)";
      f.description = "Per IRC §408A(c)(3)(B), your AGI ($" + amount(agi) + ") exceeds the 2025 Roth IRA phase-out ceiling ($" +
                      amount(ceiling) + ") for " + statusUpper(status) +
                      ", so you cannot contribute directly. A backdoor Roth — "
                      "non-deductible contribution to a traditional "
                      "IRA followed by a Roth conversion — bypasses this. "
                      "**Critical caveat (IRC §408(d)(2)):** the "
                      "pro-rata rule applies if you have ANY pre-tax balance "
                      "at year-end across ALL of your traditional, "
                      "SEP, and SIMPLE IRAs (combined). A pre-existing "
                      "rollover IRA (e.g. from a former 401(k)) will make "
                      "most of the conversion taxable. We do not yet capture "
                      "year-end IRA balances as a first-class input — "
                      "verify your year-end balance is $0 across every "
                      "traditional/SEP/SIMPLE IRA before executing this "
                      "strategy.";
      f.recommendation =
          "BEFORE contributing: confirm the year-end balance "
          "across ALL of your traditional, SEP, and SIMPLE "
          "IRAs is $0 (per the §408(d)(2) pro-rata rule, even "
          "one dollar of pre-tax balance prorates the "
          "conversion). If clean, make a $" +
          amount(iraMax) +
          " non-deductible contribution to a traditional IRA "
          "(file Form 8606), then convert to Roth. If you "
          "have an existing rollover IRA, consider rolling it "
          "INTO an employer 401(k) first to clear the "
          "balance.";
      f.irsReference = "IRC §408A(c)(3)(B), §408(d)(2)";
      out.push_back(std::move(f));
    }
  }

  {
    const bool catchUp = age >= 50;
    const double deferralLimit = electiveDeferralLimit + (catchUp ? catchUp50Limit : 0);
    if (wages > 2 * deferralLimit && agi > 150000) {
      // The catch-up sits outside the §415(c) cap, so the room is the cap less
      // the base deferral and the assumed match.
      const double room = std::max(0.0, kAnnualAdditionsCap - electiveDeferralLimit - roundHalfUp(kAssumedEmployerMatch * wages));
      if (room > 5000) {
        Finding f = retirementFinding(0.55, roundHalfUp(room * m));
        f.code = "STRAT-MEGA-BACKDOOR-ROTH";
        f.title = "Mega Backdoor Roth opportunity (if plan supports it)";
        f.description = "Per IRC §415(c), the 2025 overall annual additions cap is $" + amount(kAnnualAdditionsCap) +
                        " (Treas. Reg. §1.415(c)-1(b)(2)(ii)(B): the §414(v) catch-up sits "
                        "OUTSIDE this cap). After your $" +
                        amount(electiveDeferralLimit) + " pre-tax deferral" +
                        (catchUp ? " (plus the separate $" + amount(catchUp50Limit) + " age-50+ catch-up)" : std::string()) +
                        " and an estimated employer match, you may have ~$" + amount(room) +
                        " of room for after-tax 401(k) contributions, which can be "
                        "in-plan-converted to Roth. Requires plan "
                        "provisions for after-tax contributions + in-plan Roth conversion "
                        "(or in-service rollover).";
        f.recommendation =
            "Ask your 401(k) plan administrator if your plan allows after-tax "
            "(non-Roth) contributions and "
            "either in-plan Roth conversion or in-service rollover. If yes, "
            "contribute up to the §415 headroom "
            "and convert.";
        f.irsReference =
            "IRC §415(c), §414(v); Notice 2014-54; Treas. Reg. "
            "§1.415(c)-1(b)(2)(ii)(B)";
        out.push_back(std::move(f));
      }
    }
  }

  {
    const bool family = input.hsaCoverageType == "family";
    const double limit = family ? rules.hsa.family : rules.hsa.selfOnly;
    const double catchUp = age >= 55 ? rules.hsa.catchUp55 : 0;
    const double contributed = value(input.hsaContributions);
    if (input.hsaCoverageType && contributed > 0 && contributed < limit + catchUp) {
      const double room = limit + catchUp - contributed;
      Finding f = retirementFinding(0.85, roundHalfUp(room * m));
      f.code = "STRAT-HSA-MAX";
      f.title = "HSA contribution below " + year + " maximum";
      f.description = "Per IRC §223(b)(2), the " + year + " HSA limit is $" + amount(limit) + " (" +
                      (family ? "family HDHP" : "self-only HDHP") + ")" +
                      (catchUp > 0 ? " plus $" + amount(catchUp) + " catch-up at age 55+" : std::string()) + ", total $" +
                      amount(limit + catchUp) + ". You contributed $" + amount(contributed) + "; an additional $" + amount(room) +
                      " would reduce taxable income.";
      f.recommendation = "Contribute an additional $" + amount(room) +
                         " to your HSA before the tax filing deadline (no "
                         "extension). HSA acts as a \"stealth IRA\" — "
                         "qualified medical withdrawals are tax-free, and "
                         "after age 65 non-medical withdrawals are taxed as "
                         "ordinary income (no penalty).";
      f.irsReference = "IRC §223(b)(2); IRS Pub 969";
      f.field = "hsaContributions";
      out.push_back(std::move(f));
    }
  }

  if (positiveProfit > 0 && wages == 0) {
    const double earnings = kNetEarningsFactor * positiveProfit;
    const double employerPart = (earnings - earnings * kSeTaxRate / 2) * kEmployerRate;
    const bool catchUp = age >= 50;
    const double employeePart = electiveDeferralLimit + (catchUp ? catchUp50Limit : 0);
    const double total = std::min(kAnnualAdditionsCap, employeePart + employerPart);
    Finding f = retirementFinding(0.75, roundHalfUp(total * m));
    f.code = "STRAT-SOLO-401K";
    f.title = "Solo 401(k) contribution opportunity";
    f.description =
        "Per IRC §401(k) and §401(c)(3), a Solo 401(k) lets you contribute as "
        "employee (up to $" +
        amount(employeePart) + " for " + year +
        (catchUp ? ", includes $" + amount(catchUp50Limit) + " catch-up" : std::string()) +
        ") AND employer (~20% of net SE earnings), with a combined cap of $" + amount(kAnnualAdditionsCap) +
        ". Estimated max contribution: $" + rounded(total) + ".";
    f.recommendation =
        "Open a Solo 401(k) (must be established by Dec 31; "
        "SEP-IRA can be opened later if you miss the "
        "deadline). Contribute up to $" +
        rounded(total) +
        " before the tax filing deadline (including extensions "
        "for the employer share).";
    f.irsReference = "IRC §401(k), §401(c)(3); IRS Pub 560";
    out.push_back(std::move(f));
  }

  return out;
}

}  // namespace ombrel
