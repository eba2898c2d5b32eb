// The strategy agent: tax-planning opportunities, valued at the filer's
// marginal rate and graded by size.

#include <algorithm>
#include <cmath>

#include "agents/agent_support.h"
#include "agents/agents.h"
#include "agents/review.h"
#include "core/regex.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"

namespace ombrel {

using namespace agents;

namespace {

// Top of the 0 % long-term capital-gain band for 2025 (Rev. Proc. 2024-40).
double zeroRateCeiling(FilingStatus status) {
  switch (status) {
    case FilingStatus::Mfj:
      return 96700;
    case FilingStatus::Hoh:
      return 64750;
    case FilingStatus::Single:
    case FilingStatus::Mfs:
      return 48350;
  }
  return 48350;
}

// Qualified charitable distributions, 2025 (IRC §408(d)(8), indexed).
constexpr double kQcdLimit = 108000;
// Annual additions to a defined-contribution plan, 2025 (IRC §415(c)); caps a
// SEP-IRA.
constexpr double kAnnualAdditionsCap = 70000;
// Net earnings from self-employment are 92.35 % of profit (IRC §1402(a)(12));
// SE tax is 15.3 % of them, half of it deductible; 14.13 % of profit is the tax
// on those earnings.
constexpr double kNetEarningsFactor = 0.9235;
constexpr double kSeTaxRate = 0.153;
constexpr double kSeTaxOnProfit = 0.1413;
// A SEP-IRA takes 20 % of net earnings less the deductible half of SE tax (IRC
// §408(k)).
constexpr double kSepRate = 0.20;
// Section 121 exclusion (IRC §121(b)).
constexpr double kHomeExclusionMfj = 500000;
constexpr double kHomeExclusionOther = 250000;
// Section 1244 ordinary-loss limit (IRC §1244(b)).
constexpr double kSection1244LimitMfj = 100000;
constexpr double kSection1244LimitOther = 50000;
// Above this taxable income long-term gains are taxed at 20 % rather than 15 %.
constexpr double kTwentyPercentIncome = 500000;
// §904(j) safe harbor for creditable foreign taxes.
constexpr double kForeignTaxSafeHarborMfj = 600;
constexpr double kForeignTaxSafeHarborOther = 300;
// Charitable deduction limits as shares of AGI (IRC §170(b)(1)).
constexpr double kCashGiftLimit = 0.60;
constexpr double kPropertyGiftLimit = 0.30;

const char* statusWord(FilingStatus status) {
  return status == FilingStatus::Mfj ? "MFJ" : "single";
}

// Sales described like a home: "home", "residence" or "principal residence"
// anywhere.
bool looksLikeHomeSale(const std::string& description) {
  static const Regex pattern = Regex::fromLiteral(R"((?s).*(home|residence|principal\s*residence).*)", true);
  return pattern.fullMatch(description);
}

// Sales described like stock of a small or young company. Whole words only, so
// "Lincoln" or "Principal" is not read as "Inc" and "Corporate bond fund" not
// as "Corp".
bool looksLikeSmallBusinessStock(const std::string& description) {
  static const Regex pattern =
      Regex::fromLiteral(R"((?s).*\b(llc|inc\.?|corp\.?|startup|small.?business|founder|early.?stage)\b.*)", true);
  return pattern.fullMatch(description);
}

Finding strategyFinding(Severity severity, double confidence, double impact, ImpactKind kind) {
  return {.agent = kStrategyAgent,
          .severity = severity,
          .category = FindingCategory::Strategy,
          .impact = impact,
          .estimatedImpact = EstimatedImpact{impact, kind},
          .confidence = confidence};
}

// A finding whose severity follows its size.
Finding sizedFinding(double confidence, double impact, ImpactKind kind = ImpactKind::TaxSaved) {
  return strategyFinding(severityForImpact(impact), confidence, impact, kind);
}

}  // namespace

std::vector<Finding> runStrategyAgent(const TaxComputationInput& input, const TaxComputationResult& result) {
  const TaxRules& rules = defaultRules();
  const FilingStatus status = input.filingStatus;
  const bool mfj = status == FilingStatus::Mfj;
  const double agi = result.agi;
  const double taxable = result.taxableIncome;
  const MarginalBracket bracket = marginalBracket(status, taxable);
  const double m = bracket.rate;
  const double gifts = cashGifts(input);
  const double profit = result.scheduleC ? result.scheduleC->totalNetProfit : 0;
  std::vector<Finding> out;

  if (m <= 0.12 && taxable > 0 && bracket.top) {
    const double headroom = *bracket.top - taxable;
    if (headroom > 1000) {
      Finding f = sizedFinding(0.75, roundHalfUp(headroom * (0.22 - m)));
      f.code = "STRAT-ROTH-CONV-001";
      f.title = "Roth conversion opportunity — low tax bracket";
      f.description = "Per IRC §408A(d)(3), you are in the " + whole(m * 100) + "% bracket with $" + amount(headroom) +
                      " of headroom before the next bracket. Convert "
                      "traditional IRA/401(k) funds to Roth at this rate to "
                      "avoid higher future taxes.";
      f.recommendation = "Initiate a Roth conversion of up to $" + amount(headroom) + " before year-end.";
      f.irsReference = "IRC §408A(d)(3); IRS Pub 590-A";
      out.push_back(std::move(f));
    }
  }

  if (result.scheduleD) {
    const double net = result.scheduleD->netCapitalGainOrLoss;
    const double longTerm = result.scheduleD->netLongTerm;
    const double shortTerm = net - longTerm;
    if (net > 1000) {
      const double preferential = taxable > kTwentyPercentIncome ? 0.20 : 0.15;
      Finding f =
          sizedFinding(0.7, roundHalfUp(std::max(0.0, shortTerm) * m * 0.5 + std::max(0.0, longTerm) * preferential * 0.5));
      f.code = "STRAT-TLH-REFINEMENT";
      f.title = "Tax-loss harvesting opportunity (ST/LT-matched)";
      f.description =
          "Per IRC §1211(b), capital losses first offset gains of the same "
          "character (ST→ST, LT→LT) before the "
          "$3,000 ordinary-income cap (MFS: $1,500). Net cap gain is $" +
          amount(net) + " (ST: $" + amount(shortTerm) + ", LT: $" + amount(longTerm) +
          "). Harvest ST losses first (offsets ordinary rates) before LT "
          "losses (offsets preferential rates).";
      f.recommendation =
          "Sort positions by holding period and unrealized "
          "loss; sell ST losers first to offset ST gains, then "
          "LT losers to offset LT gains. Excess loss reduces "
          "ordinary income up to $3,000/yr; the remainder "
          "carries forward indefinitely (IRC §1212(b)).";
      f.irsReference = "IRC §1211(b), §1212(b); IRS Pub 550";
      out.push_back(std::move(f));
    }
    if (net < 0 || (longTerm < 0 && std::fabs(longTerm) > 1000)) {
      Finding f = strategyFinding(Severity::Info, 0.6, 0, ImpactKind::Other);
      f.code = "STRAT-WASH-SALE-REMINDER";
      f.title = "Wash-sale rule reminder";
      f.description =
          "Per IRC §1091, a loss is disallowed if you buy the same "
          "or substantially identical security within 30 "
          "days before or after the sale. The disallowed loss "
          "adjusts the basis of the replacement shares.";
      f.recommendation =
          "Avoid repurchasing the same security (or a substantially identical "
          "one) within the 60-day window "
          "around any harvested loss.";
      f.irsReference = "IRC §1091; IRS Pub 550";
      out.push_back(std::move(f));
    }
  }

  {
    const double ceiling = zeroRateCeiling(status);
    const double room = ceiling - taxable;
    if (taxable >= 0 && room > 1000) {
      Finding f = sizedFinding(0.75, roundHalfUp(0.15 * room));
      f.code = "STRAT-LTCG-0-PCT";
      f.title = "0% LTCG bracket harvesting opportunity";
      f.description = "Per IRC §1(h)(1)(B)(i), the 2025 0% LTCG bracket caps at $" + amount(ceiling) + " for " +
                      statusUpper(status) + ". Your taxable income is $" + amount(taxable) + ", leaving $" + amount(room) +
                      " of LTCG that could be realized at 0% federal rate (state may "
                      "differ). This permanently steps up "
                      "basis without federal tax cost. Note: harvested gains spill into "
                      "the 15% bracket once the 0% "
                      "threshold is exceeded — only the portion at or below the threshold "
                      "is tax-free, so limit harvesting "
                      "to $" +
                      amount(room) + " of gain.";
      f.recommendation = "Sell appreciated long-term holdings up to $" + amount(room) +
                         " of gain (NOT more) before year-end and immediately "
                         "repurchase if you want to maintain the "
                         "position (no wash-sale rule applies to gains). "
                         "Realizing more than the headroom amount pushes the "
                         "excess into the 15% bracket.";
      f.irsReference = "IRC §1(h)(1)(B); Rev. Proc. 2024-40";
      out.push_back(std::move(f));
    }
  }

  {
    bool anyHomeSale = false;
    double gain = 0;
    for (const auto& sale : input.capitalGainTransactions) {
      if (!looksLikeHomeSale(sale.description)) continue;
      anyHomeSale = true;
      gain += sale.proceeds - sale.costBasis;
    }
    // A home sold at a loss has nothing to exclude (and the loss is not
    // deductible), so only a gain raises the finding.
    if (anyHomeSale && gain > 0) {
      const double cap = mfj ? kHomeExclusionMfj : kHomeExclusionOther;
      const double rate = taxable > kTwentyPercentIncome ? 0.20 : 0.15;
      Finding f = sizedFinding(0.55, roundHalfUp(std::min(gain, cap) * rate));
      f.code = "STRAT-121-EXCLUSION";
      f.title = "Section 121 home sale exclusion may apply";
      f.description =
          "Per IRC §121, gain from sale of a principal residence is excludable "
          "up to $" +
          amount(cap) + " (" + (mfj ? "$500,000 MFJ" : "$250,000 single/HoH") +
          ") if the home was owned AND used as your main home for at least 2 "
          "of the last 5 years. We detected "
          "$" +
          amount(gain) + " in capital-gain transactions matching home-sale patterns.";
      f.recommendation =
          "Verify the 2-of-5-year ownership and use tests; if "
          "met, exclude up to the §121 cap on Form 8949 "
          "with adjustment code \"H\".";
      f.irsReference = "IRC §121; IRS Pub 523";
      out.push_back(std::move(f));
    }
  }

  if (result.form4797 && result.form4797->section1231Gain > 0) {
    const double gain = result.form4797->section1231Gain;
    Finding f = sizedFinding(0.5, roundHalfUp(0.2 * gain), ImpactKind::IncomeDeferred);
    f.code = "STRAT-1031";
    f.title = "Section 1031 like-kind exchange opportunity";
    f.description =
        "Per IRC §1031 (post-TCJA), real-property held for "
        "productive use in a trade or business or for "
        "investment may be exchanged for like-kind real property "
        "to defer all gain. Form 4797 shows $" +
        amount(gain) +
        " of §1231 gain — a future disposition could be structured "
        "as a §1031 exchange to defer "
        "this.";
    f.recommendation =
        "For future real-property dispositions, engage a "
        "Qualified Intermediary BEFORE closing; identify "
        "replacement property within 45 days and close within "
        "180 days. Personal property no longer "
        "qualifies post-TCJA.";
    f.irsReference = "IRC §1031; IRS Pub 544";
    out.push_back(std::move(f));
  }

  if (result.scheduleD && result.scheduleD->netLongTerm < -3000 && m >= 0.22 &&
      std::any_of(input.capitalGainTransactions.begin(), input.capitalGainTransactions.end(), [](const auto& sale) {
        return sale.proceeds < sale.costBasis && looksLikeSmallBusinessStock(sale.description);
      })) {
    const double loss = std::fabs(result.scheduleD->netLongTerm);
    const double limit = mfj ? kSection1244LimitMfj : kSection1244LimitOther;
    Finding f = sizedFinding(0.45, roundHalfUp(std::max(0.0, std::min(loss, limit) * std::max(0.0, m - 0.15))));
    f.code = "STRAT-1244";
    f.title = "Section 1244 ordinary-loss treatment may apply";
    f.description =
        "Per IRC §1244, losses on qualifying small-business "
        "corporation stock can be treated as ORDINARY "
        "(deductible against any income) up to $" +
        amount(limit) + " (" + statusWord(status) +
        "), instead of being limited by the $3,000 capital-loss "
        "cap. Detected long-term loss of $" +
        amount(loss) + " on what may be small-business stock.";
    f.recommendation =
        "Verify the issuer was a domestic C-corp with ≤ $1M paid-in capital at "
        "issuance (§1244(c)(3)) and you "
        "were the original purchaser. If yes, report on Form 4797 Part II.";
    f.irsReference = "IRC §1244; IRS Pub 550";
    out.push_back(std::move(f));
  }

  if (value(input.priorYearNonrecapturedSection1231Losses) > 0) {
    Finding f = strategyFinding(Severity::Info, 0.6, 0, ImpactKind::Other);
    f.code = "STRAT-NOL-USE";
    f.title = "Net Operating Loss / prior-year losses available";
    f.description =
        "Per IRC §172, NOLs from tax years after 2017 carry "
        "forward indefinitely (no carryback) and offset up to "
        "80% of taxable income. Form 4797 lookback shows $" +
        amount(*input.priorYearNonrecapturedSection1231Losses) + " of prior non-recaptured §1231 losses.";
    f.recommendation =
        "Track the carryover schedule and apply against future "
        "taxable income on Schedule 1 line 8a (NOL "
        "deduction).";
    f.irsReference = "IRC §172; IRS Pub 536";
    out.push_back(std::move(f));
  }

  if (value(result.amt) == 0 && !input.depreciableAssets.empty()) {
    Finding f = strategyFinding(Severity::Info, 0.4, 0, ImpactKind::Other);
    f.code = "STRAT-AMT-CREDIT";
    f.title = "Check prior-year AMT credit (Form 8801)";
    f.description =
        "Per IRC §53, if you paid Alternative Minimum Tax in a prior year on "
        "timing items (deferral preferences "
        "like depreciation, ISO exercises), you may have an AMT credit "
        "carryforward. The credit is recoverable "
        "on Form 8801 in years when regular tax exceeds tentative minimum tax.";
    f.recommendation =
        "Review prior 3-5 years of returns for AMT (Form 6251 "
        "line 11 > 0). If found, file Form 8801 to "
        "claim/track the credit carryforward.";
    f.irsReference = "IRC §53; Form 8801 instructions";
    out.push_back(std::move(f));
  }

  {
    const double dividends = totalOrdinaryDividends(input);
    const double safeHarbor = mfj ? kForeignTaxSafeHarborMfj : kForeignTaxSafeHarborOther;
    // A typical international allocation pays about 7 % foreign tax on half the
    // dividends.
    if (dividends > 20000 && 0.035 * dividends > safeHarbor) {
      Finding f = strategyFinding(Severity::Info, 0.4, 0, ImpactKind::Other);
      f.code = "STRAT-FTC-CARRYOVER";
      f.title = "Foreign tax credit carryover reminder";
      f.description =
          "Per IRC §904(c), unused Foreign Tax Credit (FTC) "
          "carries back 1 year and forward 10 years. Your "
          "dividend income ($" +
          amount(dividends) +
          ") is large enough that 1099-DIV box 7 (Foreign tax "
          "paid) may exceed the §904(j) election safe harbor "
          "($" +
          amount(safeHarbor) + " " + statusWord(status) +
          "). If foreign tax paid actually exceeds the "
          "current-year FTC limit, the excess carries to other "
          "years.";
      f.recommendation = "Check 1099-DIV box 7 across all brokers. If total foreign tax ≤ $" + amount(safeHarbor) +
                         ", claim it directly on Schedule 3 line 1 under the §904(j) election "
                         "— no Form 1116, no carryover. "
                         "Above that, file Form 1116 to compute the limit and any carryover.";
      f.irsReference = "IRC §904(c), §904(j); Form 1116 instructions";
      out.push_back(std::move(f));
    }
  }

  {
    // Limits are shares of AGI; with no positive AGI every gift is beyond them.
    const double base = std::max(0.0, agi);
    const double property = value(input.noncashContributions);
    if (gifts > kCashGiftLimit * base || property > kPropertyGiftLimit * base) {
      const double excess = std::max(0.0, gifts - kCashGiftLimit * base) + std::max(0.0, property - kPropertyGiftLimit * base);
      Finding f = sizedFinding(0.85, roundHalfUp(excess * m));
      f.code = "STRAT-CHARITY-CARRYOVER";
      f.title = "Charitable contribution carryover available";
      f.description =
          "Per IRC §170(b)(1) and §170(d), cash gifts to public charities are "
          "limited to 60% of AGI; appreciated "
          "property to 30%. Your contributions exceed these limits by ~$" +
          amount(excess) + ". The excess carries forward 5 years.";
      f.recommendation =
          "Track the carryover; deduct in subsequent years until exhausted or "
          "5 years expire. Keep "
          "contemporaneous written acknowledgement for any single gift > $250.";
      f.irsReference = "IRC §170(b)(1), §170(d); IRS Pub 526";
      out.push_back(std::move(f));
    }
  }

  {
    const bool ofAge = reachesSeventyAndAHalf(input.primary.dateOfBirth, input.taxYear) ||
                       (input.spouse && reachesSeventyAndAHalf(input.spouse->dateOfBirth, input.taxYear));
    if (ofAge && !input.form1099RDistributions.empty() && gifts > 0) {
      Finding f = sizedFinding(0.7, roundHalfUp(std::min(kQcdLimit, gifts) * m));
      f.code = "STRAT-QCD";
      f.title = "Qualified Charitable Distribution (QCD) opportunity";
      f.description = "Per IRC §408(d)(8), at age 70½+ you can direct up to $" + amount(kQcdLimit) +
                      " (2025) of IRA distributions directly to a qualified "
                      "public charity. The QCD is excluded from AGI "
                      "(better than a deduction — also reduces IRMAA, "
                      "SS-taxability, NIIT thresholds). You reported $" +
                      amount(gifts) +
                      " in cash contributions; routing them through a QCD may "
                      "eliminate AGI inclusion. Note: a QCD is only "
                      "valid for distributions made on or AFTER the date you "
                      "actually attain age 70½ — earlier IRA "
                      "withdrawals do not qualify.";
      f.recommendation =
          "On or after the date you turn 70½, have your IRA "
          "custodian send the contribution check DIRECTLY to "
          "the charity (not to you). Report on Form 1040 line "
          "4a/4b with \"QCD\" notation. Counts toward RMD "
          "if applicable.";
      f.irsReference = "IRC §408(d)(8); IRS Pub 590-B";
      out.push_back(std::move(f));
    }
  }

  {
    const double qbi = value(result.qbi);
    const std::size_t entities = input.scheduleCBusinesses.size() + (value(input.passThroughIncome) > 0 ? 1 : 0);
    if (entities > 1 && qbi > 0) {
      Finding f = strategyFinding(Severity::Suggestion, 0.55, roundHalfUp(0.1 * qbi), ImpactKind::TaxSaved);
      f.code = "STRAT-QBI-AGGREGATION";
      f.title = "Section 199A aggregation election may boost QBI";
      f.description =
          "Per Reg §1.199A-4 (under IRC §199A(f)), filers with "
          "multiple trades or businesses can elect to "
          "AGGREGATE them for the QBI deduction's W-2/UBIA limit "
          "calculation, often increasing the deduction. "
          "You have " +
          std::to_string(entities) +
          " QBI-eligible entities and Form 8995/A reports a "
          "current QBI deduction of $" +
          amount(qbi) + ".";
      f.recommendation =
          "Compute QBI per-business AND aggregated (Form 8995-A "
          "Schedule B). If aggregation yields a higher "
          "deduction, attach the election statement and use it "
          "consistently in future years.";
      f.irsReference = "IRC §199A(f); Treas. Reg. §1.199A-4";
      out.push_back(std::move(f));
    }
  }

  if (profit > 5000 && value(input.estimatedTaxPaid) == 0) {
    const double seTax = kSeTaxOnProfit * profit;
    const double incomeTax = profit * m;
    Finding f = strategyFinding(Severity::Warning, 0.85, roundHalfUp(0.05 * (seTax + incomeTax)), ImpactKind::TaxSaved);
    f.code = "STRAT-EST-TAX-001";
    f.title = "Quarterly estimated tax payments recommended";
    f.description = "Per IRC §6654, with $" + amount(profit) +
                    " of self-employment income and no estimated tax paid, you "
                    "may owe an underpayment penalty. SE tax "
                    "(~$" +
                    rounded(seTax) + ") plus income tax (~$" + rounded(incomeTax) + ") should be paid quarterly.";
    f.recommendation =
        "Use Form 1040-ES to calculate and pay quarterly "
        "estimated taxes by the due dates (Apr 15, Jun 15, Sep "
        "15, Jan 15).";
    f.irsReference = "IRC §6654; IRS Pub 505";
    out.push_back(std::move(f));
  }

  if (profit > 10000) {
    const double earnings = kNetEarningsFactor * profit;
    const double halfSeTax = earnings * kSeTaxRate / 2;
    const double contribution = std::min((earnings - halfSeTax) * kSepRate, kAnnualAdditionsCap);
    Finding f = sizedFinding(0.85, roundHalfUp(contribution * m));
    f.code = "STRAT-SEP-IRA-001";
    f.title = "SEP-IRA contribution opportunity";
    f.description = "Per IRC §408(k), with $" + amount(profit) + " in self-employment income, you can contribute up to $" +
                    rounded(contribution) +
                    " to a SEP-IRA (effectively 20% of net SE earnings; 2025 "
                    "cap $70,000), reducing taxable income.";
    f.recommendation =
        "Open a SEP-IRA or Solo 401(k) and contribute before "
        "the tax filing deadline (including extensions for "
        "the employer share).";
    f.irsReference = "IRC §408(k); IRS Pub 560";
    out.push_back(std::move(f));
  } else if (profit == 0 && agi < 150000) {
    const double iraMax = rules.ira.maxContribution;
    Finding f = sizedFinding(0.7, roundHalfUp(iraMax * m));
    f.code = "STRAT-IRA-001";
    f.title = "Traditional or Roth IRA contribution";
    f.description = "Per IRC §219, you may contribute up to $" + amount(iraMax) +
                    " to a Traditional or Roth IRA for 2025. A deductible "
                    "Traditional IRA contribution reduces AGI; a Roth "
                    "contribution grows tax-free.";
    f.recommendation = "Contribute up to $" + amount(iraMax) + " before the tax filing deadline (no extension).";
    f.irsReference = "IRC §219; IRS Pub 590-A";
    out.push_back(std::move(f));
  }

  return out;
}

}  // namespace ombrel
