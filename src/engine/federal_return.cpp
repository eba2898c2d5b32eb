#include "engine/federal_return.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/app_log.h"
#include "core/money.h"
#include "engine/calculators/earned_income.h"
#include "engine/calculators/eic.h"
#include "engine/calculators/form1099r.h"
#include "engine/calculators/form2441.h"
#include "engine/calculators/form4562.h"
#include "engine/calculators/form4797.h"
#include "engine/calculators/form5695.h"
#include "engine/calculators/form6251.h"
#include "engine/calculators/form7206.h"
#include "engine/calculators/form8582.h"
#include "engine/calculators/form8863.h"
#include "engine/calculators/form8889.h"
#include "engine/calculators/form8936.h"
#include "engine/calculators/form8949.h"
#include "engine/calculators/form8959.h"
#include "engine/calculators/form8960.h"
#include "engine/calculators/form8962.h"
#include "engine/calculators/form8995.h"
#include "engine/calculators/qualified_dividends_worksheet.h"
#include "engine/calculators/schedule_8812.h"
#include "engine/calculators/schedule_a.h"
#include "engine/calculators/schedule_b.h"
#include "engine/calculators/schedule_c.h"
#include "engine/calculators/schedule_d.h"
#include "engine/calculators/schedule_e.h"
#include "engine/calculators/schedule_h.h"
#include "engine/calculators/schedule_k1.h"
#include "engine/calculators/schedule_r.h"
#include "engine/calculators/schedule_se.h"
#include "engine/coercion.h"
#include "engine/form_graph.h"

