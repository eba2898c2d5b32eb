#include "forms/form_packet.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "engine/federal_return.h"
#include "forms/field_maps.h"
#include "forms/form_assets.h"
#include "forms/pdf_reader.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::FieldState;

// The fixture return: a computed joint return whose line items reach every form of the packet.
FormPacketRequest fixtureRequest() {
  const Json fixture = Json::parse(testing::readFile(testing::fixturePath("forms/computed-return.json")));
  FormPacketRequest request;
  for (const auto& item : fixture.at("lineItems")) {
    request.lineItems.push_back({item.at("line"), item.at("description"), item.at("value")});
  }
  auto person = [](const Json& p) { return PacketPerson{p.at("firstName"), p.at("lastName"), p.at("ssn")}; };
  request.taxpayer = person(fixture.at("taxpayer"));
  request.spouse = person(fixture.at("spouse"));
  const Json& address = fixture.at("address");
  request.address = {address.at("street"), address.at("city"), address.at("state"), address.at("zip")};
  request.filingStatus = *parseFilingStatus(fixture.at("filingStatus").get<std::string>());
  request.hsaCoverage = fixture.at("hsaCoverage").get<std::string>();
  request.businessOwnedBySpouse = fixture.at("businessOwnedBySpouse").get<std::vector<bool>>();
  return request;
}

std::string bundled(const std::string& key) {
  return std::string(*bundledForm(findPacketForm(key)->fileName));
}

const char* kChecked = "checked";

struct Expected {
  const char* field;  // from the page part on
  const char* value;  // "" for a field left blank, kChecked for a checked box
};

struct FormCase {
  const char* form;
  std::vector<Expected> fields;
};

std::string rootOf(const std::string& form) {
  return form == "f1040s2" || form == "f1040sa" ? "form1[0]." : "topmostSubform[0].";
}

// Each form filled alone from the fixture and read back with qpdf: the values a reviewer
// holding the paper form expects, read-only where written, and every other field untouched.
class FilledForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(FilledForm, ReadsBackTheComputedValues) {
  const FormCase& c = GetParam();
  FormPacketRequest request = fixtureRequest();
  request.formBytes[c.form] = bundled(c.form);
  const Result<FilledPacket> packet = fillFormPacket(request);
  ASSERT_TRUE(packet.ok()) << packet.error();
  const auto fields = testing::readFormFields(packet->pdf);

  std::set<std::string> named;
  for (const Expected& e : c.fields) {
    const std::string name = rootOf(c.form) + e.field;
    named.insert(name);
    const auto found = fields.find(name);
    ASSERT_NE(found, fields.end()) << name;
    const FieldState& state = found->second;
    if (std::string(e.value) == kChecked) {
      EXPECT_TRUE(state.checked()) << name;
      EXPECT_TRUE(state.readOnly()) << name;
    } else if (*e.value == '\0') {
      EXPECT_EQ(state.value, "") << name;
      EXPECT_FALSE(state.readOnly()) << name;
    } else {
      EXPECT_EQ(state.value, e.value) << name;
      EXPECT_TRUE(state.readOnly()) << name;
    }
  }
  // Nothing else was written: documentation rows and lines without a value stay blank. (Widgets
  // of a second copy sit outside the form's field tree; the packet test reads those.)
  for (const auto& [name, state] : fields) {
    if (named.count(name) || state.isCheckbox || name.rfind(rootOf(c.form), 0) != 0) continue;
    EXPECT_EQ(state.value, "") << name;
  }
  EXPECT_FALSE(testing::hasXfa(packet->pdf));
  EXPECT_FALSE(testing::hasUsageRights(packet->pdf));
}

const char* const kName = "Mary Ann Van Buren";
const char* const kSsn = "123-45-6789";

