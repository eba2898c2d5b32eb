#include "engine/federal_return.h"

#include <gtest/gtest.h>

#include "core/money.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/calculators/form8962.h"
#include "engine/computation_input_loader.h"
#include "engine/tax_rules.h"
#include "engine/tax_table.h"
#include "engine/workspace_return.h"
#include "frame/workspace_store.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

// `expected` is a part of `actual`: objects need only the listed keys, arrays match element
// by element, amounts to the cent. Returns where they first differ, or "".
std::string partDifference(const Json& expected, const Json& actual, const std::string& path) {
  if (expected.is_number() && actual.is_number()) {
    return std::fabs(expected.get<double>() - actual.get<double>()) < 0.005
               ? ""
               : path + ": expected " + expected.dump() + ", got " + actual.dump();
  }
  if (expected.is_object()) {
    if (!actual.is_object()) return path + ": expected an object, got " + actual.dump();
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) return path + "." + key + ": missing";
      if (auto m = partDifference(value, actual.at(key), path + "." + key); !m.empty()) return m;
    }
    return "";
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) {
      return path + ": expected " + std::to_string(expected.size()) + " elements, got " + actual.dump();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (auto m = partDifference(expected[i], actual[i], path + "[" + std::to_string(i) + "]"); !m.empty()) return m;
    }
    return "";
  }
  return expected == actual ? "" : path + ": expected " + expected.dump() + ", got " + actual.dump();
}

// `lines` appear in the line items in this order, with others between them allowed.
std::string missingLines(const Json& lines, const Json& lineItems) {
  std::size_t at = 0;
  for (const Json& wanted : lines) {
    while (at < lineItems.size() && !partDifference(wanted, lineItems[at], "").empty()) ++at;
    if (at == lineItems.size()) return "line not found in order: " + wanted.dump();
    ++at;
  }
  return "";
}

// Each case is a tiny workspace under tests/fixtures/returns/<name>/data with an
// expected.json beside it: "federal", "residentState" and "stateReturn" as parts of the
// command's JSON, "lines" that must appear in order, "lineCounts" per identifier, and
// "absent" result records.
class WholeReturn : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeReturn, MatchesItsExpectedLinesAndRecords) {
  const std::string fixture = testing::fixturePath("returns/" + GetParam());
  const Json expected = Json::parse(testing::readFile(fixture + "/expected.json"));
  // Loading writes the marshaller notes into the workspace: work on a copy.
  const testing::TempDir workspace;
  fs::copy(fixture + "/data", workspace.file("data"), fs::copy_options::recursive);

  const auto computed = computeWorkspaceReturn(WorkspaceStore(workspace.path()));
  ASSERT_TRUE(computed) << computed.error();
  const Json actual = toJson(*computed);

