#include "engine/calculators/schedule_se.h"
#include "engine/calculators/schedule_se_printed.h"
#include "engine/describe.h"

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

LineItems scheduleSEPrintedLines(const SelfEmploymentPersonResult& person, double w2SSWages, const std::string& who,
                                 const TaxRules& rules) {
  const std::string prefix = "Schedule SE (" + who + "): ";
  const double earnings = person.netSEIncome;
  const double ssWages = std::max(0.0, w2SSWages);
  const double room = std::max(0.0, rules.selfEmployment.socialSecurityWageBase - ssWages);
  return {{"SE-2", prefix + "net profit from Schedule C and partnerships", person.netProfit},
          {"SE-3", prefix + "combined net profit", person.netProfit},
          {"SE-4a", prefix + "net earnings (92.35% of line 3)", earnings},
          {"SE-4c", prefix + "net earnings from self-employment", earnings},
          {"SE-6", prefix + "total net earnings", earnings},
          {"SE-8a", prefix + "social security wages (W-2)", ssWages},
          {"SE-8d", prefix + "total social security wages", ssWages},
          {"SE-9", prefix + "wage base left after wages", room},
          {"SE-10", prefix + "social security part (12.4%)", cents(std::min(earnings, room) * 2 * rules.fica.socialSecurityRate)},
          {"SE-11", prefix + "Medicare part (2.9%)", cents(earnings * 2 * rules.fica.medicareRate)},
          {"SE-12", prefix + "self-employment tax", person.seTax},
          {"SE-13", prefix + "deductible half of self-employment tax", person.deductibleHalf}};
}

Json toJson(const SelfEmploymentTaxOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
