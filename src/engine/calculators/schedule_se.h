#pragma once
// Schedule SE: self-employment tax, per person, and its deductible half.

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

// One person's self-employment income sources.
struct SelfEmploymentPerson {
  std::string owner = "primary";  // "primary" or "spouse"
  double scheduleCNetProfit = 0;  // Σ net profit of the person's Schedule C businesses
  double w2SSWages = 0;           // Σ W-2 box 3 social security wages (they use up the wage base first)
  double scheduleFNetProfit = 0;  // farm profit
  double k1Box14A = 0;            // partnership net earnings from self-employment (K-1 box 14 code A)
};

struct SelfEmploymentPersonResult {
  std::string owner;
  double netProfit = 0;       // Schedule C + farm + K-1 earnings
  double netSEIncome = 0;     // line 6: net profit × the rules' multiplier (0 when no profit)
  double seTax = 0;           // line 12
  double deductibleHalf = 0;  // line 13
  LineItems lineItems;        // this person's "SE-3" and "SE-12"/"SE-13" or "SE-4c"
};

struct SelfEmploymentTaxOutput {
  double netSEIncome = 0;
  double seTax = 0;
  double deductibleHalf = 0;
  std::vector<SelfEmploymentPersonResult> persons;  // without their line items
};

struct SelfEmploymentTaxResult {
  SelfEmploymentTaxOutput output;
  LineItems lineItems;  // "SE-3", then "SE-12" and "SE-13", or "SE-4c", over all persons
};

// One person's Schedule SE. Social security tax applies only to the part of net earnings that
// fits under the wage base left after the person's W-2 social security wages; Medicare tax
// applies to all of it. Net earnings below 400 dollars owe nothing. Rounds to cents.
SelfEmploymentPersonResult computeSelfEmploymentTaxForPerson(double scheduleCNetProfit, double w2SSWages,
                                                             double scheduleFNetProfit, double k1Box14A,
                                                             const TaxRules& rules = defaultRules());

// Schedule SE for each person, with totals. Each spouse files an own Schedule SE; the totals
// are what the return carries (Schedule 2 line 4, Schedule 1 line 15).
SelfEmploymentTaxResult computeSelfEmploymentTax(const std::vector<SelfEmploymentPerson>& persons,
                                                 const TaxRules& rules = defaultRules());

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, SelfEmploymentPersonResult& r) {
  v.text("owner", r.owner);
  v.number("netProfit", r.netProfit);
  v.number("netSEIncome", r.netSEIncome);
  v.number("seTax", r.seTax);
  v.number("deductibleHalf", r.deductibleHalf);
}

template <class V>
void describe(V& v, SelfEmploymentTaxOutput& r) {
  v.number("netSEIncome", r.netSEIncome);
  v.number("seTax", r.seTax);
  v.number("deductibleHalf", r.deductibleHalf);
  v.list("persons", r.persons);
}

// The output under the key names the result record uses.
Json toJson(const SelfEmploymentTaxOutput& output);

}  // namespace ombrel