  for (const char* key : {"federal", "residentState", "stateReturn"}) {
    if (expected.contains(key)) {
      EXPECT_EQ(partDifference(expected.at(key), actual.at(key), key), "");
    }
  }
  if (expected.contains("lines")) {
    EXPECT_EQ(missingLines(expected.at("lines"), actual.at("federal").at("lineItems")), "");
  }
  if (expected.contains("lineCounts")) {
    for (const auto& [line, count] : expected.at("lineCounts").items()) {
      int found = 0;
      for (const Json& item : actual.at("federal").at("lineItems")) found += item.at("line") == line ? 1 : 0;
      EXPECT_EQ(found, count.get<int>()) << line;
    }
  }
  if (expected.contains("absent")) {
    for (const Json& key : expected.at("absent")) EXPECT_FALSE(actual.at("federal").contains(key)) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WholeReturn,
                         ::testing::Values("defaults-only", "w2-owes", "nec-only", "business", "mfs-capital-loss",
                                           "social-security", "student-loan", "credits-exceed-tax", "ptc-repayment",
                                           "sehi-marketplace", "schedule-1a", "medicare-withheld", "retirement",
                                           "self-employed-couple", "care-2026"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// A minimal valid input as JSON, 2025, single.
Json baseInput() {
  return Json::parse(R"({"taxYear": 2025, "filingStatus": "single",
    "primary": {"firstName": "Ada", "lastName": "Lane", "ssn": "123-45-6789", "dateOfBirth": "1980-01-01"}})");
}

TaxComputationResult compute(const Json& input) {
  const auto rules = rulesForYear(input.at("taxYear").get<int>());
  EXPECT_TRUE(rules) << rules.error();
  const auto result = computeFederalReturn(input, **rules);
  EXPECT_TRUE(result) << result.error();
  return result ? *result : TaxComputationResult{};
}

bool hasLinePrefix(const TaxComputationResult& result, const std::string& prefix) {
  for (const LineItem& item : result.lineItems) {
    if (item.line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(FederalReturn, AnInvalidInputFailsWithTheValidatorsMessage) {
  Json input = baseInput();
  input["primary"]["ssn"] = "123 45 6789";
  const auto result = computeFederalReturn(input);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "primary.ssn: SSN must be XXX-XX-XXXX format");

  // A typed record built in code is checked the same way.
  auto typed = parseComputationInput(baseInput());
  ASSERT_TRUE(typed);
  TaxComputationInput record = *typed;
  W2Entry negative;
  negative.employer = "Harbor";
  negative.wages = -5;
  record.w2s.push_back(negative);
  const auto fromRecord = computeFederalReturn(record);
  ASSERT_FALSE(fromRecord);
  EXPECT_NE(fromRecord.error().find("w2s[0].wages"), std::string::npos) << fromRecord.error();
}

TEST(FederalReturn, ChoosesTheDeductionAsTheTaxpayerAsked) {
  struct Row {
    const char* situation;
    double mortgageInterest;
    const char* method;  // "" for none
    bool itemized;
    double deduction;
  };
  // 2025 single standard deduction: 15,750.
  const std::vector<Row> rows = {
      {"a tie takes the standard deduction", 15'750, "", false, 15'750},
      {"a tie itemizes when asked", 15'750, "itemized", true, 15'750},
      {"more than the standard deduction itemizes", 16'000, "", true, 16'000},
      {"standard when asked, whatever Schedule A says", 30'000, "standard", false, 15'750},
      {"itemized when asked, even below the standard deduction", 5'000, "itemized", true, 5'000},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["w2s"] = Json::parse(R"([{"employer": "Harbor", "wages": 90000, "fedWithholding": 0, "ssWages": 90000,
        "ssTax": 0, "medicareWages": 90000, "medicareTax": 0}])");
    input["mortgageInterest"] = row.mortgageInterest;
    if (*row.method) input["deductionMethod"] = row.method;
    const TaxComputationResult result = compute(input);
    EXPECT_EQ(result.isItemized, row.itemized) << row.situation;
    const LineItem* line12 = result.findLine("12");
    ASSERT_NE(line12, nullptr) << row.situation;
    EXPECT_DOUBLE_EQ(line12->value, row.deduction) << row.situation;
    EXPECT_EQ(line12->description, row.itemized ? "Itemized deductions (Schedule A)" : "Standard deduction") << row.situation;
    EXPECT_EQ(hasLinePrefix(result, "A-"), row.itemized) << row.situation;
  }
}

TEST(FederalReturn, AlternativeMinimumTaxAddsBackTheDeductionTaken) {
  struct Row {
    const char* situation;
    double stateTaxes;
    double mortgageInterest;
    double amt;
  };
  // 2025 single, wages 100,000, AMT adjustments 100,000; exemption 88,100, 26% below 239,100.
  const std::vector<Row> rows = {
      // TI 84,250, Tax Table 13,455 (row midpoint 84,275); AMTI 84,250 + 15,750 + 100,000 =
      // 200,000 -> 29,094.00.
      {"the standard deduction is added back (Form 6251 line 2a)", 0, 0, 15'639},
      // TI 68,000, Tax Table 9,880 (midpoint 68,025); AMTI 68,000 + 12,000 taxes + 100,000 =
      // 180,000 -> 23,894.00.
      {"itemized: the Schedule A taxes are added back", 12'000, 20'000, 14'014},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["w2s"] = Json::parse(R"([{"employer": "Harbor", "wages": 100000, "fedWithholding": 0, "ssWages": 100000,
        "ssTax": 0, "medicareWages": 100000, "medicareTax": 0}])");
    input["amtAdjustments"] = 100'000;
    input["stateTaxesPaid"] = row.stateTaxes;
    input["mortgageInterest"] = row.mortgageInterest;
    const TaxComputationResult result = compute(input);
    const LineItem* amt = result.findLine("17-AMT");
    ASSERT_NE(amt, nullptr) << row.situation;
    EXPECT_DOUBLE_EQ(amt->value, row.amt) << row.situation;
  }
}

TEST(FederalReturn, TraditionalIraLimitFollowsTheYearsRules) {
  struct Row {
    int year;
    const char* dateOfBirth;
    double deduction;
  };
  // Contribution 9,000: the limit is the year's `ira` amounts, with the catch-up from age 50.
  const std::vector<Row> rows = {
      {2024, "1980-06-01", 7'000}, {2025, "1975-12-31", 8'000}, {2025, "1976-01-01", 7'000},
      {2026, "1990-01-01", 7'500}, {2026, "1970-01-01", 8'600},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["taxYear"] = row.year;
    input["primary"]["dateOfBirth"] = row.dateOfBirth;
    input["w2s"] = Json::parse(R"([{"employer": "Harbor", "wages": 60000, "fedWithholding": 0, "ssWages": 60000,
        "ssTax": 0, "medicareWages": 60000, "medicareTax": 0}])");
    input["traditionalIRAContribution"] = 9'000;
    const TaxComputationResult result = compute(input);
    const LineItem* ira = result.findLine("10-IRA");
    ASSERT_NE(ira, nullptr) << row.year << " " << row.dateOfBirth;
    EXPECT_DOUBLE_EQ(ira->value, row.deduction) << row.year << " " << row.dateOfBirth;
  }
}

