#include "engine/computation_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/coercion.h"
#include "engine/computation_input_validation.h"

namespace ombrel {
namespace {

TEST(Coercion, Number) {
  struct Case {
    const char* json;
    double number;
    std::optional<double> optional;
  };
  const Case cases[] = {
      {"1200", 1200, 1200},           {"\"1200\"", 1200, 1200},         {"\" 12.5 \"", 12.5, 12.5},
      {"\"-3e2\"", -300, -300},       {"\"$42,000.00\"", 42000, 42000}, {"\"1,234,567\"", 1234567, 1234567},
      {"\"12,34\"", 0, std::nullopt}, {"\"abc\"", 0, std::nullopt},     {"\"Infinity\"", 0, std::nullopt},
      {"\"\"", 0, std::nullopt},      {"null", 0, std::nullopt},        {"true", 0, std::nullopt},
      {"[5]", 0, std::nullopt},       {"{}", 0, std::nullopt},          {"0", 0, 0},
  };
  for (const auto& c : cases) {
    const Json value = Json::parse(c.json);
    EXPECT_EQ(coerce::number(&value), c.number) << c.json;
    EXPECT_EQ(coerce::optionalNumber(&value), c.optional) << c.json;
  }
  EXPECT_EQ(coerce::number(nullptr), 0);
  EXPECT_EQ(coerce::optionalNumber(nullptr), std::nullopt);
}

TEST(Coercion, TextFlagAndDates) {
  const Json empty = "";
  const Json number = 5;
  const Json yes = true;
  const Json yesText = "true";
  EXPECT_EQ(coerce::text(&empty, "fallback"), "") << "an empty string is still a string";
  EXPECT_EQ(coerce::text(&number, "fallback"), "fallback");
  EXPECT_EQ(coerce::text(nullptr, "fallback"), "fallback");
  EXPECT_TRUE(coerce::flag(&yes));
  EXPECT_FALSE(coerce::flag(&yesText));
  EXPECT_FALSE(coerce::flag(&number));
  struct DateCase {
    const char* text;
    std::optional<int> year;
  };
  const DateCase dates[] = {{"2009-01-01", 2009},         {"2008-12-31", 2008},         {"1960-06-30T00:00:00Z", 1960},
                            {"2008-13-01", std::nullopt}, {"12/31/2008", std::nullopt}, {"", std::nullopt},
                            {"2008-1-1", std::nullopt}};
  for (const auto& d : dates) EXPECT_EQ(coerce::birthYear(d.text), d.year) << d.text;
}

Json minimalInput() {
  return Json::parse(R"({
    "taxYear": 2025, "filingStatus": "single",
    "primary": {"firstName": "A", "lastName": "B", "ssn": "123-45-6789", "dateOfBirth": "1990-01-01", "isOver65": false, "isBlind": false},
    "dependents": [], "w2s": [], "income1099Int": [], "income1099Div": [], "income1099NEC": [],
    "scheduleCBusinesses": [], "scheduleEProperties": [], "capitalGainTransactions": []
  })");
}

TEST(ComputationInput, ValidationRejectsTheWholeRecordNamingPathAndRule) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* message;  // nullptr: valid
  };
  const Json w2 =
      Json::parse(R"({"employer":"E","wages":1,"fedWithholding":0,"ssWages":0,"ssTax":0,"medicareWages":0,"medicareTax":0})");
  const Case cases[] = {
      {"minimal record", [](Json&) {}, nullptr},
      {"SSN without hyphens", [](Json& j) { j["primary"]["ssn"] = "123456789"; }, nullptr},
      {"SSN with blanks", [](Json& j) { j["primary"]["ssn"] = "123 45 6789"; }, "primary.ssn: SSN must be XXX-XX-XXXX format"},
      {"SSN too long", [](Json& j) { j["primary"]["ssn"] = "123-45-67890"; }, "primary.ssn: SSN must be XXX-XX-XXXX format"},
      {"dependent SSN",
       [](Json& j) {
         j["dependents"] = Json::parse(
             R"([{"firstName":"C","lastName":"D","ssn":"12-345-6789","dateOfBirth":"2010-01-01","relationship":"son"}])");
       },
       "dependents[0].ssn: SSN must be XXX-XX-XXXX format"},
      {"negative wage",
       [&](Json& j) {
         j["w2s"] = Json::array({w2, w2});
         j["w2s"][1]["wages"] = -1;
       },
       "w2s[1].wages: must not be negative"},
      {"wage as text",
       [&](Json& j) {
         j["w2s"] = Json::array({w2});
         j["w2s"][0]["wages"] = "100";
       },
       "w2s[0].wages: expected a number"},
      {"filing status qss", [](Json& j) { j["filingStatus"] = "qss"; }, "filingStatus: must be one of single, mfj, mfs, hoh"},
      {"tax year 2019", [](Json& j) { j["taxYear"] = 2019; }, "taxYear: must be between 2020 and 2030"},
      {"tax year 2031", [](Json& j) { j["taxYear"] = 2031; }, "taxYear: must be between 2020 and 2030"},
      {"fractional tax year", [](Json& j) { j["taxYear"] = 2025.5; }, "taxYear: expected an integer"},
      {"household of zero", [](Json& j) { j["householdSize"] = 0; }, "householdSize: must be greater than 0"},
      {"gambling type", [](Json& j) { j["gamblingWinnings"] = Json::parse(R"([{"payer":"P","winnings":5,"type":"craps"}])"); },
       "gamblingWinnings[0].type: must be one of slot, bingo, keno, poker, lottery, sports, other"},
      {"missing primary", [](Json& j) { j.erase("primary"); }, "primary: required"},
      {"aca months", [](Json& j) { j["acaMonthsCovered"] = 13; }, "acaMonthsCovered: must be between 0 and 12"},
      {"home office extra key",
       [](Json& j) {
         j["scheduleCBusinesses"] = Json::parse(
             R"([{"name":"B","grossReceipts":1,"totalExpenses":0,"netProfit":1,"homeOffice":{"method":"regular","homeOfficeDirectExpenses":5}}])");
       },
       "scheduleCBusinesses[0].homeOffice.homeOfficeDirectExpenses: unrecognized key"},
      {"home office month",
       [](Json& j) {
         j["scheduleCBusinesses"] = Json::parse(
             R"([{"name":"B","grossReceipts":1,"totalExpenses":0,"netProfit":1,"homeOffice":{"direct":{"rent":1},"monthPlacedInService":0}}])");
       },
       "scheduleCBusinesses[0].homeOffice.monthPlacedInService: must be between 1 and 12"},
      {"SEHI plan index",
       [](Json& j) { j["selfEmployedHealthInsurance"] = Json::parse(R"({"premiums":10,"planBusiness":0.5})"); },
       "selfEmployedHealthInsurance.planBusiness: expected an integer"},
      {"SEHI extra key", [](Json& j) { j["selfEmployedHealthInsurance"] = Json::parse(R"({"premiums":10,"plan":1})"); },
       "selfEmployedHealthInsurance.plan: unrecognized key"},
      {"SEHI as amount", [](Json& j) { j["selfEmployedHealthInsurance"] = 4800; }, nullptr},
      {"K-1 type", [](Json& j) { j["scheduleK1s"] = Json::parse(R"([{"entityType":"llc"}])"); },
       "scheduleK1s[0].entityType: must be one of partnership, s-corp, trust"},
      {"1099-B term",
       [](Json& j) {
         j["form1099BTransactions"] =
             Json::parse(R"([{"description":"x","dateSold":"","proceeds":1,"costBasis":1,"term":"mid","covered":true}])");
       },
       "form1099BTransactions[0].term: must be one of short, long, ordinary"},
      {"not an object", [](Json& j) { j = Json::array(); }, "expected an object"},
  };
  for (const auto& c : cases) {
    Json input = minimalInput();
    c.change(input);
    const auto parsed = parseComputationInput(input);
    if (c.message) {
      ASSERT_FALSE(parsed.ok()) << c.name;
      EXPECT_EQ(parsed.error(), c.message) << c.name;
    } else {
      EXPECT_TRUE(parsed.ok()) << c.name << ": " << parsed.error();
    }
  }
}

