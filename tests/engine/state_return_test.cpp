#include "engine/state_return.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrel {
namespace {

TEST(ResidentState, ReadsTheFirstNonBlankStateElseTheStateField) {
  struct Row {
    const char* taxpayer;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {R"({"states": ["  ", " sc "]})", "SC"},
      {R"({"state": "nc"})", "NC"},
      {R"({"states": [42, "ga"], "state": "sc"})", "GA"},
      {R"({"states": ["", "  "], "state": " va"})", "VA"},
      {R"({"states": "sc", "state": 7})", ""},
      {R"({})", ""},
      {R"([])", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(residentStateOf(Json::parse(row.taxpayer)), row.expected) << row.taxpayer;
}

TaxComputationResult federalWith(double taxableIncome) {
  TaxComputationResult federal;
  federal.taxableIncome = taxableIncome;
  federal.agi = taxableIncome + 15'750;
  return federal;
}

TaxComputationInput household(FilingStatus status, int dependents) {
  TaxComputationInput input;
  input.taxYear = 2025;
  input.filingStatus = status;
  input.dependents.resize(dependents);
  return input;
}

TEST(SouthCarolina, WorksheetFromTheFederalTaxableIncome) {
  struct Row {
    const char* situation;
    FilingStatus status;
    int dependents;
    double federalTaxableIncome;
    double scTaxableIncome, scTax, scCredits, afterCredits;
  };
  const std::vector<Row> rows = {
      // 50,000 − 2 × 4,620 = 40,760; 3 % of 13,870 + 6 % of 23,430 = 416.10 + 1,405.80.
      {"single with two dependents", FilingStatus::Single, 2, 50'000, 40'760, 1'821.90, 0, 1'821.90},
      {"the same, filing jointly", FilingStatus::Mfj, 2, 50'000, 40'760, 1'821.90, 350, 1'471.90},
      {"income inside the 0 % bracket", FilingStatus::Single, 0, 3'000, 3'000, 0, 0, 0},
      {"dependents larger than the income", FilingStatus::Mfj, 3, 10'000, 0, 0, 0, 0},
      {"joint credit larger than the tax", FilingStatus::Mfj, 0, 10'000, 10'000, 196.20, 196.20, 0},
  };
  for (const Row& row : rows) {
    const auto result = computeStateReturn("SC", household(row.status, row.dependents), federalWith(row.federalTaxableIncome));
    ASSERT_EQ(result.state, "SC") << row.situation;
    ASSERT_TRUE(result.output) << row.situation;
    const SouthCarolinaOutput& sc = *result.output;
    EXPECT_DOUBLE_EQ(sc.scTaxableIncome, row.scTaxableIncome) << row.situation;
    EXPECT_DOUBLE_EQ(sc.scTax, row.scTax) << row.situation;
    EXPECT_DOUBLE_EQ(sc.scCredits, row.scCredits) << row.situation;
    EXPECT_DOUBLE_EQ(sc.scTaxAfterCredits, row.afterCredits) << row.situation;
    EXPECT_DOUBLE_EQ(sc.scRefundOrOwed, -row.afterCredits) << row.situation;
  }
}

TEST(SouthCarolina, CountsWithholdingOfSouthCarolinaAndUnstatedW2sAndEstimatedPayments) {
  TaxComputationInput input = household(FilingStatus::Single, 2);
  auto w2 = [](double fedWithholding, double stateTax, std::optional<std::string> state) {
    W2Entry entry;
    entry.employer = "Employer";
    entry.fedWithholding = fedWithholding;
    entry.stateTax = stateTax;
    entry.state = std::move(state);
    return entry;
  };
  input.w2s.push_back(w2(100, 900, " sc"));
  input.w2s.push_back(w2(200, 400, std::nullopt));
  input.w2s.push_back(w2(300, 5'000, "NC"));
  const Json payments = {{"estimatedStateTaxPaid", "600"}};

  const StateReturnInput stateInput = stateReturnInput("SC", input, federalWith(50'000), payments);
  EXPECT_DOUBLE_EQ(stateInput.fedWithholding, 600);
  EXPECT_DOUBLE_EQ(stateInput.stateWithholding, 1'300);
  EXPECT_DOUBLE_EQ(stateInput.estimatedStateTaxPaid, 600);

  const auto result = computeStateReturn("SC", input, federalWith(50'000), payments);
  ASSERT_TRUE(result.output);
  EXPECT_DOUBLE_EQ(result.output->scWithholding, 1'900);
  EXPECT_NEAR(result.output->scRefundOrOwed, 78.10, 1e-9);  // 1,900 − 1,821.90
  const double refund = result.output->scRefundOrOwed;
  Json expected = Json::parse(R"({"state": "SC", "output": {
      "scTaxableIncome": 40760, "scTax": 1821.9, "scCredits": 0, "scTaxAfterCredits": 1821.9, "scWithholding": 1900,
      "scRefundOrOwed": null, "lineItems": [
        {"line": "1", "description": "Federal taxable income", "value": 50000},
        {"line": "4", "description": "SC taxable income", "value": 40760},
        {"line": "6", "description": "SC income tax", "value": 1821.9},
        {"line": "10", "description": "Total credits", "value": 0},
        {"line": "11", "description": "Tax after credits", "value": 1821.9},
        {"line": "17", "description": "Total payments", "value": 1900},
        {"line": "20", "description": "Refund", "value": null}]}})");
  expected["output"]["scRefundOrOwed"] = refund;
  expected["output"]["lineItems"][6]["value"] = refund;
  EXPECT_EQ(toJson(result), expected);

  const auto owed = computeStateReturn("SC", household(FilingStatus::Single, 0), federalWith(50'000));
  ASSERT_TRUE(owed.output);
  EXPECT_EQ(owed.output->lineItems.back().line, "20");
  EXPECT_EQ(owed.output->lineItems.back().description, "Amount owed");
  EXPECT_GT(owed.output->lineItems.back().value, 0);
}

TEST(StateReturn, EveryOtherStateAndNoStateGiveTheUnsupportedMarker) {
  for (const std::string code : {"NC", "", "sc"}) {
    const auto result = computeStateReturn(code, household(FilingStatus::Single, 0), federalWith(50'000));
    EXPECT_EQ(result.state, "UNSUPPORTED") << code;
    EXPECT_FALSE(result.output) << code;
    EXPECT_EQ(toJson(result), (Json{{"state", "UNSUPPORTED"}, {"stateCode", code}})) << code;
  }
}

}  // namespace
}  // namespace ombrel
