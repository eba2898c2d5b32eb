// The wizard's data turned into the taxpayer document, and a previous return's extraction
// folded into it without overwriting what the user entered.

#include "frame/onboarding_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrel {
namespace {

Json wizardData() {
  return Json{
      {"taxYear", 2024},
      {"workingDirectory", "/home/a/Taxes "},
      {"importedFilePath", nullptr},
      {"importedFileName", nullptr},
      {"filingStatus", "hoh"},
      {"primaryFirstName", " Jane "},
      {"primaryLastName", "Smith"},
      {"spouseFirstName", "John"},
      {"spouseLastName", "Smith"},
      {"dependents",
       Json::array({Json{{"id", "d-1"}, {"name", "Kim"}, {"ssn", ""}, {"dob", "2015-04-01"}, {"relationship", "Daughter"}}})},
      {"incomeTypes", Json::array({"w2", "rental"})},
      {"states", Json::array({"CA"})},
      {"mode", "full-service"},
      {"aiExtractedProfile", nullptr}};
}

TEST(TaxpayerDocument, KeysInOrderSpouseOnlyForMarriedFilersDependentIdsKept) {
  Json data = wizardData();
  const Json headOfHousehold = taxpayerDocumentFrom(data);
  std::vector<std::string> keys;
  for (const auto& [key, value] : headOfHousehold.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"taxYear", "filingStatus", "primary", "spouse", "dependents", "incomeTypes", "states",
                                            "mode", "workingDirectory"}));
  EXPECT_EQ(headOfHousehold["taxYear"], 2024);
  EXPECT_EQ(headOfHousehold["primary"], (Json{{"firstName", "Jane"}, {"lastName", "Smith"}}));
  EXPECT_TRUE(headOfHousehold["spouse"].is_null());
  EXPECT_EQ(headOfHousehold["dependents"][0]["id"], "d-1");
  EXPECT_EQ(headOfHousehold["workingDirectory"], "/home/a/Taxes");

  data["filingStatus"] = "mfs";
  EXPECT_EQ(taxpayerDocumentFrom(data)["spouse"], (Json{{"firstName", "John"}, {"lastName", "Smith"}}));
}

struct ProfileCase {
  std::string situation;
  Json change;
  bool complete;
};