INSTANTIATE_TEST_SUITE_P(
    Forms, FilledForm,
    ::testing::Values(FormCase{"f1040",
                               {{"Page1[0].f1_14[0]", "Mary Ann"},  // names travel as entered, never split at a space
                                {"Page1[0].f1_15[0]", "Van Buren"},
                                {"Page1[0].f1_16[0]", "123456789"},  // the nine-character SSN box takes the digits
                                {"Page1[0].f1_17[0]", "Sam"},
                                {"Page1[0].f1_18[0]", "Rivera"},
                                {"Page1[0].f1_19[0]", "987654321"},
                                {"Page1[0].Address_ReadOrder[0].f1_20[0]", "12 Harbor Lane"},
                                {"Page1[0].Address_ReadOrder[0].f1_22[0]", "Columbia"},
                                {"Page1[0].Address_ReadOrder[0].f1_23[0]", "SC"},
                                {"Page1[0].Address_ReadOrder[0].f1_24[0]", "29201"},
                                {"Page1[0].Checkbox_ReadOrder[0].c1_8[1]", kChecked},
                                {"Page1[0].f1_47[0]", "85000"},
                                {"Page1[0].f1_48[0]", ""},  // 1b: no line item
                                {"Page1[0].f1_59[0]", "1850"},
                                {"Page1[0].f1_60[0]", "800"},  // 3a: qualified dividends
                                {"Page1[0].f1_61[0]", "1500"},
                                {"Page1[0].f1_63[0]", ""},  // 4b: "4b/5b" is not printed
                                {"Page1[0].f1_70[0]", "-3000"},
                                {"Page1[0].f1_72[0]", "43500"},
                                {"Page1[0].f1_73[0]", "131350"},
                                {"Page1[0].f1_74[0]", "9043"},
                                {"Page1[0].f1_75[0]", "122306"},
                                {"Page2[0].f2_01[0]", "122306"},  // 11b repeats the AGI
                                {"Page2[0].f2_02[0]", "32827"},
                                {"Page2[0].f2_03[0]", "6800"},
                                {"Page2[0].f2_06[0]", "82679"},
                                {"Page2[0].f2_08[0]", "9877"},
                                {"Page2[0].f2_16[0]", "10584"},
                                {"Page2[0].f2_17[0]", "9000"},
                                {"Page2[0].f2_18[0]", ""},  // 25b: "25b-1099R" is not printed
                                {"Page2[0].f2_21[0]", "2000"},
                                {"Page2[0].f2_29[0]", "10850"},
                                {"Page2[0].f2_30[0]", "266"},
                                {"Page2[0].f2_35[0]", ""}}},
                      FormCase{"f1040s1",
                               {{"Page1[0].f1_01[0]", kName},
                                {"Page1[0].f1_02[0]", kSsn},  // an eleven-character box keeps the hyphens
                                {"Page1[0].f1_07[0]", "34000"},
                                {"Page1[0].f1_09[0]", "9000"},
                                {"Page1[0].f1_14[0]", "0"},  // a zero line item is written
                                {"Page1[0].f1_38[0]", "43500"},
                                {"Page2[0].f2_01[0]", ""},  // line 11 stays blank although item "11" (AGI) exists
                                {"Page2[0].f2_03[0]", "4000"},
                                {"Page2[0].f2_05[0]", "2543"},
                                {"Page2[0].f2_13[0]", "2500"}}},
                      FormCase{"f1040s2",
                               {{"Page1[0].f1_01[0]", kName},
                                {"Page1[0].f1_02[0]", kSsn},
                                {"Page1[0].Line1a_ReadOrder[0].f1_03[0]", "450"},  // line 1a: the premium credit repaid
                                {"Page1[0].f1_12[0]", "0"},
                                {"Page1[0].f1_15[0]", "5087"},
                                {"Page1[0].f1_19[0]", "360"},  // line 8: early withdrawal 300 plus HSA excise 60
                                {"Page1[0].f1_23[0]", "120"},
                                {"Page2[0].f2_04[0]", "100"},
                                {"Page2[0].f2_06[0]", ""}}},  // 17e is for Archer MSAs
                      FormCase{"f1040s3",
                               {{"Page1[0].f1_01[0]", kName},
                                {"Page1[0].f1_02[0]", kSsn},
                                {"Page1[0].f1_04[0]", "600"},
                                {"Page1[0].f1_07[0]", "3000"},
                                {"Page1[0].f1_08[0]", "600"},
                                {"Page1[0].f1_26[0]", ""}}},  // line 9: a repaid credit is no negative credit
                      FormCase{"f1040sa",
                               {{"Page1[0].f1_1[0]", kName},
                                {"Page1[0].f1_2[0]", kSsn},
                                {"Page1[0].f1_3[0]", "12000"},
                                {"Page1[0].f1_5[0]", "9173"},
                                {"Page1[0].f1_6[0]", "2827"},
                                {"Page1[0].f1_11[0]", "10000"},
                                {"Page1[0].f1_22[0]", "14000"},
                                {"Page1[0].f1_26[0]", "6000"},
                                {"Page1[0].f1_30[0]", "32827"}}},
                      FormCase{"f1040sb",
                               {{"Page1[0].f1_01[0]", kName},
                                {"Page1[0].f1_02[0]", kSsn},
                                {"Page1[0].Line1_ReadOrder[0].f1_03[0]", "First Federal Bank"},
                                {"Page1[0].f1_04[0]", "1600"},
                                {"Page1[0].f1_05[0]", "Coastal Credit Union"},
                                {"Page1[0].f1_06[0]", "250"},
                                {"Page1[0].f1_33[0]", "1850"},
                                {"Page1[0].ReadOrderControl[0].f1_34[0]", "Index Fund Co"},
                                {"Page1[0].f1_35[0]", "1500"},
                                {"Page1[0].f1_64[0]", "1500"}}},
                      FormCase{"f1040sc",
                               {{"Page1[0].f1_1[0]", kName},
                                {"Page1[0].f1_2[0]", kSsn},
                                {"Page1[0].f1_10[0]", "48000"},
                                {"Page1[0].Lines8-17[0].f1_18[0]", "700"},
                                {"Page1[0].f1_41[0]", "12001"},
                                {"Page1[0].f1_46[0]", "36000"}}},  // this business's profit, not the total
                      FormCase{"f1040sd",
                               {{"Page1[0].f1_1[0]", kName},
                                {"Page1[0].f1_2[0]", kSsn},
                                {"Page1[0].Table_PartI[0].Row1a[0].f1_6[0]", "-2500"},  // both short-term sales
                                {"Page1[0].f1_22[0]", "-2500"},
                                {"Page1[0].Table_PartII[0].Row8a[0].f1_26[0]", "-2500"},
                                {"Page1[0].f1_43[0]", "-2500"},
                                {"Page2[0].f2_1[0]", "-5000"},
                                {"Page2[0].f2_4[0]", "3000"}}},  // line 21 prints the loss in the form's parentheses
                      FormCase{"f1040se",
                               {{"Page1[0].f1_1[0]", kName},
                                {"Page1[0].f1_2[0]", kSsn},
                                {"Page1[0].Table_Line1a[0].RowA[0].f1_3[0]", "4 Oak St"},
                                {"Page1[0].Table_Line1a[0].RowB[0].f1_4[0]", "9 Elm Ave"},
                                {"Page1[0].Table_Line1a[0].RowC[0].f1_5[0]", "1 Pine Ct"},
                                {"Page1[0].Table_Income[0].Line3[0].f1_16[0]", "18000"},
                                {"Page1[0].Table_Income[0].Line3[0].f1_17[0]", "12000"},
                                {"Page1[0].Table_Income[0].Line3[0].f1_18[0]", "6000"},
                                {"Page1[0].Table_Expenses[0].Line12[0].f1_43[0]", "6000"},
                                {"Page1[0].Table_Expenses[0].Line12[0].f1_44[0]", ""},
                                {"Page1[0].Table_Expenses[0].Line18[0].f1_63[0]", "2500"},
                                {"Page1[0].Table_Expenses[0].Line20[0].f1_68[0]", "11000"},
                                {"Page1[0].Table_Expenses[0].Line20[0].f1_69[0]", "9000"},
                                {"Page1[0].Table_Expenses[0].Line20[0].f1_70[0]", "8000"},
                                {"Page1[0].Table_Expenses[0].Line21[0].f1_71[0]", "7000"},
                                {"Page1[0].Table_Expenses[0].Line21[0].f1_72[0]", "3000"},
                                {"Page1[0].Table_Expenses[0].Line21[0].f1_73[0]", "-2000"},
                                {"Page1[0].f1_84[0]", "9000"}}},
                      FormCase{"f1040sse",
                               {{"Page1[0].f1_1[0]", kName},
                                {"Page1[0].f1_2[0]", kSsn},
                                {"Page1[0].f1_7[0]", ""},  // 4a: the federal lines carry no "SE-3"
                                {"Page1[0].f1_21[0]", "5087"},
                                {"Page1[0].f1_22[0]", ""}}},  // 13: comes with a person's own lines ("SE-13")
                      FormCase{"f8812",
                               {{"Page1[0].f1_1[0]", kName},
                                {"Page1[0].f1_2[0]", kSsn},
                                {"Page1[0].f1_10[0]", "4400"},  // line 5: two children at the per-child credit
                                {"Page1[0].f1_17[0]", ""},
                                {"Page1[0].f1_19[0]", ""},
                                {"Page2[0].f2_16[0]", "0"}}},  // line 27: no additional child tax credit
                      FormCase{"f8889",
                               {{"Page1[0].f1_1[0]", kName},
                                {"Page1[0].f1_2[0]", kSsn},
                                {"Page1[0].c1_1[1]", kChecked},  // family coverage
                                {"Page1[0].f1_4[0]", "8550"},
                                {"Page1[0].f1_10[0]", "1000"},
                                {"Page1[0].f1_14[0]", "4000"},
                                {"Page1[0].f1_19[0]", "500"},
                                {"Page1[0].f1_20[0]", "100"}}},
                      FormCase{"f8962",
                               {{"Page1[0].f1_1[0]", kName},
                                {"Page1[0].f1_2[0]", kSsn},
                                {"Page1[0].f1_93[0]", ""},        // line 26: no net credit
                                {"Page1[0].f1_96[0]", "450"}}}),  // line 29: the repayment, to Schedule 2 line 1a
    [](const auto& info) { return std::string(info.param.form); });