namespace ombrel {

namespace {

// Capital losses deductible by a married person filing separately (IRC §1211(b)).
constexpr double kMfsCapitalLossLimit = 1'500;
// Schedule B is required above this much interest or ordinary dividends.
constexpr double kScheduleBThreshold = 1'500;
// A real estate professional materially participates with at least 750 hours (IRC §469(c)(7)).
constexpr double kRealEstateProfessionalHours = 750;
// Taxable social security (IRC §86): base amounts, mfj and every other status.
constexpr double kSocialSecurityBase1Mfj = 32'000;
constexpr double kSocialSecurityBase2Mfj = 44'000;
constexpr double kSocialSecurityBase1 = 25'000;
constexpr double kSocialSecurityBase2 = 34'000;
// Student loan interest deduction (IRC §221): cap and the phase-out ranges applied to total income.
constexpr double kStudentLoanInterestCap = 2'500;
constexpr double kStudentLoanPhaseoutStart = 80'000;
constexpr double kStudentLoanPhaseoutEnd = 95'000;
constexpr double kStudentLoanPhaseoutStartMfj = 165'000;
constexpr double kStudentLoanPhaseoutEndMfj = 195'000;
// Age from which the IRA catch-up contribution applies (IRC §219(b)(5)(B)).
constexpr int kIraCatchUpAge = 50;
// Self-employed health insurance and the premium tax credit depend on each other; the
// iteration stops on a change under a dollar or after this many rounds.
constexpr int kSehiPtcMaxIterations = 20;
constexpr double kSehiPtcTolerance = 1.0;
// Dependent ages: care credit (under 13, IRC §21(b)(1)(A)); EIC qualifying child (under 19, or
// under 24 as a full-time student, IRC §152(c)(3)).
constexpr int kCareChildAgeLimit = 13;
constexpr int kEicChildAgeLimit = 19;
constexpr int kEicStudentAgeLimit = 24;

const char* ownerOf(bool isSpouse) {
  return isSpouse ? "spouse" : "primary";
}

// A number as the log and the line descriptions show it: no trailing zeros ("-150", "12.5").
std::string plainNumber(double value) {
  return jsonAmount(value).dump();
}

// Age on December 31 of the tax year, from the year of an ISO birth date; nothing when the date
// cannot be read.
std::optional<int> ageAtYearEnd(int taxYear, const std::string& dateOfBirth) {
  const auto year = coerce::birthYear(dateOfBirth);
  if (!year) return std::nullopt;
  return taxYear - *year;
}

// The sales that reach Schedule D, with the accrued market discount of the 1099-B rows
// (ordinary interest, line 2b).
struct ScheduleDSales {
  std::vector<CapitalGainTransaction> transactions;
  double accruedMarketDiscount = 0;
};

ScheduleDSales scheduleDSales(const TaxComputationInput& input) {
  ScheduleDSales sales;
  sales.transactions = input.capitalGainTransactions;

  // Form 8949: the code's adjustment (a wash sale, for example) changes the gain, so it is
  // taken off the basis.
  const Form8949Split split = splitForm8949Sales(input.form8949Sales);
  auto add8949 = [&](const std::vector<Form8949Sale>& part, bool isShortTerm) {
    for (const Form8949Sale& sale : part) {
      sales.transactions.push_back({sale.description, sale.dateAcquired, sale.dateSold, sale.proceeds,
                                    sale.costBasis - sale.adjustmentAmount.value_or(0.0), isShortTerm});
    }
  };
  add8949(split.shortTerm, true);
  add8949(split.longTerm, false);

  // 1099-B: a disallowed wash-sale loss raises the gain; accrued market discount is taxed as
  // interest, so it is added to the basis to keep it out of the capital gain.
  for (const Form1099BTransaction& t : input.form1099BTransactions) {
    const double wash = t.washSaleLossDisallowed.value_or(0.0);
    const double discount = t.accruedMarketDiscount.value_or(0.0);
    const double adjusted = t.costBasis - wash + discount;
    sales.accruedMarketDiscount += discount;
    if (adjusted < 0) {
      appLog::warn("engine", "Form 1099-B row \"" + t.description + "\" produced negative adjusted basis " +
                                 plainNumber(adjusted) + " (basis " + plainNumber(t.costBasis) + ", washSaleDisallowed " +
                                 plainNumber(wash) + ", AMD " + plainNumber(discount) + "). Verify inputs.");
    }
    // Ordinary-income sales (term "ordinary") are reported with the short-term ones.
    sales.transactions.push_back({t.description, t.dateAcquired, t.dateSold, t.proceeds, adjusted, t.term != "long"});
  }
  return sales;
}

// Married filing separately deducts at most 1,500 of a net capital loss. The excess carries
// forward: to the long-term side as far as long-term losses remain uncarried, the rest
// short-term. Works on the computation's own copy of the Schedule D result.
void applyMfsCapitalLossLimit(ScheduleDResult& d) {
  ScheduleDOutput& out = d.output;
  if (out.deductibleLoss <= kMfsCapitalLossLimit) return;
  const double excess = out.deductibleLoss - kMfsCapitalLossLimit;
  out.deductibleLoss = kMfsCapitalLossLimit;
  out.carryoverToNextYear += excess;
  const double longRoom = std::max(0.0, std::abs(std::min(0.0, out.netLongTerm)) - out.ltCarryoverToNextYear);
  const double toLong = std::min(excess, longRoom);
  out.ltCarryoverToNextYear += toLong;
  out.stCarryoverToNextYear += excess - toLong;

  // The limited loss and the new carryovers replace the calculator's closing lines.
  std::string deductibleDescription = "Schedule D: deductible capital loss (limited to $3,000)";
  LineItems kept;
  for (LineItem& item : d.lineItems) {
    if (item.line == "D-21") {
      deductibleDescription = item.description;
    } else if (item.line != "D-carryover-ST" && item.line != "D-carryover-LT") {
      kept.push_back(std::move(item));
    }
  }
  kept.push_back({"D-21", deductibleDescription, -out.deductibleLoss});
  if (out.stCarryoverToNextYear > 0) {
    kept.push_back({"D-carryover-ST", "Schedule D: short-term capital loss carryover to next year", out.stCarryoverToNextYear});
  }
  if (out.ltCarryoverToNextYear > 0) {
    kept.push_back({"D-carryover-LT", "Schedule D: long-term capital loss carryover to next year", out.ltCarryoverToNextYear});
  }
  d.lineItems = std::move(kept);
}

void append(LineItems& to, const LineItems& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// The deductible half of self-employment tax of one owner, or nothing when Schedule SE has no
// figures for that person.
std::optional<double> deductibleHalfOf(const std::optional<SelfEmploymentTaxResult>& se, const std::string& owner) {
  if (!se) return std::nullopt;
  for (const SelfEmploymentPersonResult& person : se->output.persons) {
    if (person.owner == owner) return person.deductibleHalf;
  }
  return std::nullopt;
}

}  // namespace

double iraContributionLimit(const TaxRules& rules, int taxYear, const std::string& primaryDateOfBirth) {
  const auto age = ageAtYearEnd(taxYear, primaryDateOfBirth);
  return rules.ira.maxContribution + (age && *age >= kIraCatchUpAge ? rules.ira.catchUp50 : 0.0);
}

TaxComputationResult computeValidatedFederalReturn(const TaxComputationInput& input, const TaxRules& rules) {
  const FilingStatus status = input.filingStatus;
  const bool isMfj = status == FilingStatus::Mfj;
  TaxComputationResult result;
  result.rulesVersion = rules.schemaVersion;
  LineItems& lines = result.lineItems;
  lines.reserve(96);

  // 1. Which schedules the return has.
  double nec = 0;
  for (const Nec1099& n : input.income1099NEC) nec += n.nonemployeeCompensation;
  const bool hasScheduleC = !input.scheduleCBusinesses.empty() || nec > 0;
  const bool hasScheduleE = !input.scheduleEProperties.empty();

  // 2. K-1 summary.
  const K1SummaryResult k1 = computeK1Summary(input.scheduleK1s);
  const bool hasSelfEmployment = hasScheduleC || k1.output.selfEmploymentEarnings != 0;

  // 3. Sales for Schedule D.
  const ScheduleDSales sales = scheduleDSales(input);
  const double amd = sales.accruedMarketDiscount;
  const bool hasScheduleD =
      !input.capitalGainTransactions.empty() || !input.form8949Sales.empty() || !input.form1099BTransactions.empty();
  const bool hasForm8889 = input.hsaContributions.value_or(0.0) > 0 || input.hsaDistributions.value_or(0.0) > 0;

  double primaryWages = 0, spouseWages = 0, primarySsWages = 0, spouseSsWages = 0, w2Withholding = 0;
  bool spouseHasW2 = false;
  for (const W2Entry& w2 : input.w2s) {
    (w2.isSpouse ? spouseWages : primaryWages) += w2.wages;
    (w2.isSpouse ? spouseSsWages : primarySsWages) += w2.ssWages;
    w2Withholding += w2.fedWithholding;
    spouseHasW2 = spouseHasW2 || w2.isSpouse;
  }
  double wagesTotal = 0;
  for (const W2Entry& w2 : input.w2s) wagesTotal += w2.wages;

  // 4. The forms that depend on one another.
  FormGraph graph;
  if (hasScheduleC) {
    graph.registerForm({"ScheduleC", {}, [&](const TaxComputationInput& in, const FormGraph::Results&) {
                          std::vector<ScheduleCBusiness> businesses = in.scheduleCBusinesses;
                          if (nec > 0) {
                            ScheduleCBusiness necBusiness;
                            necBusiness.name = "1099-NEC Income";
                            necBusiness.grossReceipts = nec;
                            necBusiness.totalExpenses = 0;
                            necBusiness.netProfit = nec;
                            businesses.push_back(std::move(necBusiness));
                          }
                          return std::any(computeScheduleC(businesses, rules));
                        }});
  }
  if (hasScheduleE) {
    graph.registerForm({"ScheduleE", {}, [](const TaxComputationInput& in, const FormGraph::Results&) {
                          return std::any(computeScheduleE(in.scheduleEProperties));
                        }});
  }
  if (hasScheduleD) {
    graph.registerForm({"ScheduleD", {}, [&](const TaxComputationInput& in, const FormGraph::Results&) {
                          return std::any(computeScheduleD(sales.transactions, std::nullopt, std::nullopt,
                                                           in.capitalLossCarryover.value_or(0.0)));
                        }});
  }
  if (hasSelfEmployment) {
    std::vector<std::string> dependencies;
    if (hasScheduleC) dependencies.push_back("ScheduleC");
    graph.registerForm(
        {"ScheduleSE", dependencies, [&](const TaxComputationInput&, const FormGraph::Results& deps) {
           double primaryProfit = 0, spouseProfit = 0;
           if (const auto found = deps.find("ScheduleC"); found != deps.end()) {
             for (const auto& b : std::any_cast<const ScheduleCResult&>(found->second).output.businesses) {
               (b.isSpouse ? spouseProfit : primaryProfit) += b.netProfit;
             }
           }
           std::vector<SelfEmploymentPerson> persons;
           persons.push_back({"primary", primaryProfit, primarySsWages, 0, k1.output.primarySelfEmploymentEarnings});
           const double spouseK1 = k1.output.spouseSelfEmploymentEarnings;
           if (isMfj || spouseProfit != 0 || spouseK1 != 0) {
             persons.push_back({"spouse", spouseProfit, spouseSsWages, 0, spouseK1});
           }
           return std::any(computeSelfEmploymentTax(persons, rules));
         }});
  }
  if (hasForm8889) {
    graph.registerForm({"Form8889", {}, [&](const TaxComputationInput& in, const FormGraph::Results&) {
                          HsaInput hsa;
                          hsa.coverageType = hsaCoverageFrom(in.hsaCoverageType);
                          hsa.monthsCovered = in.hsaMonthsCovered.value_or(12);
                          hsa.employerContributions = in.hsaEmployerContributions.value_or(0.0);
                          hsa.personalContributions = in.hsaContributions.value_or(0.0);
                          hsa.distributions = in.hsaDistributions.value_or(0.0);
                          hsa.qualifiedMedicalExpenses = in.hsaQualifiedExpenses.value_or(0.0);
                          hsa.age55OrOlder = in.isOver55;
                          hsa.age65OrOlder = in.primary.isOver65;
                          return std::any(computeForm8889(hsa, rules));
                        }});
  }
  {
    std::vector<std::string> dependencies;
    if (hasSelfEmployment) dependencies.push_back("ScheduleSE");
    graph.registerForm({"Form8959", dependencies, [&](const TaxComputationInput&, const FormGraph::Results& deps) {
                          double seIncome = 0;
                          if (const auto found = deps.find("ScheduleSE"); found != deps.end()) {
                            seIncome = std::any_cast<const SelfEmploymentTaxResult&>(found->second).output.netSEIncome;
                          }
                          return std::any(computeAdditionalMedicareTax({wagesTotal, seIncome, status}, rules));
                        }});
  }
  // The registrations above have no cycle and no unknown name, so solving cannot fail.
  FormGraph::Results solved = std::move(graph.solve(input)).value();

  auto take = [&]<class T>(const char* name, std::optional<T>& into) {
    if (auto found = solved.find(name); found != solved.end()) into = std::move(std::any_cast<T&>(found->second));
  };
  std::optional<ScheduleCResult> scheduleC;
  std::optional<ScheduleEResult> scheduleE;
  std::optional<ScheduleDResult> scheduleD;
  std::optional<SelfEmploymentTaxResult> scheduleSE;
  std::optional<HsaResult> form8889;
  std::optional<AdditionalMedicareTaxResult> form8959;
  take("ScheduleC", scheduleC);
  take("ScheduleE", scheduleE);
  take("ScheduleD", scheduleD);
  take("ScheduleSE", scheduleSE);
  take("Form8889", form8889);
  take("Form8959", form8959);

  // 5. Married filing separately: the smaller capital-loss limit.
  if (scheduleD && status == FilingStatus::Mfs) applyMfsCapitalLossLimit(*scheduleD);

  const double businessProfit = scheduleC ? scheduleC->output.totalNetProfit : 0.0;
  const double homeOffice = scheduleC ? scheduleC->output.totalHomeOfficeDeduction : 0.0;
  double primaryBusinessProfit = 0, spouseBusinessProfit = 0;
  bool spouseHasBusiness = false;
  if (scheduleC) {
    for (const auto& b : scheduleC->output.businesses) {
      (b.isSpouse ? spouseBusinessProfit : primaryBusinessProfit) += b.netProfit;
      spouseHasBusiness = spouseHasBusiness || b.isSpouse;
    }
  }
  const double seTax = scheduleSE ? scheduleSE->output.seTax : 0.0;
  const double seHalf = scheduleSE ? scheduleSE->output.deductibleHalf : 0.0;
  const double hsaTaxableDistribution = form8889 ? form8889->output.taxableDistribution : 0.0;

  // 6. The schedule lines so far.
  if (scheduleC) append(lines, scheduleC->lineItems);
  if (homeOffice > 0) lines.push_back({"8829", "Business use of home deduction (Form 8829)", homeOffice});
  if (scheduleE) append(lines, scheduleE->lineItems);
  append(lines, k1.lineItems);
  if (scheduleD) append(lines, scheduleD->lineItems);
  if (scheduleSE) {
    for (const LineItem& item : scheduleSE->lineItems) {
      if (item.line == "SE-12") lines.push_back(item);
    }
  }
  if (form8889) append(lines, form8889->lineItems);

  // 7. Income.
  const double wages = wagesTotal;
  lines.push_back({"1a", "Wages, salaries, tips (W-2)", wages});
  double interest = amd;
  for (const Interest1099& i : input.income1099Int) interest += i.interest;
  if (interest > 0) lines.push_back({"2b", "Taxable interest", interest});
  double ordinaryDividends = 0, qualifiedFromForms = 0, capitalGainDistributions = 0;
  for (const Dividend1099& d : input.income1099Div) {
    ordinaryDividends += d.ordinaryDividends;
    qualifiedFromForms += d.qualifiedDividends;
    capitalGainDistributions += d.capitalGainDist.value_or(0.0);
  }
  if (ordinaryDividends > 0) lines.push_back({"3b", "Ordinary dividends", ordinaryDividends});
  const double qualifiedDividends = qualifiedFromForms != 0 ? qualifiedFromForms : input.qualifiedDividends.value_or(0.0);
  if (qualifiedDividends > 0) lines.push_back({"3a", "Qualified dividends", qualifiedDividends});

  if (interest > kScheduleBThreshold || ordinaryDividends > kScheduleBThreshold) {
    std::vector<IncomeSource> interestSources, dividendSources;
    for (const Interest1099& i : input.income1099Int) interestSources.push_back({i.payer, i.interest});
    if (amd > 0) interestSources.push_back({"Accrued Market Discount (Form 1099-B box 1f)", amd});
    for (const Dividend1099& d : input.income1099Div) dividendSources.push_back({d.payer, d.ordinaryDividends});
    const ScheduleBResult b = computeScheduleB(interestSources, dividendSources);
    append(lines, b.lineItems);
    result.scheduleB = ScheduleBSummary{b.output.totalInterest, b.output.totalDividends, b.output.isRequired};
  }

  double depreciation = 0;
  if (!input.depreciableAssets.empty()) {
    const Form4562Result f = computeForm4562(input.depreciableAssets, input.section179Limit, input.section179PhaseoutThreshold,
                                             input.totalBusinessIncome.value_or(businessProfit + wages), input.taxYear);
    append(lines, f.lineItems);
    depreciation = f.output.totalDepreciation;
    result.form4562 = Form4562Summary{f.output.totalSection179, f.output.totalMacrsDepreciation, f.output.totalDepreciation};
  }

  double ordinary4797 = 0, gain1231 = 0;
  if (!input.form4797Sales.empty()) {
    const Form4797Result f = computeForm4797(input.form4797Sales, input.priorYearNonrecapturedSection1231Losses);
    append(lines, f.lineItems);
    const Form4797Output& o = f.output;
    ordinary4797 = o.ordinaryIncomeRecapture + o.section1231OrdinaryFromLookback - o.ordinaryLoss;
    gain1231 = o.section1231Gain;
    result.form4797 = Form4797Summary{o.ordinaryIncomeRecapture,
                                      o.section1231Gain,
                                      o.section1231OrdinaryFromLookback,
                                      o.unrecaptured1250Gain,
                                      o.ordinaryLoss,
                                      o.totalGainLoss,
                                      o.remainingNonrecaptured1231Losses};
  }

  double taxableDistributions = 0, earlyWithdrawalPenalty = 0, retirementWithholding = 0;
  if (!input.form1099RDistributions.empty()) {
    const RetirementDistributionsResult r = computeForm1099R(input.form1099RDistributions);
    append(lines, r.lineItems);
    taxableDistributions = r.output.totalTaxable;
    earlyWithdrawalPenalty = r.output.earlyWithdrawalPenalty;
    retirementWithholding = r.output.totalWithholding;
    result.form1099R = Form1099RSummary{taxableDistributions, earlyWithdrawalPenalty, retirementWithholding};
  }

  const double netCapital = scheduleD ? scheduleD->output.netCapitalGainOrLoss : 0.0;
  const double netLongTerm = scheduleD ? scheduleD->output.netLongTerm : 0.0;
  double capital = capitalGainDistributions + gain1231;
  if (scheduleD) capital += netCapital > 0 ? netCapital : -scheduleD->output.deductibleLoss;
  if (scheduleD || capitalGainDistributions > 0 || gain1231 > 0) lines.push_back({"7", "Capital gain or (loss)", capital});

  // 8. Rental income and passive losses.
  const double preRental = wages + interest + ordinaryDividends + capital + businessProfit + taxableDistributions + ordinary4797 +
                           hsaTaxableDistribution + k1.output.nonRentalScheduleEIncome;
  const auto& properties = input.scheduleEProperties;
  double participationHours = 0;
  for (const RentalProperty& p : properties) participationHours += p.materialParticipationHours.value_or(0.0);
  const bool isProfessional = input.isRealEstateProfessional && participationHours >= kRealEstateProfessionalHours;

  double nonPassive = 0, rentalCarryforward = 0;
  double passiveIncome = 0, lossPool = 0, allowedLoss = 0;
  // Each property's qualified business income after the passive-loss limit, by position.
  std::vector<std::optional<double>> propertyQbi(properties.size());
  std::vector<std::size_t> passiveIndexes;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    const RentalProperty& p = properties[i];
    if (isProfessional && p.materialParticipationHours.value_or(0.0) > 0) {
      const double net = p.rentReceived - p.totalExpenses;
      const double prior = p.priorYearUnallowedLoss.value_or(0.0);
      const double used = std::min(prior, std::max(0.0, net));
      nonPassive += net - used;
      rentalCarryforward += prior - used;
      propertyQbi[i] = net - used;
    } else {
      passiveIndexes.push_back(i);
    }
  }
  if (hasScheduleE) {
    std::vector<PassiveActivity> activities;
    for (std::size_t k = 0; k < passiveIndexes.size(); ++k) {
      const RentalProperty& p = properties[passiveIndexes[k]];
      const double net = p.rentReceived - p.totalExpenses;
      PassiveActivity activity;
      activity.name = std::to_string(k) + ":" + p.address;
      activity.currentYearIncome = std::max(0.0, net);
      activity.currentYearLoss = std::max(0.0, -net);
      activity.priorYearUnallowedLoss = p.priorYearUnallowedLoss.value_or(0.0);
      activities.push_back(std::move(activity));
    }
    const Form8582Result f = computeForm8582(activities, preRental + nonPassive, status);
    append(lines, f.lineItems);
    passiveIncome = f.output.netPassiveIncome;
    allowedLoss = f.output.totalAllowedLoss;
    rentalCarryforward += f.output.totalDisallowedLoss;
    for (std::size_t k = 0; k < f.output.activityResults.size() && k < passiveIndexes.size(); ++k) {
      const PassiveActivityResult& a = f.output.activityResults[k];
      lossPool += a.totalLossPool;
      propertyQbi[passiveIndexes[k]] = a.totalLossPool > 0 ? -(a.totalLossPool - a.disallowedLoss) : a.netIncome;
    }
  }
  double rental = nonPassive + (passiveIncome - lossPool >= 0 ? passiveIncome - lossPool : -allowedLoss);

