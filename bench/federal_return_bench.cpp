// The federal return as the live summary runs it after every saved change: the computation
// alone for a defaults-only return and for a typical household, and the whole road from a
// workspace of about 30 documents (load, validate, federal and state return).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/computation_input.h"
#include "engine/computation_input_loader.h"
#include "engine/federal_return.h"
#include "engine/tax_rules.h"
#include "engine/workspace_return.h"
#include "frame/workspace_store.h"

namespace {

using ombrel::Json;

Json defaultsOnlyInput() {
  return Json::parse(R"({"taxYear": 2025, "filingStatus": "single",
    "primary": {"firstName": "", "lastName": "", "ssn": "000-00-0000", "dateOfBirth": "1990-01-01"}})");
}

// Two W-2s, interest, dividends, a Schedule C business, a rental and two children, filing jointly.
Json householdInput() {
  return Json::parse(R"({
    "taxYear": 2025, "filingStatus": "mfj",
    "primary": {"firstName": "Dana", "lastName": "Rivera", "ssn": "123-45-6789", "dateOfBirth": "1984-03-02"},
    "spouse": {"firstName": "Sam", "lastName": "Rivera", "ssn": "987-65-4321", "dateOfBirth": "1986-07-19"},
    "dependents": [
      {"firstName": "Ana", "lastName": "Rivera", "ssn": "111-22-3333", "dateOfBirth": "2015-05-01", "relationship": "daughter"},
      {"firstName": "Leo", "lastName": "Rivera", "ssn": "111-22-4444", "dateOfBirth": "2019-09-12", "relationship": "son"}],
    "w2s": [
      {"employer": "Harbor Co", "wages": 82000, "fedWithholding": 7800, "ssWages": 82000, "ssTax": 5084,
       "medicareWages": 82000, "medicareTax": 1189, "stateWages": 82000, "stateTax": 3500, "state": "SC"},
      {"employer": "Palmetto Clinic", "wages": 46000, "fedWithholding": 3900, "ssWages": 46000, "ssTax": 2852,
       "medicareWages": 46000, "medicareTax": 667, "isSpouse": true}],
    "income1099Int": [{"payer": "First Bank", "interest": 640}, {"payer": "Credit Union", "interest": 1200}],
    "income1099Div": [{"payer": "Index Fund", "ordinaryDividends": 2400, "qualifiedDividends": 1900, "capitalGainDist": 300}],
    "scheduleCBusinesses": [{"name": "Rivera Design", "grossReceipts": 38000, "totalExpenses": 9000, "netProfit": 29000,
                             "vehicleMiles": 1200, "homeOfficeSqFt": 150}],
    "scheduleEProperties": [{"address": "4 Oak St", "rentReceived": 18000, "totalExpenses": 21500,
                             "mortgageInterest": 7000, "depreciation": 6000}],
    "childTaxCreditQualifying": 2,
    "mortgageInterest": 14000, "propertyTaxes": 4200, "stateTaxesPaid": 6100, "cashContributions": 2500,
    "studentLoanInterest": 1800, "estimatedTaxPaid": 2000
  })");
}

void computeTyped(benchmark::State& state, const Json& json) {
  const auto input = ombrel::parseComputationInput(json);
  if (!input) {
    state.SkipWithError(input.error().c_str());
    return;
  }
  const ombrel::TaxRules& rules = **ombrel::rulesForYear(input->taxYear);
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::computeFederalReturn(*input, rules));
}

void computeWithoutValidation(benchmark::State& state, const Json& json) {
  const auto input = ombrel::parseComputationInput(json);
  if (!input) {
    state.SkipWithError(input.error().c_str());
    return;
  }
  const ombrel::TaxRules& rules = **ombrel::rulesForYear(input->taxYear);
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::computeValidatedFederalReturn(*input, rules));
}

// computeFederalReturn: validation and the 25 steps.
void BM_ComputeDefaultsOnly(benchmark::State& state) {
  computeTyped(state, defaultsOnlyInput());
}
BENCHMARK(BM_ComputeDefaultsOnly);

void BM_ComputeHousehold(benchmark::State& state) {
  computeTyped(state, householdInput());
}
BENCHMARK(BM_ComputeHousehold);

// The 25 steps alone, for a record that came out of validation.
void BM_ComputeHouseholdValidatedRecord(benchmark::State& state) {
  computeWithoutValidation(state, householdInput());
}
BENCHMARK(BM_ComputeHouseholdValidatedRecord);

// From the workspace: read about 30 documents, write the marshaller notes, validate, compute
// the federal and the South Carolina return.
void BM_LoadComputeAndStateHousehold30(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path workspace = fs::temp_directory_path() / ("ombrel-bench-return-" + std::to_string(::getpid()));
  fs::remove_all(workspace);
  fs::copy(std::string(OMBREL_FIXTURES_DIR) + "/input/household-30", workspace, fs::copy_options::recursive);
  const ombrel::WorkspaceStore store(workspace.string());
  for (auto _ : state) {
    auto computed = ombrel::computeWorkspaceReturn(store);
    if (!computed) {
      state.SkipWithError(computed.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(computed);
  }
  fs::remove_all(workspace);
}
BENCHMARK(BM_LoadComputeAndStateHousehold30)->Unit(benchmark::kMicrosecond);

}  // namespace