class WholePacket : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FormPacketRequest request = fixtureRequest();
    for (const auto& form : packetForms()) request.formBytes[form.key] = bundled(form.key);
    Result<FilledPacket> filled = fillFormPacket(request);
    ASSERT_TRUE(filled.ok()) << filled.error();
    s_packet = new FilledPacket(std::move(filled).value());
  }
  static void TearDownTestSuite() {
    delete s_packet;
    s_packet = nullptr;
  }
  static FilledPacket* s_packet;
};

FilledPacket* WholePacket::s_packet = nullptr;

TEST_F(WholePacket, HoldsEveryFormInPacketOrderWithACopyPerBusinessAndPerThreeProperties) {
  EXPECT_EQ(s_packet->formKeys, (std::vector<std::string>{"f1040", "f1040s1", "f1040s1a", "f1040s2", "f1040s3", "f1040sa",
                                                          "f1040sb", "f1040sc", "f1040sc", "f1040sd", "f1040se", "f1040se",
                                                          "f1040sse", "f4797", "f5329", "f7206", "f8812", "f8889", "f8962"}));
  EXPECT_EQ(testing::pageCount(s_packet->pdf), 34);
  // The interactive fields of the merged document are Form 1040's.
  const auto fields = testing::readFormFields(s_packet->pdf);
  EXPECT_TRUE(fields.count("topmostSubform[0].Page1[0].f1_47[0]"));
  // Every appended form keeps its fields under the one form of the file (Schedule 2's root,
  // "form1[0]", clashes with no other name and keeps it).
  EXPECT_TRUE(fields.count("form1[0].Page1[0].f1_01[0]"));
  EXPECT_FALSE(testing::hasXfa(s_packet->pdf));
}