  const double k1Rental = k1.output.netRentalRealEstateIncome;
  const double k1Income = std::max(0.0, k1Rental);
  const double k1Loss = std::max(0.0, -k1Rental);
  const double k1Offset = std::min(k1Loss, std::max(0.0, rental) + k1Income);
  const double suspendedK1 = cents(k1Loss - k1Offset);
  const double allowedK1 = cents(k1Income - k1Offset);
  if (suspendedK1 > 0)
    lines.push_back({"K1-2-carryforward", "Schedule K-1 rental loss suspended under IRC §469(b)", suspendedK1});
  rental += allowedK1;

  // 9. Taxable social security.
  const double socialSecurity = input.socialSecurityBenefits.value_or(0.0);
  double taxableSocialSecurity = 0;
  if (socialSecurity > 0) {
    const double provisional = wages + interest + ordinaryDividends + capital + businessProfit + taxableDistributions +
                               ordinary4797 + hsaTaxableDistribution + rental + socialSecurity / 2;
    const double base1 = isMfj ? kSocialSecurityBase1Mfj : kSocialSecurityBase1;
    const double base2 = isMfj ? kSocialSecurityBase2Mfj : kSocialSecurityBase2;
    if (provisional <= base1) {
      taxableSocialSecurity = 0;
    } else if (provisional <= base2) {
      taxableSocialSecurity = std::min(0.5 * (provisional - base1), 0.5 * socialSecurity);
    } else {
      taxableSocialSecurity =
          std::min(std::min(0.5 * (base2 - base1), 0.5 * socialSecurity) + 0.85 * (provisional - base2), 0.85 * socialSecurity);
    }
    taxableSocialSecurity = cents(taxableSocialSecurity);
  }