// A record built in memory (by the loader, a test, a caller) is validated where it is, and gets
// the answer parsing its JSON would give.
TEST(ComputationInput, ATypedRecordIsValidatedAsItsJsonWouldBe) {
  struct Case {
    const char* name;
    std::function<void(TaxComputationInput&)> change;
    const char* message;  // nullptr: valid
  };
  const Case cases[] = {
      {"minimal record", [](TaxComputationInput&) {}, nullptr},
      {"SSN with blanks", [](TaxComputationInput& r) { r.primary.ssn = "123 45 6789"; },
       "primary.ssn: SSN must be XXX-XX-XXXX format"},
      {"negative wage on the second W-2",
       [](TaxComputationInput& r) {
         r.w2s.resize(2);
         r.w2s[1].wages = -1;
       },
       "w2s[1].wages: must not be negative"},
      {"wage that is not a number",
       [](TaxComputationInput& r) {
         r.w2s.resize(1);
         r.w2s[0].wages = std::nan("");
       },
       "w2s[0].wages: expected a finite number"},
      {"tax year 2019", [](TaxComputationInput& r) { r.taxYear = 2019; }, "taxYear: must be between 2020 and 2030"},
      {"household of zero", [](TaxComputationInput& r) { r.householdSize = 0; }, "householdSize: must be greater than 0"},
      {"deduction method", [](TaxComputationInput& r) { r.deductionMethod = "both"; },
       "deductionMethod: must be one of standard, itemized"},
      {"SEHI plan index",
       [](TaxComputationInput& r) {
         r.selfEmployedHealthInsurance = SelfEmployedHealthInsurance{10, -1, false};
       },
       "selfEmployedHealthInsurance.planBusiness: must not be negative"},
      {"aca months", [](TaxComputationInput& r) { r.acaMonthsCovered = 13; }, "acaMonthsCovered: must be between 0 and 12"},
  };
  for (const auto& c : cases) {
    TaxComputationInput record = parseComputationInput(minimalInput()).value();
    c.change(record);
    const Status valid = validateComputationInput(record);
    if (c.message) {
      ASSERT_FALSE(valid.ok()) << c.name;
      EXPECT_EQ(valid.error(), c.message) << c.name;
      if (std::string(c.message).find("finite") == std::string::npos) {
        EXPECT_EQ(parseComputationInput(toJson(record)).error(), c.message) << c.name;
      }
    } else {
      EXPECT_TRUE(valid.ok()) << c.name << ": " << valid.error();
    }
  }
}