struct DependentsCase {
  const char* situation;
  std::size_t dependents;
  int statementPages;
};

class DependentsStatement : public ::testing::TestWithParam<DependentsCase> {};

// Form 1040 has four rows for dependents; the others go on a statement right after the form,
// with the box beside the table checked.
TEST_P(DependentsStatement, ListsTheDependentsTheTableHasNoRoomFor) {
  const DependentsCase& c = GetParam();
  FormPacketRequest request = fixtureRequest();
  request.formBytes["f1040"] = bundled("f1040");
  request.formBytes["f1040s1"] = bundled("f1040s1");
  for (std::size_t i = 0; i < c.dependents; ++i) {
    const std::string n = std::to_string(i + 1);
    request.dependents.push_back({"Child" + n, i == 4 ? "Núñez" : "Rivera", "555-01-" + std::string(4 - n.size(), '0') + n,
                                  "daughter", i % 2 == 0, false, i % 2 == 0, i % 2 == 1});
  }
  const Result<FilledPacket> filled = fillFormPacket(request);
  ASSERT_TRUE(filled.ok()) << filled.error();
  EXPECT_EQ(filled->formKeys, (std::vector<std::string>{"f1040", "f1040s1"}));
  const std::string& pdf = filled->pdf;
  ASSERT_EQ(testing::pageCount(pdf), 4 + c.statementPages);
  const auto fields = testing::readFormFields(pdf);
  EXPECT_EQ(fields.at("topmostSubform[0].Page1[0].Dependents_ReadOrder[0].c1_11[0]").checked(), c.statementPages > 0);
  // Schedule 1 follows the statement.
  EXPECT_NE(testing::popplerPageText(pdf, 2 + c.statementPages).find("SCHEDULE 1"), std::string::npos);
  if (c.statementPages == 0) return;

  std::string statement;
  for (int page = 2; page < 2 + c.statementPages; ++page) statement += testing::popplerPageText(pdf, page);
  EXPECT_NE(statement.find("Dependents (continued)"), std::string::npos) << statement;
  EXPECT_NE(statement.find(std::string(kName)), std::string::npos);
  EXPECT_EQ(statement.find("Child4 "), std::string::npos) << "the fourth dependent is on the form";
  EXPECT_NE(statement.find("Núñez"), std::string::npos) << statement;
  EXPECT_NE(statement.find("555-01-0005"), std::string::npos);
  const std::string last = "Child" + std::to_string(c.dependents);
  EXPECT_NE(statement.find(last), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Counts, DependentsStatement,
                         ::testing::Values(DependentsCase{"four_fit_the_table", 4, 0},
                                           DependentsCase{"the_fifth_goes_on_a_statement", 5, 1},
                                           DependentsCase{"sixty_run_on_to_a_second_page", 60, 2}),
                         [](const auto& info) { return std::string(info.param.situation); });

struct AgeAndBlindnessCase {
  const char* situation;
  FilingStatus status;
  PacketPerson taxpayer;
  std::optional<PacketPerson> spouse;
  bool youAge65, youBlind, spouseAge65, spouseBlind;
};

class AgeAndBlindnessBoxes : public ::testing::TestWithParam<AgeAndBlindnessCase> {};

// Line 12d: the boxes "born before January 2, 1961" and "blind" for each person, each set to its
// own on-state so that a viewer rebuilding the appearance shows it checked.
TEST_P(AgeAndBlindnessBoxes, FollowTheWorkspacePersons) {
  const AgeAndBlindnessCase& c = GetParam();
  FormPacketRequest request = fixtureRequest();
  request.formBytes["f1040"] = bundled("f1040");
  request.filingStatus = c.status;
  request.taxpayer = c.taxpayer;
  request.spouse = c.spouse;
  const Result<FilledPacket> filled = fillFormPacket(request);
  ASSERT_TRUE(filled.ok()) << filled.error();
  const auto fields = testing::readFormFields(filled->pdf);
  const std::string page2 = "topmostSubform[0].Page2[0].";
  EXPECT_EQ(fields.at(page2 + "c2_5[0]").checked(), c.youAge65);
  EXPECT_EQ(fields.at(page2 + "c2_6[0]").checked(), c.youBlind);
  EXPECT_EQ(fields.at(page2 + "c2_7[0]").checked(), c.spouseAge65);
  EXPECT_EQ(fields.at(page2 + "c2_8[0]").checked(), c.spouseBlind);
  // The filing-status box of page 1 stays as it was: the new boxes touch nothing else.
  EXPECT_EQ(fields.at("topmostSubform[0].Page1[0].Checkbox_ReadOrder[0].c1_8[1]").checked(), c.status == FilingStatus::Mfj);
}

INSTANTIATE_TEST_SUITE_P(
    Line12d, AgeAndBlindnessBoxes,
    ::testing::Values(
        AgeAndBlindnessCase{"nobody",
                            FilingStatus::Mfj,
                            {"A", "B", "123-45-6789"},
                            PacketPerson{"C", "D", "987-65-4321"},
                            false,
                            false,
                            false,
                            false},
        AgeAndBlindnessCase{
            "you_65", FilingStatus::Single, {"A", "B", "123-45-6789", true, false}, std::nullopt, true, false, false, false},
        AgeAndBlindnessCase{
            "you_blind", FilingStatus::Single, {"A", "B", "123-45-6789", false, true}, std::nullopt, false, true, false, false},
        AgeAndBlindnessCase{"spouse_65_and_blind",
                            FilingStatus::Mfj,
                            {"A", "B", "123-45-6789"},
                            PacketPerson{"C", "D", "987-65-4321", true, true},
                            false,
                            false,
                            true,
                            true},
        AgeAndBlindnessCase{"both_65_you_blind",
                            FilingStatus::Mfj,
                            {"A", "B", "123-45-6789", true, true},
                            PacketPerson{"C", "D", "987-65-4321", true, false},
                            true,
                            true,
                            true,
                            false}),
    [](const auto& info) { return std::string(info.param.situation); });

// Form 8962 line 5 is a whole percentage and line 7 the applicable figure with four places,
// as the IRS table prints it.
TEST(FormPacket, Form8962PrintsTheWholePercentageAndTheFigureToFourPlaces) {
  FormPacketRequest request = fixtureRequest();
  request.formBytes["f8962"] = bundled("f8962");
  request.lineItems.push_back({"8962-5", "Form 8962: household income as a percentage of the poverty line", 233});
  request.lineItems.push_back({"8962-7", "Form 8962: applicable figure", 0.066});
  const Result<FilledPacket> filled = fillFormPacket(request);
  ASSERT_TRUE(filled.ok()) << filled.error();
  const auto fields = testing::readFormFields(filled->pdf);
  EXPECT_EQ(fields.at("topmostSubform[0].Page1[0].f1_8[0]").value, "233");
  EXPECT_EQ(fields.at("topmostSubform[0].Page1[0].f1_9[0]").value, "0.0660");
}

TEST_F(WholePacket, SecondCopiesCarryTheirOwnBusinessAndProperty) {
  const auto pages = testing::readPageWidgets(s_packet->pdf);
  ASSERT_EQ(pages.size(), 34u);
  // Pages: 1040 (0-1), Schedule 1 (2-3), 1-A (4-5), 2 (6-7), 3 (8), A (9), B (10), C (11-12),
  // C (13-14), ...
  const auto& spouseBusiness = pages[13];
  EXPECT_EQ(spouseBusiness.at("f1_1[0]").value, "Sam Rivera");
  EXPECT_EQ(spouseBusiness.at("f1_2[0]").value, "987-65-4321");
  EXPECT_EQ(spouseBusiness.at("f1_10[0]").value, "9000");
  EXPECT_EQ(spouseBusiness.at("f1_46[0]").value, "-2000");
  EXPECT_TRUE(spouseBusiness.at("f1_46[0]").readOnly());
  EXPECT_EQ(spouseBusiness.at("f1_18[0]").value, "");
  // ... D (15-16), E (17-18), E (19-20): the fourth property is column A of the second copy,
  // whose totals stay blank.
  const auto& fourthProperty = pages[19];
  EXPECT_EQ(fourthProperty.at("f1_3[0]").value, "77 Bay Rd");
  EXPECT_EQ(fourthProperty.at("f1_16[0]").value, "5000");
  EXPECT_EQ(fourthProperty.at("f1_71[0]").value, "1000");
  EXPECT_EQ(fourthProperty.at("f1_17[0]").value, "");
  EXPECT_EQ(fourthProperty.at("f1_84[0]").value, "");
  EXPECT_EQ(fourthProperty.at("f1_1[0]").value, kName);
}

// A form with several copies is parsed once: its copies draw their pages with the same content
// streams (in memory and in the file), and only the fields are each copy's own.
TEST_F(WholePacket, CopiesOfAFormShareItsPageContents) {
  const auto contents = testing::pageContents(s_packet->pdf);
  ASSERT_EQ(contents.size(), 34u);
  // Schedule C at pages 11-12 and 13-14, Schedule E at 17-18 and 19-20.
  EXPECT_EQ(contents[13], contents[11]);
  EXPECT_EQ(contents[14], contents[12]);
  EXPECT_EQ(contents[19], contents[17]);
  EXPECT_EQ(contents[20], contents[18]);
  EXPECT_NE(contents[11], contents[12]);
  EXPECT_NE(contents[11], contents[17]);
  const auto pages = testing::readPageWidgets(s_packet->pdf);
  EXPECT_NE(pages[11].at("f1_1[0]").value, pages[13].at("f1_1[0]").value);
}

TEST_F(WholePacket, AViewerShowsTheFilledAmounts) {
  // Poppler draws the widgets' appearance streams; their text is what a reader sees on page 1.
  const std::string page1 = testing::popplerPageText(s_packet->pdf, 0);
  for (const char* amount : {"85000", "1850", "131350", "122306", "-3000", "Mary Ann", "Van Buren", "Columbia"}) {
    EXPECT_NE(page1.find(amount), std::string::npos) << amount << " missing from:\n" << page1;
  }
  // The comb SSN box shows one digit per box, so the digits appear in order.
  std::string digits;
  for (const char c : page1) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  EXPECT_NE(digits.find("123456789"), std::string::npos);
  const std::string page2 = testing::popplerPageText(s_packet->pdf, 1);
  for (const char* amount : {"32827", "10584", "10850", "266"}) {
    EXPECT_NE(page2.find(amount), std::string::npos) << amount;
  }
}

// Form 4797 from a computed return: a machine sold at a gain is figured in Part III (all of its
// gain is depreciation recaptured as ordinary income, IRC §1245), a shed sold at a loss is a
// row of Part I, and the ordinary result adds up on lines 11, 13 and 17.
TEST(FormPacket, Form4797ListsEachSaleInItsPart) {
  const Json input = Json::parse(R"({"taxYear": 2025, "filingStatus": "single",
    "primary": {"firstName": "Ada", "lastName": "Lane", "ssn": "123-45-6789", "dateOfBirth": "1980-01-01"},
    "form4797Sales": [
      {"description": "CNC router", "dateAcquired": "2019-03-01", "dateSold": "2025-06-30", "proceeds": 30000,
       "costBasis": 40000, "accumulatedDepreciation": 25000, "propertyType": "1245"},
      {"description": "Storage shed", "dateAcquired": "2018-05-10", "dateSold": "2025-02-14", "proceeds": 5000,
       "costBasis": 9000, "accumulatedDepreciation": 1000, "propertyType": "1231"}]})");
  const auto computed = computeFederalReturn(input);
  ASSERT_TRUE(computed) << computed.error();
  ASSERT_TRUE(computed->form4797);
  FormPacketRequest request;
  request.lineItems = computed->lineItems;
  request.taxpayer = {"Ada", "Lane", "123-45-6789"};
  request.form4797 = computed->form4797->saleResults;
  request.formBytes["f4797"] = bundled("f4797");
  const Result<FilledPacket> packet = fillFormPacket(request);
  ASSERT_TRUE(packet.ok()) << packet.error();
  const auto fields = testing::readFormFields(packet->pdf);
  const auto value = [&](const std::string& field) { return fields.at("topmostSubform[0]." + field).value; };
  EXPECT_EQ(value("Page1[0].f1_1[0]"), "Ada Lane");
  // Part I, line 2: (a) to (g); (g) is (d) plus (e) less (f).
  EXPECT_EQ(value("Page1[0].TableLine2[0].Row1[0].f1_6[0]"), "Storage shed");
  EXPECT_EQ(value("Page1[0].TableLine2[0].Row1[0].f1_7[0]"), "05/10/2018");
  EXPECT_EQ(value("Page1[0].TableLine2[0].Row1[0].f1_9[0]"), "5000");
  EXPECT_EQ(value("Page1[0].TableLine2[0].Row1[0].f1_10[0]"), "1000");
  EXPECT_EQ(value("Page1[0].TableLine2[0].Row1[0].f1_11[0]"), "9000");
  EXPECT_EQ(value("Page1[0].TableLine2[0].Row1[0].f1_12[0]"), "-3000");
  EXPECT_EQ(value("Page1[0].TableLine2[0].Row2[0].f1_13[0]"), "");
  // Part III, property A.
  EXPECT_EQ(value("Page2[0].PartIIITable1[0].Row1[0].f2_1[0]"), "CNC router (section 1245)");
  EXPECT_EQ(value("Page2[0].PartIIITable2[0].Row20[0].f2_13[0]"), "30000");
  EXPECT_EQ(value("Page2[0].PartIIITable2[0].Row23[0].f2_25[0]"), "15000");
  EXPECT_EQ(value("Page2[0].PartIIITable2[0].Row24[0].f2_29[0]"), "15000");
  EXPECT_EQ(value("Page2[0].PartIIITable2[0].Row25b[0].f2_37[0]"), "15000");
  EXPECT_EQ(value("Page2[0].f2_97[0]"), "15000");  // line 30
  EXPECT_EQ(value("Page2[0].f2_98[0]"), "15000");  // line 31
  EXPECT_EQ(value("Page2[0].f2_99[0]"), "0");      // line 32
  // Lines 7, 11, 13, 17 and 18b.
  EXPECT_EQ(value("Page1[0].f1_38[0]"), "-3000");
  EXPECT_EQ(value("Page1[0].f1_69[0]"), "3000");
  EXPECT_EQ(value("Page1[0].f1_71[0]"), "15000");
  EXPECT_EQ(value("Page1[0].f1_75[0]"), "12000");
  EXPECT_EQ(value("Page1[0].f1_77[0]"), "12000");
}