  // 10. Retirement, social security and gambling lines.
  if (taxableDistributions > 0) {
    lines.push_back({"4b/5b", "Taxable IRA/pension distributions (Form 1099-R)", taxableDistributions});
  }
  if (taxableSocialSecurity > 0) {
    lines.push_back({"6b", "Taxable Social Security benefits (IRC §86)", taxableSocialSecurity});
  }
  double gambling = 0;
  for (const GamblingWinning& g : input.gamblingWinnings) gambling += g.winnings;
  if (gambling > 0) lines.push_back({"8b", "Gambling winnings (Schedule 1, W-2G)", gambling});

  // 11. Other income and total income.
  const double other = businessProfit + rental + ordinary4797 - depreciation + hsaTaxableDistribution + gambling +
                       input.passThroughIncome.value_or(0.0) + k1.output.nonRentalScheduleEIncome;
  lines.push_back({"8", "Other income (Schedule 1)", other});
  const double total = wages + interest + ordinaryDividends + taxableDistributions + taxableSocialSecurity + capital + other;
  lines.push_back({"9", "Total income", total});

  // 12. Adjustments to income.
  const double hsaDeduction = form8889 ? form8889->output.deductibleContribution : 0.0;
  double studentLoan = 0;
  if (status != FilingStatus::Mfs) {
    const double interestPaid = std::min(input.studentLoanInterest.value_or(0.0), kStudentLoanInterestCap);
    const double lower = isMfj ? kStudentLoanPhaseoutStartMfj : kStudentLoanPhaseoutStart;
    const double upper = isMfj ? kStudentLoanPhaseoutEndMfj : kStudentLoanPhaseoutEnd;
    if (total <= lower) {
      studentLoan = interestPaid;
    } else if (total >= upper) {
      studentLoan = 0;
    } else {
      studentLoan = cents(interestPaid * (upper - total) / (upper - lower));
    }
  }
  double earlyWithdrawalDeduction = 0;
  for (const Interest1099& i : input.income1099Int) earlyWithdrawalDeduction += i.earlyWithdrawalPenalty.value_or(0.0);
  const double iraDeduction = std::min(input.traditionalIRAContribution.value_or(0.0),
                                       iraContributionLimit(rules, input.taxYear, input.primary.dateOfBirth));
  const double baseAdjustments = seHalf + hsaDeduction + studentLoan + earlyWithdrawalDeduction + iraDeduction;