TEST(FederalReturn, NetSection1231GainIsTaxedAtCapitalGainRates) {
  // A §1231 building held for years and sold at a gain of 100,000 beside 50,000 of wages: the
  // gain is long-term capital gain and takes the worksheet's 0 % and 15 % bands, not the
  // ordinary brackets.
  Json input = baseInput();
  input["w2s"] = Json::parse(R"([{"employer": "Harbor", "wages": 50000, "fedWithholding": 0, "ssWages": 50000,
      "ssTax": 0, "medicareWages": 50000, "medicareTax": 0}])");
  input["form4797Sales"] = Json::parse(R"([{"description": "Warehouse land", "dateAcquired": "2010-01-01",
      "dateSold": "2025-06-01", "proceeds": 150000, "costBasis": 50000, "accumulatedDepreciation": 0,
      "propertyType": "1231"}])");
  const TaxComputationResult result = compute(input);
  const TaxRules& rules = **rulesForYear(2025);
  ASSERT_TRUE(result.form4797);
  EXPECT_DOUBLE_EQ(result.form4797->section1231Gain, 100'000);
  EXPECT_DOUBLE_EQ(result.findLine("7")->value, 100'000);
  EXPECT_DOUBLE_EQ(result.taxableIncome, 150'000 - 15'750);
  const LineItem* tax = result.findLine("16");
  EXPECT_EQ(tax->description, "Tax (Qualified Dividend/LTCG worksheet)");
  // Ordinary part 34,250 from the Tax Table (midpoint 34,275); 14,100 of the gain at 0 % (up to
  // 48,350), 85,900 at 15 %.
  EXPECT_NEAR(tax->value, wholeDollars(bracketTax(34'275, FilingStatus::Single, rules)) + 0.15 * 85'900, 0.005);
}

TEST(FederalReturn, CleanEnergyCarryforwardKeepsWhatTheChildCreditLeavesUnused) {
  // 40,000 of wages, single, one child: Tax Table tax 2,675 (row 24,250-24,300), of which the
  // 2,200 child credit takes first; the 3,000 clean energy credit can use the 475 left and
  // carries 2,525 forward.
  Json input = baseInput();
  input["w2s"] = Json::parse(R"([{"employer": "Harbor", "wages": 40000, "fedWithholding": 0, "ssWages": 40000,
      "ssTax": 0, "medicareWages": 40000, "medicareTax": 0}])");
  input["dependents"] = Json::parse(R"([{"firstName": "Rae", "lastName": "Lane", "ssn": "111-22-3333",
      "dateOfBirth": "2015-03-01", "relationship": "daughter"}])");
  input["childTaxCreditQualifying"] = 1;
  input["energyCredits"] = {{"solarElectric", 10'000}};
  const TaxComputationResult result = compute(input);
  EXPECT_DOUBLE_EQ(result.findLine("16")->value, 2'675);
  ASSERT_TRUE(result.unusedCleanEnergyCarryforward);
  EXPECT_DOUBLE_EQ(*result.unusedCleanEnergyCarryforward, 2'525);
  const LineItem* carryforward = result.findLine("5695-CFW");
  ASSERT_NE(carryforward, nullptr);
  EXPECT_DOUBLE_EQ(carryforward->value, 2'525);
  EXPECT_DOUBLE_EQ(result.findLine("24")->value, 0);
}

TEST(FederalReturn, LifetimeLearningCreditWithoutTaxIsReportedLost) {
  Json input = baseInput();
  input["w2s"] = Json::parse(R"([{"employer": "Harbor", "wages": 10000, "fedWithholding": 0, "ssWages": 10000,
      "ssTax": 0, "medicareWages": 10000, "medicareTax": 0}])");
  input["educationStudents"] = Json::parse(R"([{"name": "Ada Lane", "qualifiedExpenses": 10000, "isAOCEligible": false,
      "yearsClaimedAOC": 0}])");
  const TaxComputationResult result = compute(input);
  const LineItem* lost = result.findLine("29-EDU-LLC-LOST");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->description, "LLC credit $2000 lost — insufficient tax liability; no carryforward under IRC §25A");
  EXPECT_DOUBLE_EQ(lost->value, 2'000);
  EXPECT_DOUBLE_EQ(result.findLine("24")->value, 0);
}

}  // namespace
}  // namespace ombrel