TEST(ComputationInput, UnknownKeysAreDroppedAndTheRecordRoundTrips) {
  Json input = minimalInput();
  input["notAField"] = 1;
  input["primary"]["middleName"] = "Q";
  input["spouse"] =
      Json::parse(R"({"firstName":"S","lastName":"B","ssn":"987-65-4321","dateOfBirth":"1991-02-03","isOver65":true})");
  input["form1099RDistributions"] = Json::parse(
      R"([{"payer":"Plan","grossDistribution":1000,"distributionCode":"7"},{"payer":"IRA","grossDistribution":5,"taxableAmount":0,"distributionCode":"1"}])");
  input["selfEmployedHealthInsurance"] = Json::parse(R"({"premiums":4800,"planBusiness":0})");
  input["energyCredits"] = Json::parse(R"({"windows":1500})");
  const auto parsed = parseComputationInput(input);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->filingStatus, FilingStatus::Single);
  ASSERT_TRUE(parsed->spouse);
  EXPECT_TRUE(parsed->spouse->isOver65);
  EXPECT_FALSE(parsed->form1099RDistributions[0].taxableAmount) << "absent stays absent";
  EXPECT_EQ(parsed->form1099RDistributions[1].taxableAmount, 0.0) << "zero stays zero";
  const Json out = toJson(*parsed);
  EXPECT_FALSE(out.contains("notAField"));
  EXPECT_FALSE(out["primary"].contains("middleName"));
  const auto again = parseComputationInput(out);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(toJson(*again), out);
  EXPECT_EQ(out["selfEmployedHealthInsurance"], Json::parse(R"({"premiums":4800,"planBusiness":0})"));
}

}  // namespace
}  // namespace ombrel