  const int dependentCount = static_cast<int>(input.dependents.size());
  const double householdSize = input.householdSize.value_or((isMfj ? 2.0 : 1.0) + dependentCount);
  const double coverageMonths = input.acaMonthsCovered.value_or(12);

  double sehi = 0;
  std::optional<std::size_t> planBusiness;
  if (input.selfEmployedHealthInsurance) {
    const SelfEmployedHealthInsurance& insurance = *input.selfEmployedHealthInsurance;
    const int planIndex = insurance.isPlainAmount ? 0 : insurance.planBusiness.value_or(0);
    std::string planOwner = "primary";
    std::vector<double> profits;
    if (scheduleC) {
      const auto& businesses = scheduleC->output.businesses;
      if (planIndex >= 0 && static_cast<std::size_t>(planIndex) < businesses.size()) {
        planBusiness = static_cast<std::size_t>(planIndex);
        planOwner = ownerOf(businesses[*planBusiness].isSpouse);
      }
      for (std::size_t i = 0; i < businesses.size(); ++i) {
        const bool counts = (planBusiness && i == *planBusiness) || ownerOf(businesses[i].isSpouse) == planOwner;
        profits.push_back(counts ? businesses[i].netProfit : 0.0);
      }
    }
    Form7206Input form;
    form.premiumsPaid = insurance.premiums;
    form.planBusinessIndex = planIndex;
    form.businessNetProfits = std::move(profits);
    form.deductibleHalfSETax = deductibleHalfOf(scheduleSE, planOwner).value_or(seHalf);

    const bool hasMarketplace = input.annualSLCSP.value_or(0.0) > 0 || input.annualAdvancePTC.value_or(0.0) > 0;
    Form7206Record record;
    if (!hasMarketplace) {
      record = computeForm7206(form).output;
    } else {
      // The deduction lowers household income, which raises the credit, which lowers the
      // premiums the deduction may count: iterate to a fixed point.
      double previous = 0;
      for (int k = 1; k <= kSehiPtcMaxIterations; ++k) {
        PremiumTaxCreditInput ptc;
        ptc.householdIncome = total - (baseAdjustments + previous) + (socialSecurity - taxableSocialSecurity);
        ptc.householdSize = householdSize;
        ptc.annualPremium = input.annualPremium.value_or(insurance.premiums);
        ptc.annualSLCSP = input.annualSLCSP.value_or(0.0);
        ptc.annualAdvancePTC = input.annualAdvancePTC.value_or(0.0);
        ptc.filingStatus = status;
        ptc.monthsCovered = coverageMonths;
        form.ptcOffset = computePremiumTaxCredit(ptc).annualPTC;
        form.ptcIterationCount = k;
        record = computeForm7206(form).output;
        const bool settled = std::abs(record.deduction - previous) < kSehiPtcTolerance;
        previous = record.deduction;
        if (settled) break;
      }
    }
    sehi = record.deduction;
    result.form7206 = record;
  }

  const double adjustments = cents(baseAdjustments + sehi);
  if (seHalf > 0) lines.push_back({"10-SE", "Deductible part of self-employment tax", seHalf});
  if (sehi > 0) {
    lines.push_back({"10-SEHI", "Self-employed health insurance deduction (Form 7206 / Schedule 1 line 17)", sehi});
  }
  if (hsaDeduction > 0) lines.push_back({"10-HSA", "HSA deduction", hsaDeduction});
  if (studentLoan > 0) lines.push_back({"10-SL", "Student loan interest deduction", studentLoan});
  if (earlyWithdrawalDeduction > 0) lines.push_back({"10-EWP", "Early withdrawal penalty deduction", earlyWithdrawalDeduction});
  if (iraDeduction > 0) lines.push_back({"10-IRA", "Traditional IRA contribution deduction (IRC §219)", iraDeduction});
  lines.push_back({"10", "Total adjustments to income", adjustments});

  // 13. Adjusted gross income.
  const double agi = cents(total - adjustments);
  lines.push_back({"11", "Adjusted gross income (AGI)", agi});

  // 14. Standard or itemized deduction.
  const StandardDeduction& sd = rules.standardDeduction;
  double standard = sd.forStatus(status);
  const double age65Amount = sd.additionalAge65.forStatus(status);
  const double blindAmount = sd.additionalBlind.forStatus(status);
  auto addPerson = [&](bool over65, bool blind) {
    if (over65) standard += age65Amount;
    if (blind) standard += blindAmount;
  };
  addPerson(input.primary.isOver65, input.primary.isBlind);
  if (input.spouse) addPerson(input.spouse->isOver65, input.spouse->isBlind);

  ScheduleAInput itemized;
  itemized.medicalExpenses = input.medicalExpenses.value_or(0.0);
  itemized.agi = agi;
  itemized.stateTaxesPaid = input.stateTaxesPaid.value_or(0.0);
  itemized.propertyTaxesPaid = input.propertyTaxes.value_or(0.0);
  itemized.mortgageInterest = input.mortgageInterest.value_or(0.0);
  itemized.cashContributions = input.cashContributions.value_or(input.charitableContributions.value_or(0.0));
  itemized.noncashContributions = input.noncashContributions.value_or(0.0);
  itemized.otherDeductions = std::min(input.gamblingLossesItemized.value_or(0.0), gambling);
  itemized.filingStatus = status;
  const ScheduleAResult scheduleA = computeScheduleA(itemized, rules);

  bool itemize = false;
  if (input.deductionMethod == "itemized") {
    itemize = true;
  } else if (input.deductionMethod == "standard") {
    itemize = false;
  } else {
    itemize = scheduleA.output.totalItemized > standard;  // a tie takes the standard deduction
  }
  const double deduction = itemize ? scheduleA.output.totalItemized : standard;
  result.isItemized = itemize;
  if (itemize) {
    append(lines, scheduleA.lineItems);
    lines.push_back({"12", "Itemized deductions (Schedule A)", deduction});
  } else {
    lines.push_back({"12", "Standard deduction", deduction});
  }