namespace ombrel {
namespace {

Json w2(double wages, double medicareWages) {
  return Json{{"employer", "Harbor"},           {"wages", wages},  {"fedWithholding", 0}, {"ssWages", wages}, {"ssTax", 0},
              {"medicareWages", medicareWages}, {"medicareTax", 0}};
}

double lineValue(const TaxComputationResult& result, const std::string& line) {
  const LineItem* item = result.findLine(line);
  return item ? item->value : 0.0;
}

TEST(FederalReturn, StudentLoanPhaseOutFollowsTheYearsRange) {
  struct Row {
    int year;
    const char* status;
    double wages;
    double deduction;
  };
  // 2,500 of interest; IRC §221(b)(2) ranges: 2024 80,000-95,000 (mfj 165,000-195,000),
  // 2025 85,000-100,000 (mfj 170,000-200,000).
  const std::vector<Row> rows = {
      {2024, "single", 80'000, 2'500}, {2024, "single", 87'500, 1'250},    {2024, "single", 95'000, 0},
      {2025, "single", 85'000, 2'500}, {2025, "single", 87'500, 2'083.33}, {2025, "single", 100'000, 0},
      {2025, "mfj", 170'000, 2'500},   {2025, "mfj", 185'000, 1'250},      {2025, "mfj", 200'000, 0},
      {2025, "mfs", 10'000, 0},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["taxYear"] = row.year;
    input["filingStatus"] = row.status;
    input["w2s"] = Json::array({w2(row.wages, row.wages)});
    input["studentLoanInterest"] = 2'500;
    EXPECT_DOUBLE_EQ(lineValue(compute(input), "10-SL"), row.deduction) << row.year << " " << row.status << " " << row.wages;
  }
}

TEST(FederalReturn, TaxExemptInterestCountsInTheSocialSecurityWorksheet) {
  struct Row {
    const char* situation;
    double pension;
    double taxExempt;
    double taxable;
  };
  // Single, 30,000 of benefits. Worksheet line 4 adds Form 1040 line 2a (IRC §86(b)(2)(B)):
  // provisional 20,000 + 10,000 + 15,000 = 45,000 → 4,500 + 85 % of 11,000 = 13,850.
  const std::vector<Row> rows = {
      {"pension only", 20'000, 0, 5'350},
      {"pension and tax-exempt interest", 20'000, 10'000, 13'850},
      {"21,000 of pension and 10,000 tax-exempt", 21'000, 10'000, 14'700},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["socialSecurityBenefits"] = 30'000;
    input["form1099RDistributions"] = Json::parse(R"([{"payer": "Plan", "distributionCode": "7"}])");
    input["form1099RDistributions"][0]["grossDistribution"] = row.pension;
    input["form1099RDistributions"][0]["taxableAmount"] = row.pension;
    if (row.taxExempt > 0) {
      input["income1099Int"] =
          Json::array({Json{{"payer", "City bonds"}, {"interest", 0}, {"taxExemptInterest", row.taxExempt}}});
    }
    const TaxComputationResult result = compute(input);
    EXPECT_DOUBLE_EQ(lineValue(result, "6b"), row.taxable) << row.situation;
    EXPECT_DOUBLE_EQ(lineValue(result, "2a"), row.taxExempt) << row.situation;
  }
}

TEST(FederalReturn, AdditionalMedicareTaxUsesMedicareWages) {
  struct Row {
    const char* situation;
    double wages;
    double medicareWages;
    double tax;
  };
  // Form 8959 line 1 is W-2 box 5; a 401(k) deferral leaves box 1 lower.
  const std::vector<Row> rows = {
      {"box 5 above box 1: 0.9 % of 53,500", 230'000, 253'500, 481.50},
      {"box 5 at the threshold", 190'000, 200'000, 0},
      {"box 5 one dollar above", 190'000, 200'001, 0.01},
      {"box 5 not recorded: box 1 stands in", 250'000, 0, 450},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["w2s"] = Json::array({w2(row.wages, row.medicareWages)});
    const TaxComputationResult result = compute(input);
    EXPECT_DOUBLE_EQ(result.form8959AdditionalMedicareTax.value_or(0.0), row.tax) << row.situation;
  }
}

TEST(FederalReturn, TaxBelow100000ComesFromTheTaxTable) {
  // 60,000 of wages, 2025 single: taxable income 44,250, Tax Table row 44,250-44,300 → 5,075
  // (exact brackets would give 5,071.50).
  Json input = baseInput();
  input["w2s"] = Json::array({w2(60'000, 60'000)});
  const TaxComputationResult result = compute(input);
  EXPECT_DOUBLE_EQ(result.taxableIncome, 44'250);
  EXPECT_DOUBLE_EQ(lineValue(result, "16"), 5'075);

  // With qualified dividends the worksheet's ordinary part comes from the table as well:
  // 50,000 of wages and 10,000 of dividends → taxable 44,250, ordinary 34,250: row 34,250-34,300
  // = 1,192.50 + 12 % of 22,350 = 3,874.50 → 3,875; the dividends fit the 0 % band.
  input["income1099Div"] = Json::array({Json{{"payer", "Fund"}, {"ordinaryDividends", 10'000}, {"qualifiedDividends", 10'000}}});
  input["w2s"] = Json::array({w2(50'000, 50'000)});
  const TaxComputationResult withDividends = compute(input);
  EXPECT_DOUBLE_EQ(withDividends.taxableIncome, 44'250);
  EXPECT_DOUBLE_EQ(lineValue(withDividends, "16"), 3'875);
}

TEST(FederalReturn, EarnedIncomeCreditAgeTestCountsTheDayBeforeTheBirthday) {
  struct Row {
    const char* dateOfBirth;
    bool credit;
  };
  // No qualifying child, 2025: at least 25 at the end of the year means born before
  // January 2, 2001; under 65 means born after January 1, 1961.
  const std::vector<Row> rows = {
      {"2001-01-01", true},
      {"2001-01-02", false},
      {"1961-01-02", true},
      {"1961-01-01", false},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["primary"]["dateOfBirth"] = row.dateOfBirth;
    input["w2s"] = Json::array({w2(8'000, 8'000)});
    EXPECT_EQ(lineValue(compute(input), "27") > 0, row.credit) << row.dateOfBirth;
  }
}

TEST(FederalReturn, CapitalGainDistributionsNetOnScheduleDLine13) {
  struct Row {
    const char* situation;
    double shortTerm;  // one sale's gain (negative: loss)
    double longTerm;
    double priorCarryover;
    double distributions;
    double line7;
    double carryover;
    double longTermGainTaxedAtCapitalRates;  // Schedule D lines 15 and 16, the smaller, not below 0
  };
  const std::vector<Row> rows = {
      {"short-term loss larger than the distributions", -10'000, 0, 0, 5'000, -3'000, 2'000, 0},
      {"long-term loss absorbs the distributions", 10'000, -8'000, 0, 5'000, 7'000, 0, 0},
      {"distributions beside a long-term gain", 0, 4'000, 0, 5'000, 9'000, 0, 9'000},
      {"a carried-over loss nets with the distributions alone", 0, 0, 6'000, 5'000, -1'000, 0, 0},
      {"distributions without Schedule D go to line 7", 0, 0, 0, 5'000, 5'000, 0, 5'000},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    // Wages put the ordinary income above the 0 % band, so every preferential dollar is at 15 %.
    input["w2s"] = Json::array({w2(100'000, 100'000)});
    input["income1099Div"] = Json::array(
        {Json{{"payer", "Fund"}, {"ordinaryDividends", 0}, {"qualifiedDividends", 0}, {"capitalGainDist", row.distributions}}});
    Json sales = Json::array();
    auto sale = [&](double gain, bool shortTerm) {
      sales.push_back(Json{{"description", shortTerm ? "Short" : "Long"},
                           {"dateSold", "2025-06-01"},
                           {"proceeds", 20'000 + gain},
                           {"costBasis", 20'000},
                           {"isShortTerm", shortTerm}});
    };
    if (row.shortTerm != 0) sale(row.shortTerm, true);
    if (row.longTerm != 0) sale(row.longTerm, false);
    input["capitalGainTransactions"] = sales;
    if (row.priorCarryover > 0) input["capitalLossCarryover"] = row.priorCarryover;
    const TaxComputationResult result = compute(input);
    EXPECT_DOUBLE_EQ(lineValue(result, "7"), row.line7) << row.situation;
    EXPECT_DOUBLE_EQ(result.scheduleD ? result.scheduleD->carryoverToNextYear : 0.0, row.carryover) << row.situation;
    // Tax on the ordinary part from the Tax Table plus 15 % of the preferential gain (the
    // qualified dividends and capital gain tax worksheet, all above the 0 % band here).
    const double taxable = result.taxableIncome;
    const double preferential = row.longTermGainTaxedAtCapitalRates;
    if (preferential == 0) {
      EXPECT_DOUBLE_EQ(lineValue(result, "16"), taxFromTableOrBrackets(taxable, FilingStatus::Single, **rulesForYear(2025)))
          << row.situation;
    } else {
      EXPECT_DOUBLE_EQ(
          lineValue(result, "16"),
          taxFromTableOrBrackets(taxable - preferential, FilingStatus::Single, **rulesForYear(2025)) + preferential * 0.15)
          << row.situation;
    }
  }
}

TEST(FederalReturn, DependentCareCreditOnAJointReturnNeedsTheSpousesEarnings) {
  struct Row {
    const char* situation;
    double spouseWages;
    double studentMonths;
    double credit;
  };
  // 60,000 of the taxpayer's wages, 3,000 of care for one child: 20 % of the line 6 amount.
  const std::vector<Row> rows = {
      {"spouse without earnings: no credit", 0, 0, 0},           {"spouse earning 2,000 limits the expenses", 2'000, 0, 400},
      {"spouse earning more than the expenses", 20'000, 0, 600}, {"spouse a student all year: 250 a month", 0, 12, 600},
      {"spouse a student for 4 months: 1,000", 0, 4, 200},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["filingStatus"] = "mfj";
    input["spouse"] = Json{{"firstName", "Ben"}, {"lastName", "Lane"}, {"ssn", "123-45-6780"}, {"dateOfBirth", "1981-01-01"}};
    Json w2s = Json::array({w2(60'000, 60'000)});
    if (row.spouseWages > 0) {
      Json spouse = w2(row.spouseWages, row.spouseWages);
      spouse["isSpouse"] = true;
      w2s.push_back(spouse);
    }
    input["w2s"] = w2s;
    input["childcareExpenses"] = 3'000;
    input["childcareQualifyingPersons"] = 1;
    if (row.studentMonths > 0) input["spouseStudentOrDisabledMonths"] = row.studentMonths;
    EXPECT_DOUBLE_EQ(lineValue(compute(input), "31-2441"), row.credit) << row.situation;
  }
}

TEST(FederalReturn, DependentCareOnASeparateReturnAndBenefitsOverTheExclusion) {
  struct Row {
    const char* situation;
    int year;
    const char* status;
    bool livedApart;
    double persons, expenses, benefits;
    double credit, line1e;
  };
  // 60,000 of wages; the taxable benefits of line 1e join the wages.
  const std::vector<Row> rows = {
      {"separate, living together: no credit", 2025, "mfs", false, 1, 3'000, 0, 0, 0},
      {"separate, lived apart: credit as unmarried", 2025, "mfs", true, 1, 3'000, 0, 600, 0},
      {"separate, together: benefits over 2,500 taxed", 2025, "mfs", false, 1, 6'000, 4'000, 0, 1'500},
      {"single: 5,000 excluded, the rest of the limit", 2025, "single", false, 2, 9'000, 6'000, 200, 1'000},
      {"2026 single at 60,000: the 35 % floor of the first phase-down", 2026, "single", false, 1, 3'000, 0, 1'050, 0},
      {"2026 separate, together: 3,750 excluded", 2026, "mfs", false, 1, 8'000, 5'000, 0, 1'250},
      {"2026 single: 7,500 excluded leaves no credit", 2026, "single", false, 2, 9'000, 7'500, 0, 0},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["taxYear"] = row.year;
    input["filingStatus"] = row.status;
    input["w2s"] = Json::array({w2(60'000, 60'000)});
    input["childcareExpenses"] = row.expenses;
    input["childcareQualifyingPersons"] = row.persons;
    if (row.benefits > 0) input["dependentCareBenefits"] = row.benefits;
    if (row.livedApart) input["livedApartFromSpouse"] = true;
    const TaxComputationResult result = compute(input);
    EXPECT_DOUBLE_EQ(lineValue(result, "31-2441"), row.credit) << row.situation;
    EXPECT_DOUBLE_EQ(lineValue(result, "1e-2441"), row.line1e) << row.situation;
    EXPECT_DOUBLE_EQ(lineValue(result, "11"), 60'000 + row.line1e) << row.situation;
    EXPECT_EQ(result.findLine("2441-MFS") != nullptr, std::string(row.status) == "mfs" && !row.livedApart) << row.situation;
  }
}

TEST(FederalReturn, PremiumTaxCreditLines5And7AsTheFormAsks) {
  struct Row {
    int year;
    double income;
    double line5;
    double line7;
  };
  // One person: the poverty line is 15,060 for 2025 and 15,650 for 2026.
  const std::vector<Row> rows = {
      {2025, 27'960, 185, 0.014},   // 185.66 %: the decimals are dropped, not rounded
      {2025, 60'240, 400, 0.085},   // exactly 400 %
      {2025, 60'300, 401, 0.085},   // above 400 %: 401
      {2026, 28'952, 184, 0.0583},  // 184.99 %: 4.19 % + 34/50 of 2.41 points, four places
      {2026, 23'475, 150, 0.0419},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["taxYear"] = row.year;
    input["w2s"] = Json::array({w2(row.income, row.income)});
    input["annualPremium"] = 9'000;
    input["annualSLCSP"] = 9'000;
    input["householdSize"] = 1;
    const TaxComputationResult result = compute(input);
    EXPECT_DOUBLE_EQ(lineValue(result, "8962-5"), row.line5) << row.year << " " << row.income;
    EXPECT_DOUBLE_EQ(lineValue(result, "8962-7"), row.line7) << row.year << " " << row.income;
    // The credit itself keeps the exact percentage of the poverty line.
    const TaxRules& rules = **rulesForYear(row.year);
    const double exact = row.income / povertyLine(1, "", rules) * 100;
    const double contribution = cents(row.income * applicablePercentage(exact, rules).value_or(0.0));
    EXPECT_DOUBLE_EQ(lineValue(result, "8962-8a"), contribution) << row.year << " " << row.income;
  }
}

TEST(FederalReturn, AdditionalMedicareTaxWithheldIsAPaymentOnLine25c) {
  struct Row {
    const char* situation;
    const char* status;
    double wages;
    double box6;
    double tax;
    double line25c;
  };
  const std::vector<Row> rows = {
      {"one employer withheld 0.9 % above 200,000", "single", 250'000, 3'625 + 450, 450, 450},
      {"only the regular 1.45 %", "single", 250'000, 3'625, 450, 0},
      {"joint below 250,000: withheld, not owed", "mfj", 210'000, 3'045 + 90, 0, 90},
      {"box 6 below the regular tax", "single", 100'000, 1'000, 0, 0},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["filingStatus"] = row.status;
    if (std::string(row.status) == "mfj") {
      input["spouse"] = Json{{"firstName", "Ben"}, {"lastName", "Lane"}, {"ssn", "123-45-6780"}, {"dateOfBirth", "1981-01-01"}};
    }
    Json job = w2(row.wages, row.wages);
    job["medicareTax"] = row.box6;
    input["w2s"] = Json::array({job});
    const TaxComputationResult result = compute(input);
    EXPECT_DOUBLE_EQ(result.form8959AdditionalMedicareTax.value_or(0.0), row.tax) << row.situation;
    EXPECT_DOUBLE_EQ(lineValue(result, "25c"), row.line25c) << row.situation;
    EXPECT_DOUBLE_EQ(lineValue(result, "8959-24"), row.line25c) << row.situation;
    EXPECT_DOUBLE_EQ(result.totalPayments, row.line25c) << row.situation;  // no income tax withheld
  }
}

TEST(FederalReturn, Schedule1ADeductsOnLine13bBesideTheStandardDeduction) {
  struct Row {
    const char* situation;
    int taxYear;
    const char* dateOfBirth;
    const char* ssn;
    double wages;
    double tips;
    double line13b;
  };
  const std::vector<Row> rows = {
      {"65 at the end of 2025", 2025, "1960-06-01", "123-45-6789", 50'000, 0, 6'000},
      {"born January 1, 1961: 65 for 2025", 2025, "1961-01-01", "123-45-6789", 50'000, 0, 6'000},
      {"born January 2, 1961: not yet", 2025, "1961-01-02", "123-45-6789", 50'000, 0, 0},
      {"senior above 75,000: 6 % of the excess", 2025, "1955-03-01", "123-45-6789", 100'000, 0, 4'500},
      {"senior with an ITIN", 2025, "1955-03-01", "912-70-1234", 50'000, 0, 0},
      {"qualified tips", 2025, "1990-01-01", "123-45-6789", 60'000, 10'000, 10'000},
      {"tips and senior together", 2025, "1955-03-01", "123-45-6789", 60'000, 10'000, 16'000},
      {"no Schedule 1-A before 2025", 2024, "1955-03-01", "123-45-6789", 50'000, 10'000, 0},
  };
  for (const Row& row : rows) {
    Json input = baseInput();
    input["taxYear"] = row.taxYear;
    input["primary"]["dateOfBirth"] = row.dateOfBirth;
    input["primary"]["ssn"] = row.ssn;
    input["w2s"] = Json::array({w2(row.wages, row.wages)});
    if (row.tips > 0) input["qualifiedTips"] = row.tips;
    const TaxComputationResult result = compute(input);
    EXPECT_DOUBLE_EQ(lineValue(result, "13b"), row.line13b) << row.situation;
    const double line12 = lineValue(result, "12");
    EXPECT_DOUBLE_EQ(lineValue(result, "14"), line12 + row.line13b) << row.situation;
    EXPECT_DOUBLE_EQ(result.taxableIncome, std::max(0.0, row.wages - line12 - row.line13b)) << row.situation;
  }
}

}  // namespace
}  // namespace ombrel