TEST(FormPacket, FormsThatCannotBeOpenedAreLeftOut) {
  FormPacketRequest request = fixtureRequest();
  request.formBytes["f1040"] = "not a pdf";
  request.formBytes["f1040s1"] = bundled("f1040s1");
  const Result<FilledPacket> packet = fillFormPacket(request);
  ASSERT_TRUE(packet.ok()) << packet.error();
  EXPECT_EQ(packet->formKeys, std::vector<std::string>{"f1040s1"});

  request.formBytes.erase("f1040s1");
  EXPECT_FALSE(fillFormPacket(request).ok());
}

TEST(FormPacket, ValuesAFieldRejectsAreSkipped) {
  FormPacketRequest request = fixtureRequest();
  request.formBytes["f1040"] = bundled("f1040");
  request.taxpayer.ssn = "123-45-67890";  // ten digits do not fit the nine boxes
  request.filingStatus = FilingStatus::Hoh;
  const Result<FilledPacket> packet = fillFormPacket(request);
  ASSERT_TRUE(packet.ok());
  const auto fields = testing::readFormFields(packet->pdf);
  EXPECT_EQ(fields.at("topmostSubform[0].Page1[0].f1_16[0]").value, "");
  EXPECT_FALSE(fields.at("topmostSubform[0].Page1[0].f1_16[0]").readOnly());
  EXPECT_TRUE(fields.at("topmostSubform[0].Page1[0].c1_8[0]").checked());
  EXPECT_FALSE(fields.at("topmostSubform[0].Page1[0].Checkbox_ReadOrder[0].c1_8[1]").checked());
  // A head of household prints no spouse on the joint name line.
  EXPECT_EQ(fields.at("topmostSubform[0].Page1[0].f1_17[0]").value, "");
}

}  // namespace
}  // namespace ombrel