  // 15. Qualified business income deduction.
  std::vector<QbiItem> qbiItems;
  auto qbiBase = [&](const std::string& owner) {
    double base = 0;
    if (scheduleC) {
      for (const auto& b : scheduleC->output.businesses) {
        if (ownerOf(b.isSpouse) == owner && b.netProfit > 0) base += b.netProfit;
      }
    }
    for (const K1EntityResult& e : k1.output.entities) {
      if (ownerOf(e.isSpouse) == owner && e.selfEmploymentEarnings > 0 && e.qualifiedBusinessIncome > 0) {
        base += e.qualifiedBusinessIncome;
      }
    }
    return base;
  };
  if (scheduleC) {
    const auto& businesses = scheduleC->output.businesses;
    for (std::size_t i = 0; i < businesses.size(); ++i) {
      const ScheduleCBusinessResult& b = businesses[i];
      const std::string owner = ownerOf(b.isSpouse);
      const double base = qbiBase(owner);
      QbiItem item;
      item.name = b.name;
      item.owner = owner;
      item.source = "scheduleC";
      item.grossQBI = b.netProfit;
      if (b.netProfit > 0 && base > 0) {
        item.seTaxDeductionShare = cents(deductibleHalfOf(scheduleSE, owner).value_or(0.0) * b.netProfit / base);
      }
      item.sehiDeductionShare = planBusiness && *planBusiness == i ? sehi : 0.0;
      if (i < input.scheduleCBusinesses.size()) {
        item.w2Wages = input.scheduleCBusinesses[i].w2WagesPaid.value_or(0.0);
        item.ubiaQualifiedProperty = input.scheduleCBusinesses[i].ubiaQualifiedProperty.value_or(0.0);
      }
      qbiItems.push_back(std::move(item));
    }
  }
  for (const K1EntityResult& e : k1.output.entities) {
    const std::string owner = ownerOf(e.isSpouse);
    const double base = qbiBase(owner);
    QbiItem item;
    item.name = e.entityName;
    item.owner = owner;
    item.source = "k1";
    item.grossQBI = e.qualifiedBusinessIncome;
    if (e.selfEmploymentEarnings > 0 && e.qualifiedBusinessIncome > 0 && base > 0) {
      item.seTaxDeductionShare = cents(deductibleHalfOf(scheduleSE, owner).value_or(0.0) * e.qualifiedBusinessIncome / base);
    }
    item.w2Wages = e.w2WagesPaid;
    item.ubiaQualifiedProperty = e.ubiaQualifiedProperty;
    qbiItems.push_back(std::move(item));
  }
  if (input.passThroughIncome && *input.passThroughIncome != 0) {
    QbiItem item;
    item.name = "Pass-Through Income";
    item.source = "k1";
    item.grossQBI = *input.passThroughIncome;
    qbiItems.push_back(std::move(item));
  }
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (properties[i].qbiTradeOrBusiness != true) continue;
    QbiItem item;
    item.name = properties[i].address;
    item.source = "scheduleE";
    item.grossQBI = propertyQbi[i].value_or(0.0);
    qbiItems.push_back(std::move(item));
  }

  // Long-term gain taxed at the capital-gain rates: Schedule D's net long-term gain up to its
  // net gain, plus capital gain distributions, plus the net §1231 gain of Form 4797, which is
  // long-term capital gain (IRC §1231(a)(1)) and reaches Schedule D line 11 on the paper forms.
  const double longTermGain = std::max(0.0, std::min(netLongTerm + gain1231, netCapital + gain1231)) + capitalGainDistributions;

  const double taxableBeforeQbi = std::max(0.0, cents(agi - deduction));
  const double netCapitalGainPlusQd = longTermGain + qualifiedDividends;
  double qbiDeduction = 0;
  const double qbiCarryforward = input.qbiLossCarryforward.value_or(0.0);
  if (!qbiItems.empty() || qbiCarryforward != 0) {
    Form8995Record record =
        computeForm8995(qbiItems, input.qbiLossCarryforward, taxableBeforeQbi, netCapitalGainPlusQd, status, rules);
    qbiDeduction = record.line15QbiDeduction;
    if (qbiDeduction > 0) lines.push_back({"13", "Qualified business income deduction (Form 8995)", qbiDeduction});
    if (record.line16CarryforwardToNextYear < 0) {
      lines.push_back({"8995-16", "Form 8995 line 16: qualified business net (loss) carryforward to next year",
                       record.line16CarryforwardToNextYear});
    }
    if (qbiDeduction > 0) result.qbi = qbiDeduction;
    result.form8995 = std::move(record);
  }

  // 16. Taxable income.
  const double taxableIncome = std::max(0.0, cents(agi - deduction - qbiDeduction));
  lines.push_back({"15", "Taxable income", taxableIncome});

  // 17. Tax.
  double tax = 0;
  if (qualifiedDividends > 0 || longTermGain > 0) {
    const auto worksheet = computeQualifiedDividendsWorksheet({taxableIncome, qualifiedDividends, longTermGain, status}, rules);
    tax = std::min(worksheet.totalTax, bracketTax(taxableIncome, status, rules));
    lines.push_back({"16", "Tax (Qualified Dividend/LTCG worksheet)", tax});
  } else {
    tax = bracketTax(taxableIncome, status, rules);
    lines.push_back({"16", "Tax (from tax table/brackets)", tax});
  }

  // 18. Other taxes.
  if (seTax > 0) lines.push_back({"SE-12", "Self-employment tax", seTax});
  const double additionalMedicare = form8959 ? form8959->output.additionalMedicareTax : 0.0;
  if (additionalMedicare > 0) append(lines, form8959->lineItems);
  if (earlyWithdrawalPenalty > 0) lines.push_back({"17-1099R", "Early withdrawal penalty (Form 1099-R)", earlyWithdrawalPenalty});

  AlternativeMinimumTaxInput amtInput;
  amtInput.taxableIncome = taxableIncome;
  amtInput.regularTax = tax;
  // Form 6251 line 2a adds back the taxes deducted on Schedule A or, without Schedule A, the
  // standard deduction (Form 1040 line 12e): the AMT exemption takes its place.
  amtInput.saltDeduction = itemize ? scheduleA.output.saltDeduction : deduction;
  amtInput.filingStatus = status;
  amtInput.amtAdjustments = input.amtAdjustments.value_or(0.0);
  amtInput.qualifiedDividends = qualifiedDividends;
  amtInput.netLTCG = longTermGain;
  const double amt = computeAlternativeMinimumTax(amtInput, rules).amt;
  if (amt > 0) lines.push_back({"17-AMT", "Alternative minimum tax (Form 6251)", amt});

  NetInvestmentIncomeTaxInput niitInput;
  niitInput.modifiedAGI = agi;
  niitInput.interestIncome = interest;
  niitInput.dividendIncome = ordinaryDividends;
  niitInput.capitalGainIncome = std::max(0.0, capital - gain1231);
  niitInput.rentalIncome = rental - nonPassive;
  niitInput.filingStatus = status;
  const double niit = computeNetInvestmentIncomeTax(niitInput, rules).niitTax;
  if (niit > 0) lines.push_back({"17-NIIT", "Net investment income tax (Form 8960)", niit});

  // 19. Credits.
  const double taxBeforeCredits = tax + amt;

  EarnedIncomeInput earnedInput;
  earnedInput.primary = {primaryWages, primaryBusinessProfit, 0, k1.output.primarySelfEmploymentEarnings,
                         deductibleHalfOf(scheduleSE, "primary").value_or(0.0)};
  const double spouseK1Earnings = k1.output.spouseSelfEmploymentEarnings;
  if (isMfj || spouseWages != 0 || spouseBusinessProfit != 0 || spouseK1Earnings != 0) {
    earnedInput.spouse = EarnedIncomePerson{spouseWages, spouseBusinessProfit, 0, spouseK1Earnings,
                                            deductibleHalfOf(scheduleSE, "spouse").value_or(0.0)};
  }
  const EarnedIncomeOutput earned = computeEarnedIncome(earnedInput);

