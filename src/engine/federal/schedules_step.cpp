// The schedules that feed Form 1040: Schedule C, E, D and SE, Form 8889 and Form 8959, ordered
// by the form graph, and their lines.

#include <algorithm>
#include <any>
#include <cmath>

#include "core/app_log.h"
#include "engine/calculators/form8949.h"
#include "engine/calculators/schedule_se_printed.h"
#include "engine/coercion.h"
#include "engine/federal/return_worksheet.h"
#include "engine/form_graph.h"

namespace ombrel::federal {
namespace {

// Capital losses deductible by a married person filing separately (IRC §1211(b)).
constexpr double kMfsCapitalLossLimit = 1'500;

// Every sale that reaches Schedule D: the sales of lines 1a and 8a, and the Form 8949 rows of
// the sales entered from Form 8949 and of the broker's 1099-B transactions, with the accrued
// market discount of the 1099-B rows (ordinary interest, line 2b).
void collectScheduleDSales(const TaxComputationInput& input, ScheduleFigures& s) {
  s.sales = input.capitalGainTransactions;
  // Form 8949: the code's adjustment (a wash sale, for example) changes the gain. On a 1099-B
  // row a disallowed wash-sale loss raises the gain; accrued market discount is taxed as
  // interest, so it is kept out of the capital gain.
  s.form8949 = form8949Rows(input.form8949Sales, input.form1099BTransactions);
  for (const Form1099BTransaction& t : input.form1099BTransactions) {
    const double wash = t.washSaleLossDisallowed.value_or(0.0);
    const double discount = t.accruedMarketDiscount.value_or(0.0);
    const double adjusted = t.costBasis - wash + discount;
    s.accruedMarketDiscount += discount;
    if (adjusted < 0) {
      appLog::warn("engine", "Form 1099-B row \"" + t.description + "\" produced negative adjusted basis " +
                                 plainNumber(adjusted) + " (basis " + plainNumber(t.costBasis) + ", washSaleDisallowed " +
                                 plainNumber(wash) + ", AMD " + plainNumber(discount) + "). Verify inputs.");
    }
  }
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

// Registers the forms that depend on one another and solves the graph.
void solveFormGraph(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  const TaxRules& rules = w.rules;
  ScheduleFigures& s = w.schedules;

  FormGraph graph;
  if (s.hasScheduleC) {
    graph.registerForm({"ScheduleC", {}, [&](const TaxComputationInput& in, const FormGraph::Results&) {
                          std::vector<ScheduleCBusiness> businesses = in.scheduleCBusinesses;
                          if (s.nec > 0) {
                            ScheduleCBusiness necBusiness;
                            necBusiness.name = "1099-NEC Income";
                            necBusiness.grossReceipts = s.nec;
                            necBusiness.totalExpenses = 0;
                            necBusiness.netProfit = s.nec;
                            businesses.push_back(std::move(necBusiness));
                          }
                          return std::any(computeScheduleC(businesses, rules));
                        }});
  }
  if (s.hasScheduleE) {
    graph.registerForm({"ScheduleE", {}, [](const TaxComputationInput& in, const FormGraph::Results&) {
                          return std::any(computeScheduleE(in.scheduleEProperties));
                        }});
  }
  if (s.hasScheduleD) {
    graph.registerForm({"ScheduleD", {}, [&](const TaxComputationInput& in, const FormGraph::Results&) {
                          return std::any(computeScheduleD(s.sales, std::nullopt, std::nullopt,
                                                           in.capitalLossCarryover.value_or(0.0), s.capitalGainDistributions,
                                                           s.form8949));
                        }});
  }
  if (s.hasSelfEmployment) {
    std::vector<std::string> dependencies;
    if (s.hasScheduleC) dependencies.push_back("ScheduleC");
    graph.registerForm(
        {"ScheduleSE", dependencies, [&](const TaxComputationInput&, const FormGraph::Results& deps) {
           double primaryProfit = 0, spouseProfit = 0;
           if (const auto found = deps.find("ScheduleC"); found != deps.end()) {
             for (const auto& b : std::any_cast<const ScheduleCResult&>(found->second).output.businesses) {
               (b.isSpouse ? spouseProfit : primaryProfit) += b.netProfit;
             }
           }
           std::vector<SelfEmploymentPerson> persons;
           persons.push_back({"primary", primaryProfit, s.primarySsWages, 0, s.k1.output.primarySelfEmploymentEarnings});
           const double spouseK1 = s.k1.output.spouseSelfEmploymentEarnings;
           if (w.isMfj || spouseProfit != 0 || spouseK1 != 0) {
             persons.push_back({"spouse", spouseProfit, s.spouseSsWages, 0, spouseK1});
           }
           return std::any(computeSelfEmploymentTax(persons, rules));
         }});
  }
  if (s.hasForm8889) {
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
    if (s.hasSelfEmployment) dependencies.push_back("ScheduleSE");
    graph.registerForm({"Form8959", dependencies, [&](const TaxComputationInput&, const FormGraph::Results& deps) {
                          double seIncome = 0;
                          if (const auto found = deps.find("ScheduleSE"); found != deps.end()) {
                            seIncome = std::any_cast<const SelfEmploymentTaxResult&>(found->second).output.netSEIncome;
                          }
                          return std::any(computeAdditionalMedicareTax(
                              {s.medicareWagesTotal, seIncome, w.status, s.medicareTaxWithheld}, rules));
                        }});
  }
  // The registrations above have no cycle and no unknown name, so solving cannot fail.
  FormGraph::Results solved = std::move(graph.solve(input)).value();

  auto take = [&]<class T>(const char* name, std::optional<T>& into) {
    if (auto found = solved.find(name); found != solved.end()) into = std::move(std::any_cast<T&>(found->second));
  };
  take("ScheduleC", s.scheduleC);
  take("ScheduleE", s.scheduleE);
  take("ScheduleD", s.scheduleD);
  take("ScheduleSE", s.scheduleSE);
  take("Form8889", s.form8889);
  take("Form8959", s.form8959);
}

}  // namespace

void schedulesStep(FederalWorksheet& w) {
  const TaxComputationInput& input = w.input;
  ScheduleFigures& s = w.schedules;

  // Which schedules the return has.
  for (const Nec1099& n : input.income1099NEC) s.nec += n.nonemployeeCompensation;
  s.hasScheduleC = !input.scheduleCBusinesses.empty() || s.nec > 0;
  s.hasScheduleE = !input.scheduleEProperties.empty();

  s.k1 = computeK1Summary(input.scheduleK1s);
  s.hasSelfEmployment = s.hasScheduleC || s.k1.output.selfEmploymentEarnings != 0;

  collectScheduleDSales(input, s);
  // Capital gain distributions net with the year's sales and any carried-over loss on Schedule D
  // line 13; without either they go straight to Form 1040 line 7.
  for (const Dividend1099& d : input.income1099Div) s.capitalGainDistributions += d.capitalGainDist.value_or(0.0);
  s.hasScheduleD = !input.capitalGainTransactions.empty() || !input.form8949Sales.empty() ||
                   !input.form1099BTransactions.empty() || input.capitalLossCarryover.value_or(0.0) != 0;
  s.hasForm8889 = input.hsaContributions.value_or(0.0) > 0 || input.hsaDistributions.value_or(0.0) > 0;

  for (const W2Entry& w2 : input.w2s) {
    (w2.isSpouse ? s.spouseWages : s.primaryWages) += w2.wages;
    (w2.isSpouse ? s.spouseSsWages : s.primarySsWages) += w2.ssWages;
    s.w2Withholding += w2.fedWithholding;
    s.spouseHasW2 = s.spouseHasW2 || w2.isSpouse;
  }
  for (const W2Entry& w2 : input.w2s) s.wagesTotal += w2.wages;
  // Form 8959 line 1 takes Medicare wages (box 5), which a 401(k) deferral leaves above box 1.
  // A W-2 recorded without box 5 counts its box 1 wages.
  for (const W2Entry& w2 : input.w2s) s.medicareWagesTotal += w2.medicareWages > 0 ? w2.medicareWages : w2.wages;
  for (const W2Entry& w2 : input.w2s) s.medicareTaxWithheld += w2.medicareTax;

  solveFormGraph(w);

  // Married filing separately: the smaller capital-loss limit.
  if (s.scheduleD && w.status == FilingStatus::Mfs) applyMfsCapitalLossLimit(*s.scheduleD);

  s.businessProfit = s.scheduleC ? s.scheduleC->output.totalNetProfit : 0.0;
  s.homeOffice = s.scheduleC ? s.scheduleC->output.totalHomeOfficeDeduction : 0.0;
  if (s.scheduleC) {
    for (const auto& b : s.scheduleC->output.businesses) {
      (b.isSpouse ? s.spouseBusinessProfit : s.primaryBusinessProfit) += b.netProfit;
      s.spouseHasBusiness = s.spouseHasBusiness || b.isSpouse;
    }
  }
  s.seTax = s.scheduleSE ? s.scheduleSE->output.seTax : 0.0;
  s.seHalf = s.scheduleSE ? s.scheduleSE->output.deductibleHalf : 0.0;
  s.hsaTaxableDistribution = s.form8889 ? s.form8889->output.taxableDistribution : 0.0;

  // The schedule lines so far.
  if (s.scheduleC) w.add(s.scheduleC->lineItems);
  if (s.homeOffice > 0) w.add("8829", "Business use of home deduction (Form 8829)", s.homeOffice);
  if (s.scheduleE) w.add(s.scheduleE->lineItems);
  w.add(s.k1.lineItems);
  if (s.scheduleD) w.add(s.scheduleD->lineItems);
  // One Schedule SE per person who owes self-employment tax, in that person's name.
  if (s.scheduleSE && s.seTax > 0) {
    for (const SelfEmploymentPersonResult& person : s.scheduleSE->output.persons) {
      if (person.seTax <= 0) continue;
      const bool spouse = person.owner == "spouse";
      w.add(scheduleSEPrintedLines(person, spouse ? s.spouseSsWages : s.primarySsWages, spouse ? "spouse" : "taxpayer", w.rules));
    }
  }
  if (s.form8889) w.add(s.form8889->lineItems);
}

}  // namespace ombrel::federal
