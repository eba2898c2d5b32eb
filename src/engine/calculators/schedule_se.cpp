#include "engine/calculators/schedule_se.h"

#include <algorithm>

#include "core/money.h"

namespace ombrel {
namespace {

// No self-employment tax is due when net earnings are below 400 dollars (IRC §1402(b)(2)).
constexpr double kMinimumNetEarnings = 400;

// The description keeps the statutory factor's wording whatever multiplier the rules carry.
constexpr const char* kNetEarningsDescription = "Net self-employment income (92.35% of net profit)";

}  // namespace

SelfEmploymentPersonResult computeSelfEmploymentTaxForPerson(double scheduleCNetProfit, double w2SSWages,
                                                             double scheduleFNetProfit, double k1Box14A, const TaxRules& rules) {
  SelfEmploymentPersonResult person;
  const double netProfit = scheduleCNetProfit + scheduleFNetProfit + k1Box14A;
  person.netProfit = cents(netProfit);
  if (netProfit <= 0) {
    person.lineItems = {{"SE-3", "Net self-employment income", 0}, {"SE-12", "Self-employment tax", 0}};
    return person;
  }
  // Line 4a: only 92.35 % of net profit is earnings, mirroring the employer half that an
  // employee's wages never include.
  const double netEarnings = cents(netProfit * rules.selfEmployment.seDeductionMultiplier);
  person.netSEIncome = netEarnings;
  if (netEarnings < kMinimumNetEarnings) {
    person.lineItems = {{"SE-3", kNetEarningsDescription, netEarnings},
                        {"SE-4c", "Net SE earnings below $400 threshold — no SE tax", 0}};
    return person;
  }
  // Lines 7 to 10: W-2 social security wages fill the wage base first.
  const double room = std::max(0.0, rules.selfEmployment.socialSecurityWageBase - std::max(0.0, w2SSWages));
  person.seTax =
      cents(std::min(netEarnings, room) * 2 * rules.fica.socialSecurityRate + netEarnings * 2 * rules.fica.medicareRate);
  person.deductibleHalf = cents(person.seTax / 2);
  person.lineItems = {{"SE-3", kNetEarningsDescription, netEarnings},
                      {"SE-12", "Self-employment tax", person.seTax},
                      {"SE-13", "Deductible half of self-employment tax", person.deductibleHalf}};
  return person;
}

SelfEmploymentTaxResult computeSelfEmploymentTax(const std::vector<SelfEmploymentPerson>& persons, const TaxRules& rules) {
  SelfEmploymentTaxResult result;
  SelfEmploymentTaxOutput& out = result.output;
  double earnings = 0;
  double tax = 0;
  double half = 0;
  bool anyProfit = false;
  for (const SelfEmploymentPerson& p : persons) {
    SelfEmploymentPersonResult person =
        computeSelfEmploymentTaxForPerson(p.scheduleCNetProfit, p.w2SSWages, p.scheduleFNetProfit, p.k1Box14A, rules);
    person.owner = p.owner;
    person.lineItems.clear();
    anyProfit = anyProfit || person.netProfit > 0;
    earnings += person.netSEIncome;
    tax += person.seTax;
    half += person.deductibleHalf;
    out.persons.push_back(std::move(person));
  }
  out.netSEIncome = cents(earnings);
  out.seTax = cents(tax);
  out.deductibleHalf = cents(half);

  if (!anyProfit) {
    result.lineItems = {{"SE-3", "Net self-employment income", 0}, {"SE-12", "Self-employment tax", 0}};
  } else if (out.seTax == 0) {
    result.lineItems = {{"SE-3", kNetEarningsDescription, out.netSEIncome},
                        {"SE-4c", "Net SE earnings below $400 threshold — no SE tax", 0}};
  } else {
    result.lineItems = {{"SE-3", kNetEarningsDescription, out.netSEIncome},
                        {"SE-12", "Self-employment tax", out.seTax},
                        {"SE-13", "Deductible half of self-employment tax", out.deductibleHalf}};
  }
  return result;
}

Json toJson(const SelfEmploymentTaxOutput& output) {
  Json persons = Json::array();
  for (const SelfEmploymentPersonResult& p : output.persons) {
    persons.push_back({{"owner", p.owner},
                       {"netProfit", p.netProfit},
                       {"netSEIncome", p.netSEIncome},
                       {"seTax", p.seTax},
                       {"deductibleHalf", p.deductibleHalf}});
  }
  return {{"netSEIncome", output.netSEIncome},
          {"seTax", output.seTax},
          {"deductibleHalf", output.deductibleHalf},
          {"persons", std::move(persons)}};
}

}  // namespace ombrel