  const int children = input.childTaxCreditQualifying.value_or(0);
  const int otherDependents = std::max(0, dependentCount - children);
  double childCredit = 0, otherDependentCredit = 0, additionalChildCredit = 0;
  if (children > 0 || otherDependents > 0) {
    const Schedule8812Result s =
        computeSchedule8812({children, otherDependents, agi, status, earned.earnedIncome, taxBeforeCredits}, rules);
    append(lines, s.lineItems);
    childCredit = s.output.ctcAmount;
    otherDependentCredit = s.output.odcAmount;
    additionalChildCredit = s.output.actcAmount;
    result.schedule8812 = Schedule8812Summary{s.output.ctcAmount, s.output.actcAmount, s.output.odcAmount, s.output.totalCredit};
  }

  double nonrefundable = 0, refundableAoc = 0;

  if (input.scheduleR) {
    const ElderlyCreditResult r = computeScheduleR({status, *input.scheduleR, agi});
    if (r.output.credit > 0) {
      nonrefundable += r.output.credit;
      append(lines, r.lineItems);
      result.scheduleRCredit = r.output.credit;
    }
  }

  const double careExpenses = input.childcareExpenses.value_or(0.0);
  double carePersons = 0;
  for (const Dependent& d : input.dependents) {
    const auto age = ageAtYearEnd(input.taxYear, d.dateOfBirth);
    if (d.isDisabled || (age && *age < kCareChildAgeLimit)) carePersons += 1;
  }
  carePersons = std::max(input.childcareQualifyingPersons.value_or(0.0), carePersons);
  if (careExpenses > 0 && carePersons > 0) {
    bool spouseHasEarnings = spouseHasW2 || spouseHasBusiness;
    for (const ScheduleK1& k : input.scheduleK1s) spouseHasEarnings = spouseHasEarnings || k.isSpouse;
    DependentCareInput care;
    care.qualifyingPersons = carePersons;
    care.totalExpenses = careExpenses;
    care.agi = agi;
    care.earnedIncome = isMfj && spouseHasEarnings
                            ? std::min(std::max(0.0, earned.primaryEarnedIncome), std::max(0.0, earned.spouseEarnedIncome))
                            : earned.earnedIncome;
    care.dependentCareBenefits = input.dependentCareBenefits.value_or(0.0);
    care.spouseStudentOrDisabledMonths = input.spouseStudentOrDisabledMonths.value_or(0.0);
    const double credit = computeDependentCareCredit(care).credit;
    if (credit > 0) {
      nonrefundable += credit;
      lines.push_back({"31-2441", "Child and dependent care credit (Form 2441)", credit});
    }
  }

  if (!input.cleanVehicles.empty() || !input.commercialCleanVehicles.empty()) {
    CleanVehicleCreditInput vehicles;
    for (const CleanVehicle& v : input.cleanVehicles) vehicles.vehicles.push_back({v, agi, status});
    vehicles.commercialCleanVehicles = input.commercialCleanVehicles;
    vehicles.acquisitionYear = input.taxYear;
    const CleanVehicleCreditResult v = computeCleanVehicleCredits(vehicles);
    if (v.output.totalCredit > 0) {
      nonrefundable += v.output.totalCredit;
      append(lines, v.lineItems);
      result.cleanVehicleCredit = v.output.totalCredit;
    }
  }

  const double energyCarryIn = input.priorYearResidentialEnergyCarryforward.value_or(0.0);
  if (input.energyCredits || energyCarryIn > 0) {
    ResidentialEnergyInput energy;
    energy.costs = input.energyCredits.value_or(EnergyCredits{});
    energy.priorYearResidentialEnergyCarryforward = energyCarryIn;
    // The clean energy credit can use only the tax left after the child and other-dependent
    // credits and the credits before it (Form 5695 line 14 worksheet); the rest carries forward.
    energy.taxLimit = std::max(0.0, taxBeforeCredits - childCredit - otherDependentCredit - nonrefundable);
    const ResidentialEnergyOutput e = computeResidentialEnergyCredits(energy, rules);
    if (e.totalCredit > 0) {
      nonrefundable += e.totalCredit;
      lines.push_back({"5695", "Residential energy credits (Form 5695)", e.totalCredit});
      if (e.cleanEnergyCredit > 0) lines.push_back({"5695-I", "Residential clean energy credit (Part I)", e.cleanEnergyCredit});
      if (e.homeImprovementCredit > 0) {
        lines.push_back({"5695-II", "Energy efficient home improvement credit (Part II)", e.homeImprovementCredit});
      }
      if (e.unusedCleanEnergyCarryforward > 0) {
        lines.push_back(
            {"5695-CFW", "Clean energy credit carryforward to next year (IRC §25D(c))", e.unusedCleanEnergyCarryforward});
      }
      result.energyCredits = e.totalCredit;
    }
    if (e.unusedCleanEnergyCarryforward > 0) result.unusedCleanEnergyCarryforward = e.unusedCleanEnergyCarryforward;
  }

  if (!input.educationStudents.empty()) {
    const EducationCreditOutput education = computeEducationCredits({input.educationStudents, agi, status});
    const double room = std::max(0.0, taxBeforeCredits - nonrefundable - childCredit - otherDependentCredit);
    const double lostLlc = std::max(0.0, education.llcCredit - room);
    const double educationNonrefundable = education.aocNonRefundable + education.llcCredit;
    nonrefundable += educationNonrefundable;
    refundableAoc += education.aocRefundable;
    if (educationNonrefundable > 0) {
      lines.push_back({"29-EDU", "Education credits (Form 8863, nonrefundable)", educationNonrefundable});
    }
    if (education.aocRefundable > 0) {
      lines.push_back({"29-AOCRFND", "American Opportunity Credit (refundable portion)", education.aocRefundable});
    }
    if (lostLlc > 0) {
      lines.push_back({"29-EDU-LLC-LOST",
                       "LLC credit $" + plainNumber(wholeDollars(lostLlc)) +
                           " lost — insufficient tax liability; no carryforward under IRC §25A",
                       lostLlc});
    }
  }

  // 20. HSA additional taxes and household employment taxes.
  const double hsaDistributionPenalty = form8889 ? form8889->output.distributionPenalty : 0.0;
  const double hsaExcessTax = form8889 ? form8889->output.excessContributionPenalty : 0.0;
  if (hsaDistributionPenalty > 0) {
    lines.push_back({"17-8889", "Form 8889: 20% additional tax on non-qualified HSA distributions", hsaDistributionPenalty});
  }
  if (hsaExcessTax > 0) lines.push_back({"17-8889-excess", "Form 8889: 6% excise tax on excess HSA contributions", hsaExcessTax});
  double householdTax = 0;
  if (input.householdEmployment && !input.householdEmployment->employees.empty()) {
    const ScheduleHResult h = computeScheduleH(*input.householdEmployment, rules);
    const ScheduleHOutput& o = h.output;
    householdTax = o.totalHouseholdEmploymentTax;
    if (householdTax > 0) lines.push_back({"17-SCHH", "Schedule H: household employment taxes", householdTax});
    result.scheduleH =
        ScheduleHSummary{o.socialSecurityTax, o.medicareTax, o.additionalMedicareWithholding, o.federalIncomeTaxWithheld,
                         o.futaWages,         o.futaTax,     o.totalHouseholdEmploymentTax};
  }