class ProfileCompleteness : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileCompleteness, NeedsNamesIncomeAndStateAndSpouseOnlyWhenMarried) {
  Json data = wizardData();
  data.update(GetParam().change);
  EXPECT_EQ(profileIncompleteReason(data).empty(), GetParam().complete) << profileIncompleteReason(data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileCompleteness,
    ::testing::Values(ProfileCase{"HeadOfHousehold", Json::object(), true},
                      ProfileCase{"BlankFirstName", Json{{"primaryFirstName", "   "}}, false},
                      ProfileCase{"JointWithSpouse", Json{{"filingStatus", "mfj"}}, true},
                      ProfileCase{"JointWithoutSpouseName", Json{{"filingStatus", "mfj"}, {"spouseLastName", " "}}, false},
                      ProfileCase{"SingleIgnoresBlankSpouse", Json{{"filingStatus", "single"}, {"spouseFirstName", ""}}, true},
                      ProfileCase{"NoIncomeType", Json{{"incomeTypes", Json::array()}}, false},
                      ProfileCase{"NoState", Json{{"states", Json::array()}}, false},
                      ProfileCase{"UnknownStatus", Json{{"filingStatus", "widow"}}, false}),
    [](const auto& info) { return info.param.situation; });

struct ExtractionCase {
  std::string situation;
  Json userData;  // laid over an empty wizard
  Json result;
  std::string status;
  Json expected;  // fields of the filled data to check
};

Json emptyWizard() {
  return Json{{"filingStatus", "single"},     {"primaryFirstName", ""},  {"primaryLastName", ""},
              {"spouseFirstName", ""},        {"spouseLastName", ""},    {"dependents", Json::array()},
              {"incomeTypes", Json::array()}, {"states", Json::array()}, {"aiExtractedProfile", nullptr}};
}

Json recognised(Json fields) {
  return Json{{"documentType", "1040"}, {"extractedData", std::move(fields)}, {"confidence", 0.9}, {"method", "text-extraction"}};
}

Json unrecognised(const std::string& rawText) {
  return Json{{"documentType", "unknown"},
              {"extractedData", Json::object()},
              {"confidence", 0},
              {"method", "text-extraction"},
              {"rawText", rawText}};
}

class ExtractionFillCases : public ::testing::TestWithParam<ExtractionCase> {};

TEST_P(ExtractionFillCases, FillsOnlyWhatTheUserLeftUntouched) {
  const ExtractionCase& c = GetParam();
  Json data = emptyWizard();
  data.update(c.userData);
  const ExtractionFill fill = fillFromExtraction(data, c.result);
  EXPECT_EQ(fill.status, c.status);
  for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(fill.data[key], value) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractionFillCases,
    ::testing::Values(
        ExtractionCase{"JointReturnFillsAnUntouchedProfile",
                       Json::object(),
                       recognised({{"filingStatus", "mfj"},
                                   {"primaryFirstName", "Bob"},
                                   {"primaryLastName", "Lee"},
                                   {"spouseFirstName", "Ann"},
                                   {"incomeTypes", Json::array({"w2"})},
                                   {"states", Json::array({"NY"})}}),
                       "done",
                       {{"filingStatus", "mfj"},
                        {"primaryFirstName", "Bob"},
                        {"primaryLastName", "Lee"},
                        {"spouseFirstName", "Ann"},
                        {"incomeTypes", Json::array({"w2"})},
                        {"states", Json::array({"NY"})}}},
        ExtractionCase{"TypedValuesWin",
                       Json{{"filingStatus", "hoh"}, {"primaryFirstName", "Jane"}, {"states", Json::array({"CA"})}},
                       recognised({{"filingStatus", "mfj"}, {"primaryFirstName", "Bob"}, {"states", Json::array({"NY"})}}),
                       "done",
                       {{"filingStatus", "hoh"}, {"primaryFirstName", "Jane"}, {"states", Json::array({"CA"})}}},
        ExtractionCase{"UnknownFilingStatusIgnored",
                       Json::object(),
                       recognised({{"filingStatus", "married"}}),
                       "done",
                       {{"filingStatus", "single"}}},
        ExtractionCase{"EncryptedAsksForPassword",
                       Json::object(),
                       unrecognised("ERROR: encrypted PDF needs password"),
                       "needs-password",
                       {{"primaryFirstName", ""}}},
        ExtractionCase{"WrongPasswordAsksAgain",
                       Json::object(),
                       unrecognised("ERROR: encrypted PDF password incorrect"),
                       "needs-password",
                       {{"aiExtractedProfile", nullptr}}},
        ExtractionCase{"LongTextWithoutFieldsIsDoneWithNothingFilled",
                       Json::object(),
                       unrecognised(std::string(101, 'x')),
                       "done",
                       {{"primaryFirstName", ""}, {"aiExtractedProfile", nullptr}}},
        ExtractionCase{
            "ShortTextFails", Json::object(), unrecognised(std::string(100, 'x')), "failed", {{"aiExtractedProfile", nullptr}}}),
    [](const auto& info) { return info.param.situation; });

TEST(ExtractionFill, DependentsGetNewIdsAndEmptyPrivateFieldsAndTheProfileTextIsKept) {
  const Json result = recognised(
      {{"filingStatus", "single"},
       {"dependents",
        Json::array({Json{{"name", "Kim"}, {"relationship", "Daughter"}, {"ssn", "123-45-6789"}}, Json{{"name", "Lou"}}})}});
  const ExtractionFill fill = fillFromExtraction(emptyWizard(), result);
  ASSERT_EQ(fill.data["dependents"].size(), 2u);
  const Json& first = fill.data["dependents"][0];
  EXPECT_EQ(first["name"], "Kim");
  EXPECT_EQ(first["relationship"], "Daughter");
  EXPECT_EQ(first["ssn"], "");
  EXPECT_EQ(first["dob"], "");
  EXPECT_EQ(fill.data["dependents"][1]["relationship"], "");
  EXPECT_EQ(first["id"].get<std::string>().size(), 36u);
  EXPECT_NE(first["id"], fill.data["dependents"][1]["id"]);
  EXPECT_EQ(Json::parse(fill.data["aiExtractedProfile"].get<std::string>()), result["extractedData"]);

  Json withDependent = emptyWizard();
  withDependent["dependents"] = Json::array({Json{{"id", "mine"}, {"name", "Max"}}});
  EXPECT_EQ(fillFromExtraction(withDependent, result).data["dependents"], withDependent["dependents"]);
}

TEST(ExtractionFill, AThrownErrorAsksForAPasswordOnlyWhenItSaysSo) {
  EXPECT_EQ(statusForExtractionError("PDF is encrypted"), "needs-password");
  EXPECT_EQ(statusForExtractionError("Wrong PASSWORD"), "needs-password");
  EXPECT_EQ(statusForExtractionError("cannot open file"), "failed");
}

}  // namespace
}  // namespace ombrel
