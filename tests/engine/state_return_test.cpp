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

TaxComputationInput household(FilingStatus status, int dependents, int year = 2025) {
  TaxComputationInput input;
  input.taxYear = year;
  input.filingStatus = status;
  input.dependents.resize(dependents);
  return input;
}

W2Entry wagesOf(double wages, bool isSpouse) {
  W2Entry entry;
  entry.employer = "Employer";
  entry.wages = wages;
  entry.isSpouse = isSpouse;
  return entry;
}

TEST(SouthCarolina, WorksheetFromTheFederalTaxableIncome) {
  struct Row {
    const char* situation;
    int year;
    FilingStatus status;
    int dependents;
    double primaryWages, spouseWages;
    double federalTaxableIncome;
    double scTaxableIncome, scTax, scCredits, afterCredits;
  };
  const auto S = FilingStatus::Single;
  const auto J = FilingStatus::Mfj;
  const std::vector<Row> rows = {
      // 2025: 50,000 − 2 × 4,930 = 40,140, SC1040TT row 40,100-40,150 at its midpoint 40,125:
      // 3 % of (17,830 − 3,560) + 6 % of (40,125 − 17,830) = 428.10 + 1,337.70 = 1,765.80 → 1,766.
      {"single with two dependents", 2025, S, 2, 0, 0, 50'000, 40'140, 1'766, 0, 1'766},
      // Two-wage-earner credit: 0.7 % of the lower earner's 20,000 (SC Code §12-6-3330).
      {"joint, both spouses earn", 2025, J, 2, 40'000, 20'000, 50'000, 40'140, 1'766, 140, 1'626},
      {"joint, the lower earner's income capped at 50,000", 2025, J, 2, 70'000, 60'000, 50'000, 40'140, 1'766, 350, 1'416},
      {"joint, one spouse earns nothing: no credit", 2025, J, 2, 60'000, 0, 50'000, 40'140, 1'766, 0, 1'766},
      {"income inside the 0 % bracket", 2025, S, 0, 0, 0, 3'000, 3'000, 0, 0, 0},
      // Row 3,550-3,600: midpoint 3,575 is 15 above the 0 % bracket, 0.45 → 0.
      {"the row holding the 0 % bracket's top", 2025, S, 0, 0, 0, 3'560, 3'560, 0, 0, 0},
      {"the next row: 3 % of 65 = 1.95 → 2", 2025, S, 0, 0, 0, 3'600, 3'600, 2, 0, 2},
      {"dependents larger than the income", 2025, J, 3, 0, 0, 10'000, 0, 0, 0, 0},
      // 3 % of (10,025 − 3,560) = 193.95 → 194; the credit stops at the tax.
      {"joint credit larger than the tax", 2025, J, 0, 50'000, 50'000, 10'000, 10'000, 194, 194, 0},
      // From 100,000 the tax is exact: 428.10 + 6 % of 82,170.
      {"100,000 and above use the rates", 2025, S, 0, 0, 0, 100'000, 100'000, 5'358.30, 0, 5'358.30},
      // 2024: exemption 4,790, 6.2 % top rate: 416.10 + 6.2 % of (40,425 − 17,330) = 1,847.99 → 1,848.
      {"2024 figures", 2024, S, 2, 0, 0, 50'000, 40'420, 1'848, 0, 1'848},
  };
  for (const Row& row : rows) {
    TaxComputationInput input = household(row.status, row.dependents, row.year);
    if (row.primaryWages > 0) input.w2s.push_back(wagesOf(row.primaryWages, false));
    if (row.spouseWages > 0) input.w2s.push_back(wagesOf(row.spouseWages, true));
    const auto result = computeStateReturn("SC", input, federalWith(row.federalTaxableIncome));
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

TEST(SouthCarolina, AYearWithoutKnownFiguresSaysSoInsteadOfComputing) {
  const auto result = computeStateReturn("SC", household(FilingStatus::Single, 0, 2026), federalWith(50'000));
  EXPECT_EQ(result.state, "SC");
  EXPECT_FALSE(result.output);
  const Json json = toJson(result);
  EXPECT_EQ(json.at("state"), "SC");
  EXPECT_FALSE(json.contains("output"));
  EXPECT_EQ(json.at("reason"),
            "South Carolina's 2026 tax brackets and dependent exemption are not yet known, so no South Carolina worksheet "
            "was computed.");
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
  EXPECT_NEAR(result.output->scRefundOrOwed, 134, 1e-9);  // 1,900 − 1,766
  const double refund = result.output->scRefundOrOwed;
  Json expected = Json::parse(R"({"state": "SC", "output": {
      "scTaxableIncome": 40140, "scTax": 1766, "scCredits": 0, "scTaxAfterCredits": 1766, "scWithholding": 1900,
      "scRefundOrOwed": null, "lineItems": [
        {"line": "1", "description": "Federal taxable income", "value": 50000},
        {"line": "4", "description": "SC taxable income", "value": 40140},
        {"line": "6", "description": "SC income tax", "value": 1766},
        {"line": "10", "description": "Total credits", "value": 0},
        {"line": "11", "description": "Tax after credits", "value": 1766},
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