  // 21. Total tax: nonrefundable credits never take the income tax below zero.
  const double incomeTax = std::max(0.0, taxBeforeCredits - (childCredit + otherDependentCredit + nonrefundable));
  const double otherTaxes =
      seTax + niit + additionalMedicare + earlyWithdrawalPenalty + hsaDistributionPenalty + hsaExcessTax + householdTax;
  const double totalTax = incomeTax + otherTaxes;
  lines.push_back({"24", "Total tax", totalTax});

  // 22. Refundable credits.
  int eicChildren = 0;
  for (const Dependent& d : input.dependents) {
    const auto age = ageAtYearEnd(input.taxYear, d.dateOfBirth);
    if (d.isDisabled || !age || *age < kEicChildAgeLimit || (*age < kEicStudentAgeLimit && d.isFullTimeStudent)) ++eicChildren;
  }
  eicChildren = std::max(children, eicChildren);
  const double eic =
      computeEarnedIncomeCredit(
          {earned.earnedIncome, agi, eicChildren, status, interest + ordinaryDividends + std::max(0.0, capital)}, rules)
          .credit;
  if (eic > 0) lines.push_back({"27", "Earned income credit (EIC)", eic});
  if (additionalChildCredit > 0) lines.push_back({"28", "Additional child tax credit (ACTC)", additionalChildCredit});

  double netPremiumCredit = 0;
  if (input.annualSLCSP.value_or(0.0) > 0 || input.annualAdvancePTC.value_or(0.0) > 0) {
    PremiumTaxCreditInput ptc;
    ptc.householdIncome = agi + (socialSecurity - taxableSocialSecurity);
    ptc.householdSize = householdSize;
    ptc.annualPremium = input.annualPremium.value_or(0.0);
    ptc.annualSLCSP = input.annualSLCSP.value_or(0.0);
    ptc.annualAdvancePTC = input.annualAdvancePTC.value_or(0.0);
    ptc.filingStatus = status;
    ptc.monthsCovered = coverageMonths;
    const PremiumTaxCreditOutput p = computePremiumTaxCredit(ptc);
    netPremiumCredit = p.netPTC;
    if (p.annualPTC > 0 || netPremiumCredit != 0) {
      lines.push_back({"26-8962",
                       netPremiumCredit >= 0 ? "Net premium tax credit (Form 8962)" : "Premium tax credit repayment (Form 8962)",
                       netPremiumCredit});
    }
  }

  // 23. Payments.
  double otherWithholding = 0, brokerWithholding = 0, gamblingWithholding = 0;
  for (const Interest1099& i : input.income1099Int) otherWithholding += i.fedWithholding.value_or(0.0);
  for (const Dividend1099& d : input.income1099Div) otherWithholding += d.fedWithholding.value_or(0.0);
  for (const Nec1099& n : input.income1099NEC) otherWithholding += n.fedWithholding.value_or(0.0);
  for (const Form1099BTransaction& t : input.form1099BTransactions) brokerWithholding += t.federalWithholding.value_or(0.0);
  for (const GamblingWinning& g : input.gamblingWinnings) gamblingWithholding += g.federalWithholding.value_or(0.0);
  const double estimated = input.estimatedTaxPaid.value_or(0.0);
  const double payments = w2Withholding + otherWithholding + brokerWithholding + gamblingWithholding + retirementWithholding +
                          estimated + additionalChildCredit + eic + refundableAoc + netPremiumCredit;
  lines.push_back({"25a", "Federal income tax withheld (W-2)", w2Withholding});
  if (brokerWithholding > 0) lines.push_back({"25b-1099B", "Federal income tax withheld (1099-B)", brokerWithholding});
  if (gamblingWithholding > 0) lines.push_back({"25c-W2G", "Federal income tax withheld (W-2G)", gamblingWithholding});
  if (retirementWithholding > 0) lines.push_back({"25b-1099R", "Federal income tax withheld (1099-R)", retirementWithholding});
  if (estimated > 0) lines.push_back({"26", "Estimated tax payments", estimated});
  lines.push_back({"33", "Total payments", payments});

  // 24. Refund or amount owed.
  const double balance = payments - totalTax;
  if (balance >= 0) {
    lines.push_back({"34", "Overpayment (refund)", balance});
  } else {
    lines.push_back({"37", "Amount you owe", -balance});
  }

  // 25. The result record.
  result.totalTax = totalTax;
  result.totalPayments = payments;
  result.refundOrOwed = balance;
  result.agi = agi;
  result.taxableIncome = taxableIncome;
  if (scheduleC) result.scheduleC = scheduleC->output;
  if (scheduleE) result.scheduleE = scheduleE->output;
  if (scheduleSE && seTax > 0) result.scheduleSE = scheduleSE->output;
  if (scheduleD) {
    const ScheduleDOutput& d = scheduleD->output;
    result.scheduleD = ScheduleDSummary{d.netCapitalGainOrLoss, d.netLongTerm,           d.deductibleLoss,
                                        d.carryoverToNextYear,  d.stCarryoverToNextYear, d.ltCarryoverToNextYear};
  }
  if (amt > 0) result.amt = amt;
  if (niit > 0) result.niit = niit;
  if (form8889) result.hsa = HsaSummary{form8889->output.deductibleContribution, form8889->output.excessContribution};
  if (additionalMedicare > 0) result.form8959AdditionalMedicareTax = additionalMedicare;
  if (!input.scheduleK1s.empty()) {
    const K1SummaryOutput& k = k1.output;
    result.scheduleK1 = ScheduleK1Summary{k.ordinaryBusinessIncome,
                                          k.netRentalRealEstateIncome,
                                          k.guaranteedPayments,
                                          allowedK1,
                                          suspendedK1,
                                          k.selfEmploymentEarnings,
                                          k.qualifiedBusinessIncome,
                                          k.primarySelfEmploymentEarnings,
                                          k.spouseSelfEmploymentEarnings};
  }
  if (hasScheduleE) result.form8582 = Form8582Summary{passiveIncome, lossPool, allowedLoss, rentalCarryforward};
  if (homeOffice > 0) result.homeOfficeDeduction = homeOffice;
  return result;
}

Result<TaxComputationResult> computeFederalReturn(const Json& input, const TaxRules& rules) {
  const auto validated = parseComputationInput(input);
  if (!validated) return Result<TaxComputationResult>::failure(validated.error());
  return Result<TaxComputationResult>::success(computeValidatedFederalReturn(*validated, rules));
}

Result<TaxComputationResult> computeFederalReturn(const TaxComputationInput& input, const TaxRules& rules) {
  const auto validated = parseComputationInput(toJson(input));
  if (!validated) return Result<TaxComputationResult>::failure(validated.error());
  return Result<TaxComputationResult>::success(computeValidatedFederalReturn(input, rules));
}

}  // namespace ombrel
