// The review of a full household: the seven agents, the merge, the ordering and the
// audit-risk score over one computed return. The return is computed once, outside the timing;
// the review panel reruns the review whenever it opens, so this must stay far below a
// millisecond.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "agents/review.h"
#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/federal_return.h"

namespace {

// Married couple with two children and a student, wages, interest and dividends, two
// businesses with home offices, a rental, share and home sales, a pension, business property,
// an HSA and itemizable deductions: most rules have something to look at.
constexpr const char* kFullHousehold = R"({
  "taxYear": 2025,
  "filingStatus": "mfj",
  "primary": {"firstName": "Alex", "lastName": "Rivera", "ssn": "123-45-6789", "dateOfBirth": "1968-03-14"},
  "spouse": {"firstName": "Sam", "lastName": "Rivera", "ssn": "987-65-4321", "dateOfBirth": "1970-09-02"},
  "dependents": [
    {"firstName": "Mia", "lastName": "Rivera", "ssn": "111-22-3333", "dateOfBirth": "2012-05-01", "relationship": "daughter", "monthsLived": 12},
    {"firstName": "Leo", "lastName": "Rivera", "ssn": "444-55-6666", "dateOfBirth": "2006-07-19", "relationship": "son", "monthsLived": 12, "isFullTimeStudent": true}
  ],
  "w2s": [
    {"employer": "Acme Corp", "wages": 148000, "fedWithholding": 21000, "ssWages": 148000, "ssTax": 9176, "medicareWages": 148000, "medicareTax": 2146},
    {"employer": "City Hospital", "wages": 62000, "fedWithholding": 6400, "ssWages": 62000, "ssTax": 3844, "medicareWages": 62000, "medicareTax": 899, "isSpouse": true}
  ],
  "income1099Int": [{"payer": "First Bank", "interest": 1850}],
  "income1099Div": [{"payer": "Index Fund", "ordinaryDividends": 24000, "qualifiedDividends": 19000, "capitalGainDist": 1200}],
  "income1099NEC": [{"payer": "Design Client", "nonemployeeCompensation": 6000}],
  "scheduleCBusinesses": [
    {"name": "Rivera Design Studio", "grossReceipts": 48000, "totalExpenses": 31000, "netProfit": 17000, "homeOfficeSqFt": 200},
    {"name": "Weekend Pottery", "grossReceipts": 12000, "totalExpenses": 11000, "netProfit": 1000, "homeOfficeSqFt": 120, "isSpouse": true}
  ],
  "scheduleEProperties": [
    {"address": "12 Elm St", "rentReceived": 24000, "totalExpenses": 31000, "mortgageInterest": 9000, "depreciation": 8000}
  ],
  "capitalGainTransactions": [
    {"description": "Sale of principal residence", "dateAcquired": "2014-06-01", "dateSold": "2025-05-20", "proceeds": 640000, "costBasis": 410000, "isShortTerm": false},
    {"description": "Acme Startup Inc. shares", "dateAcquired": "2019-01-10", "dateSold": "2025-08-01", "proceeds": 2000, "costBasis": 12000, "isShortTerm": false},
    {"description": "100 sh Index ETF", "dateAcquired": "2025-01-10", "dateSold": "2025-09-01", "proceeds": 15000, "costBasis": 12500, "isShortTerm": true}
  ],
  "form1099RDistributions": [{"payer": "Old 401k", "grossDistribution": 12000, "taxableAmount": 12000, "distributionCode": "7"}],
  "depreciableAssets": [{"description": "Kiln", "dateAcquired": "2025-03-01", "cost": 6000, "method": "MACRS", "recoveryPeriod": 7, "convention": "half-year", "priorDepreciation": 0}],
  "form4797Sales": [{"description": "Delivery van", "dateAcquired": "2019-04-01", "dateSold": "2025-04-01", "proceeds": 18000, "costBasis": 30000, "accumulatedDepreciation": 20000, "propertyType": "1231"}],
  "mortgageInterest": 14000,
  "propertyTaxes": 9000,
  "stateTaxesPaid": 14000,
  "cashContributions": 6000,
  "noncashContributions": 1500,
  "medicalExpenses": 3000,
  "hsaContributions": 3000,
  "hsaCoverageType": "family",
  "studentLoanInterest": 1200,
  "childTaxCreditQualifying": 1,
  "childcareExpenses": 4000,
  "childcareQualifyingPersons": 1,
  "educationStudents": [{"name": "Leo Rivera", "qualifiedExpenses": 9000, "isAOCEligible": true, "yearsClaimedAOC": 1}],
  "estimatedTaxPaid": 0
})";

struct Household {
  ombrel::TaxComputationInput input;
  ombrel::TaxComputationResult result;
};

const Household& fullHousehold() {
  static const Household household = [] {
    auto input = ombrel::parseComputationInput(ombrel::Json::parse(kFullHousehold));
    if (!input) {
      std::cerr << "review_bench: " << input.error() << "\n";
      std::exit(1);
    }
    const auto result = ombrel::computeValidatedFederalReturn(*input);
    return Household{*input, result};
  }();
  return household;
}

void BM_ReviewFullHousehold(benchmark::State& state) {
  const Household& household = fullHousehold();
  std::size_t findings = 0;
  std::map<std::string, double> agentMs;  // summed over the iterations, reported per run
  for (auto _ : state) {
    const ombrel::ReviewResult review = ombrel::runReview(household.input, household.result);
    findings = review.findings.size();
    for (const auto& [agent, ms] : review.timing.agentTimings) agentMs[agent] += ms;
    benchmark::DoNotOptimize(review);
  }
  state.counters["findings"] = static_cast<double>(findings);
  for (const auto& [agent, ms] : agentMs) {
    state.counters[agent + "_us"] = benchmark::Counter(ms * 1000, benchmark::Counter::kAvgIterations);
  }
}
BENCHMARK(BM_ReviewFullHousehold)->Unit(benchmark::kMicrosecond);

}  // namespace
