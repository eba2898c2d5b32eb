// The printed return as the IRS reads it: every fixture workspace is exported, the packet is read
// back with qpdf, and each total on Form 1040 and Schedules 1 to 3 must equal the sum of the
// parts printed beside it, the schedule totals must reach their Form 1040 lines, lines 24 and
// 33 must be the computation's total tax and total payments, and qpdf must find nothing wrong
// with the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/line_ids.h"
#include "engine/workspace_return.h"
#include "forms/field_maps.h"
#include "forms/packet_reader.h"
#include "frame/workspace_store.h"
#include "support/test_support.h"
#include "workflows/return_export.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::PrintedForm;

// Every workspace among the fixtures: a folder whose data folder holds a taxpayer document.
std::vector<std::string> fixtureWorkspaces() {
  std::vector<std::string> out;
  const fs::path root = testing::fixturePath("");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().filename() == "taxpayer.json" &&
        entry.path().parent_path().filename() == "data") {
      out.push_back(fs::relative(entry.path().parent_path().parent_path(), root).string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// `qpdf --check` on a file: its whole output, and whether it ended well.
std::pair<std::string, int> qpdfCheck(const std::string& path) {
  std::string output;
  FILE* pipe = ::popen(("qpdf --check '" + path + "' 2>&1").c_str(), "r");
  if (!pipe) return {"could not run qpdf", -1};
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  return {output, ::pclose(pipe)};
}

// A total and the printed lines it adds up; `minus` lines are subtracted, `floorAtZero` totals
// print 0 for a negative result. Fields are named from the page part on.
struct Sum {
  std::string what;
  std::string total;
  std::vector<std::string> plus;
  std::vector<std::string> minus = {};
  bool floorAtZero = false;
};

const std::vector<Sum> kForm1040Sums = {
    {"1z",
     "Page1[0].f1_57[0]",
     {"Page1[0].f1_47[0]", "Page1[0].f1_48[0]", "Page1[0].f1_49[0]", "Page1[0].f1_50[0]", "Page1[0].f1_51[0]",
      "Page1[0].f1_52[0]", "Page1[0].f1_53[0]", "Page1[0].f1_55[0]"}},
    {"9",
     "Page1[0].f1_73[0]",
     {"Page1[0].f1_57[0]", "Page1[0].f1_59[0]", "Page1[0].f1_61[0]", "Page1[0].f1_63[0]", "Page1[0].f1_66[0]",
      "Page1[0].f1_69[0]", "Page1[0].f1_70[0]", "Page1[0].f1_72[0]"}},
    {"11a", "Page1[0].f1_75[0]", {"Page1[0].f1_73[0]"}, {"Page1[0].f1_74[0]"}},
    {"11b", "Page2[0].f2_01[0]", {"Page1[0].f1_75[0]"}},
    {"14", "Page2[0].f2_05[0]", {"Page2[0].f2_02[0]", "Page2[0].f2_03[0]", "Page2[0].f2_04[0]"}},
    {"15", "Page2[0].f2_06[0]", {"Page1[0].f1_75[0]"}, {"Page2[0].f2_05[0]"}, true},
    {"18", "Page2[0].f2_10[0]", {"Page2[0].f2_08[0]", "Page2[0].f2_09[0]"}},
    {"21", "Page2[0].f2_13[0]", {"Page2[0].f2_11[0]", "Page2[0].f2_12[0]"}},
    {"22", "Page2[0].f2_14[0]", {"Page2[0].f2_10[0]"}, {"Page2[0].f2_13[0]"}, true},
    {"24", "Page2[0].f2_16[0]", {"Page2[0].f2_14[0]", "Page2[0].f2_15[0]"}},
    {"25d", "Page2[0].f2_20[0]", {"Page2[0].f2_17[0]", "Page2[0].f2_18[0]", "Page2[0].f2_19[0]"}},
    {"32",
     "Page2[0].f2_28[0]",
     {"Page2[0].f2_23[0]", "Page2[0].f2_24[0]", "Page2[0].f2_25[0]", "Page2[0].f2_26[0]", "Page2[0].f2_27[0]"}},
    {"33", "Page2[0].f2_29[0]", {"Page2[0].f2_20[0]", "Page2[0].f2_21[0]", "Page2[0].f2_28[0]"}},
    {"34", "Page2[0].f2_30[0]", {"Page2[0].f2_29[0]"}, {"Page2[0].f2_16[0]"}, true},
    {"37", "Page2[0].f2_35[0]", {"Page2[0].f2_16[0]"}, {"Page2[0].f2_29[0]"}, true},
};

// The lines every Form 1040 prints, even as 0.
const std::vector<const char*> kForm1040Required = {
    "Page1[0].f1_57[0]", "Page1[0].f1_73[0]", "Page1[0].f1_75[0]", "Page2[0].f2_05[0]", "Page2[0].f2_06[0]",
    "Page2[0].f2_08[0]", "Page2[0].f2_10[0]", "Page2[0].f2_13[0]", "Page2[0].f2_14[0]", "Page2[0].f2_16[0]",
    "Page2[0].f2_20[0]", "Page2[0].f2_28[0]", "Page2[0].f2_29[0]"};

// The fields "<page>f1_<from>[0]" to "<page>f1_<to>[0]", without the numbers in `skip`.
std::vector<std::string> fields(const std::string& page, const std::string& prefix, int from, int to, std::set<int> skip = {}) {
  std::vector<std::string> out;
  for (int n = from; n <= to; ++n) {
    if (!skip.count(n)) out.push_back(page + prefix + (n < 10 ? "0" : "") + std::to_string(n) + "[0]");
  }
  return out;
}

const std::map<std::string, std::vector<Sum>>& scheduleSums() {
  static const std::map<std::string, std::vector<Sum>> sums = [] {
    std::map<std::string, std::vector<Sum>> out;
    // Schedule 1: line 9 adds lines 8a to 8z (8a, 8d and 8s are subtracted), line 10 adds
    // lines 1 to 7 and 9, line 26 adds lines 11 to 23 and 25.
    std::vector<std::string> line8 = fields("Page1[0].", "f1_", 14, 36, {16, 31, 35});
    out["f1040s1"].push_back(
        {"S1-9", "Page1[0].f1_37[0]", line8, {"Page1[0].f1_13[0]", "Page1[0].f1_16[0]", "Page1[0].f1_31[0]"}});
    out["f1040s1"].push_back({"S1-10",
                              "Page1[0].f1_38[0]",
                              {"Page1[0].f1_04[0]", "Page1[0].f1_05[0]", "Page1[0].f1_07[0]", "Page1[0].f1_08[0]",
                               "Page1[0].f1_09[0]", "Page1[0].f1_10[0]", "Page1[0].f1_12[0]", "Page1[0].f1_37[0]"}});
    std::vector<std::string> adjustments = fields("Page2[0].", "f2_", 1, 15, {10, 11});
    adjustments.push_back("Page2[0].f2_29[0]");
    out["f1040s1"].push_back({"S1-26", "Page2[0].f2_30[0]", adjustments});
    // Schedule 2: line 1z adds 1a to 1y, line 3 adds 1z and 2, line 18 adds 17a to 17z, line 21
    // adds lines 4, 7 to 16, 18 and 19.
    out["f1040s2"].push_back({"S2-1z",
                              "Page1[0].f1_11[0]",
                              {"Page1[0].Line1a_ReadOrder[0].f1_03[0]", "Page1[0].f1_04[0]", "Page1[0].f1_05[0]",
                               "Page1[0].f1_06[0]", "Page1[0].f1_07[0]", "Page1[0].f1_08[0]", "Page1[0].f1_10[0]"}});
    out["f1040s2"].push_back({"S2-3", "Page1[0].f1_13[0]", {"Page1[0].f1_11[0]", "Page1[0].f1_12[0]"}});
    std::vector<std::string> line17 = fields("Page2[0].", "f2_", 3, 20, {19});
    line17.push_back("Page2[0].Line17a_ReadOrder[0].f2_02[0]");
    out["f1040s2"].push_back({"S2-18", "Page2[0].f2_21[0]", line17});
    std::vector<std::string> otherTaxes = fields("Page1[0].", "f1_", 18, 27);
    otherTaxes.push_back("Page1[0].f1_15[0]");
    otherTaxes.push_back("Page2[0].f2_21[0]");
    otherTaxes.push_back("Page2[0].f2_22[0]");
    out["f1040s2"].push_back({"S2-21", "Page2[0].f2_24[0]", otherTaxes});
    // Schedule 3: line 7 adds 6a to 6z, line 8 adds 1 to 5b and 7, line 15 adds 9 to 12 and 14.
    std::vector<std::string> line6 = fields("Page1[0].", "f1_", 10, 23, {22});
    line6.push_back("Page1[0].Line6a_ReadOrder[0].f1_09[0]");
    out["f1040s3"].push_back({"S3-7", "Page1[0].f1_24[0]", line6});
    std::vector<std::string> credits = fields("Page1[0].", "f1_", 3, 8);
    credits.push_back("Page1[0].f1_24[0]");
    out["f1040s3"].push_back({"S3-8", "Page1[0].f1_25[0]", credits});
    std::vector<std::string> payments = fields("Page1[0].", "f1_", 26, 29);
    payments.push_back("Page1[0].f1_36[0]");
    out["f1040s3"].push_back({"S3-15", "Page1[0].f1_37[0]", payments});
    // Schedule C: line 28 adds the expense lines 8 to 27b, line 29 is line 7 less line 28, line
    // 31 is line 29 less line 30.
    std::vector<std::string> expenses = fields("Page1[0].Lines8-17[0].", "f1_", 17, 27);
    for (const std::string& field : fields("Page1[0].Lines18-27[0].", "f1_", 28, 40)) expenses.push_back(field);
    out["f1040sc"].push_back({"C-28", "Page1[0].f1_41[0]", expenses});
    out["f1040sc"].push_back({"C-29", "Page1[0].f1_42[0]", {"Page1[0].f1_16[0]"}, {"Page1[0].f1_41[0]"}});
    out["f1040sc"].push_back({"C-31", "Page1[0].f1_46[0]", {"Page1[0].f1_42[0]"}, {"Page1[0].f1_45[0]"}});
    return out;
  }();
  return sums;
}

// A schedule total and the Form 1040 line that carries it.
struct Carried {
  const char* schedule;
  const char* scheduleField;
  const char* form1040Field;
  const char* what;
};

const std::vector<Carried> kCarried = {
    {"f1040s1", "Page1[0].f1_38[0]", "Page1[0].f1_72[0]", "Schedule 1 line 10 on line 8"},
    {"f1040s1", "Page2[0].f2_30[0]", "Page1[0].f1_74[0]", "Schedule 1 line 26 on line 10"},
    {"f1040s2", "Page1[0].f1_13[0]", "Page2[0].f2_09[0]", "Schedule 2 line 3 on line 17"},
    {"f1040s2", "Page2[0].f2_24[0]", "Page2[0].f2_15[0]", "Schedule 2 line 21 on line 23"},
    {"f1040s3", "Page1[0].f1_25[0]", "Page2[0].f2_12[0]", "Schedule 3 line 8 on line 20"},
    {"f1040s3", "Page1[0].f1_37[0]", "Page2[0].f2_27[0]", "Schedule 3 line 15 on line 31"},
};

// Whole dollars are printed: a total may differ from the sum of its rounded parts by the
// rounding of each, half a dollar apiece.
void expectSums(const PrintedForm& form, const std::vector<Sum>& sums, const std::string& where) {
  for (const Sum& sum : sums) {
    double expected = 0;
    int parts = 0;
    for (const std::string& field : sum.plus) {
      if (auto v = form.amount(field)) expected += *v, ++parts;
    }
    for (const std::string& field : sum.minus) {
      if (auto v = form.amount(field)) expected -= *v, ++parts;
    }
    if (sum.floorAtZero) expected = std::max(0.0, expected);
    const double printed = form.amount(sum.total).value_or(0);
    if (parts == 0 && !form.amount(sum.total)) continue;
    EXPECT_LE(std::fabs(printed - expected), 0.5 * (parts + 1))
        << where << ": line " << sum.what << " prints " << printed << " but its parts add up to " << expected;
  }
}

class PrintedReturn : public ::testing::TestWithParam<std::string> {};

TEST_P(PrintedReturn, AddsUpAsTheIrsReadsIt) {
  const testing::TempDir workspace;
  const testing::TempDir out;
  fs::copy(testing::fixturePath(GetParam()), workspace.path(), fs::copy_options::recursive);
  const WorkspaceStore store(workspace.path());
  const Result<ExportResult> exported = generateReturn(store, out.path());
  ASSERT_TRUE(exported.ok()) << exported.error();
  const std::string packetPath = exported->exportDir + "/federal/Form-1040.pdf";
  ASSERT_TRUE(fs::exists(packetPath));

  const auto [check, status] = qpdfCheck(packetPath);
  EXPECT_EQ(status, 0) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;

  const std::vector<PrintedForm> forms = testing::readPacketForms(testing::readFile(packetPath));
  ASSERT_FALSE(forms.empty());
  ASSERT_EQ(forms.front().key, "f1040");
  const PrintedForm& f1040 = forms.front();
  for (const char* field : kForm1040Required) EXPECT_TRUE(f1040.amount(field).has_value()) << field << " is blank";
  expectSums(f1040, kForm1040Sums, "Form 1040");

  std::map<std::string, const PrintedForm*> byKey;
  for (const PrintedForm& form : forms) {
    EXPECT_FALSE(form.key.empty()) << "a form of the packet is not recognised";
    if (!byKey.count(form.key)) byKey[form.key] = &form;
    const auto sums = scheduleSums().find(form.key);
    if (sums != scheduleSums().end()) expectSums(form, sums->second, form.key);
  }
  for (const Carried& c : kCarried) {
    const double onForm1040 = f1040.amount(c.form1040Field).value_or(0);
    const auto schedule = byKey.find(c.schedule);
    if (schedule == byKey.end()) {
      EXPECT_EQ(onForm1040, 0) << c.what << ": the schedule is not in the packet";
      continue;
    }
    EXPECT_EQ(schedule->second->amount(c.scheduleField).value_or(0), onForm1040) << c.what;
  }

  // Lines 24 and 33 are the computation's total tax and total payments, in whole dollars.
  const Json data = Json::parse(testing::readFile(exported->exportDir + "/return-data.json"));
  const Json& federal = data.at("output");
  EXPECT_EQ(f1040.amount("Page2[0].f2_16[0]").value_or(-1), std::floor(federal.at("totalTax").get<double>() + 0.5));
  EXPECT_EQ(f1040.amount("Page2[0].f2_29[0]").value_or(-1), std::floor(federal.at("totalPayments").get<double>() + 0.5));
}

INSTANTIATE_TEST_SUITE_P(EveryFixtureWorkspace, PrintedReturn, ::testing::ValuesIn(fixtureWorkspaces()), [](const auto& info) {
  std::string name = info.param;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// The packet of a fixture workspace, read back form by form.
std::vector<PrintedForm> exportedForms(const std::string& fixture) {
  const testing::TempDir workspace;
  const testing::TempDir out;
  fs::copy(testing::fixturePath(fixture), workspace.path(), fs::copy_options::recursive);
  const Result<ExportResult> exported = generateReturn(WorkspaceStore(workspace.path()), out.path());
  EXPECT_TRUE(exported.ok()) << exported.error();
  if (!exported.ok()) return {};
  return testing::readPacketForms(testing::readFile(exported->exportDir + "/federal/Form-1040.pdf"));
}

const PrintedForm* findForm(const std::vector<PrintedForm>& forms, const std::string& key) {
  for (const PrintedForm& form : forms) {
    if (form.key == key) return &form;
  }
  return nullptr;
}

struct PrintedField {
  const char* situation;
  const char* fixture;
  const char* form;
  const char* field;
  const char* expected;  // "checked": any on-state of a check box
};

class PrintedFromTheRecords : public ::testing::TestWithParam<PrintedField> {};

TEST_P(PrintedFromTheRecords, FieldHoldsTheRecordsValue) {
  const PrintedField& c = GetParam();
  static std::map<std::string, std::vector<PrintedForm>> exported;  // one export per fixture
  if (!exported.count(c.fixture)) exported[c.fixture] = exportedForms(c.fixture);
  const std::vector<PrintedForm>& forms = exported[c.fixture];
  const PrintedForm* form = findForm(forms, c.form);
  ASSERT_NE(form, nullptr) << c.form << " is not in the packet";
  const std::string printed = form->text(c.field);
  if (std::string(c.expected) == "checked") {
    EXPECT_TRUE(!printed.empty() && printed != "Off") << c.field << " is not checked";
  } else {
    EXPECT_EQ(printed, c.expected) << c.field;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Packet, PrintedFromTheRecords,
    ::testing::Values(
        PrintedField{"business_line_A_principal_business", "returns/business", "f1040sc", "Page1[0].f1_3[0]",
                     "Management consulting"},
        PrintedField{"business_line_B_code", "returns/business", "f1040sc", "Page1[0].BComb[0].f1_4[0]", "541611"},
        PrintedField{"business_line_C_name", "returns/business", "f1040sc", "Page1[0].f1_5[0]", "Lane Consulting"},
        PrintedField{"business_line_D_ein_in_the_comb", "returns/business", "f1040sc", "Page1[0].DComb[0].f1_6[0]", "123456789"},
        PrintedField{"business_line_E_street", "returns/business", "f1040sc", "Page1[0].f1_7[0]", "18 Market St"},
        PrintedField{"business_line_E_city_state_zip", "returns/business", "f1040sc", "Page1[0].f1_8[0]", "Columbia, SC 29201"},
        PrintedField{"business_line_F_cash", "returns/business", "f1040sc", "Page1[0].c1_1[0]", "checked"},
        PrintedField{"business_line_7_gross_income", "returns/business", "f1040sc", "Page1[0].f1_16[0]", "50000"},
        PrintedField{"business_line_22_supplies", "returns/business", "f1040sc", "Page1[0].Lines18-27[0].f1_33[0]", "4000"},
        PrintedField{"business_line_24a_travel", "returns/business", "f1040sc", "Page1[0].Lines18-27[0].f1_35[0]", "6000"},
        PrintedField{"business_line_28_total_expenses", "returns/business", "f1040sc", "Page1[0].f1_41[0]", "10000"},
        PrintedField{"business_line_29_tentative_profit", "returns/business", "f1040sc", "Page1[0].f1_42[0]", "40000"},
        PrintedField{"ira_distribution_on_line_4a", "returns/retirement", "f1040", "Page1[0].f1_62[0]", "10000"},
        PrintedField{"ira_taxable_on_line_4b", "returns/retirement", "f1040", "Page1[0].f1_63[0]", "10000"},
        PrintedField{"pension_on_line_5a", "returns/retirement", "f1040", "Page1[0].f1_65[0]", "24000"},
        PrintedField{"pension_taxable_on_line_5b", "returns/retirement", "f1040", "Page1[0].f1_66[0]", "20000"},
        PrintedField{"early_distribution_on_form_5329_line_1", "returns/retirement", "f5329", "Page1[0].f1_9[0]", "10000"},
        PrintedField{"early_distribution_tax_on_form_5329_line_4", "returns/retirement", "f5329", "Page1[0].f1_13[0]", "1000"},
        PrintedField{"retirement_withholding_on_line_25b", "returns/retirement", "f1040", "Page2[0].f2_18[0]", "3400"},
        // Schedule C Part II lines with keys of their own.
        PrintedField{"business_line_12_depletion", "returns/self-employed-couple", "f1040sc", "Page1[0].Lines8-17[0].f1_21[0]",
                     "500"},
        PrintedField{"business_line_14_employee_benefits", "returns/self-employed-couple", "f1040sc",
                     "Page1[0].Lines8-17[0].f1_23[0]", "2400"},
        PrintedField{"business_line_16a_mortgage_interest", "returns/self-employed-couple", "f1040sc",
                     "Page1[0].Lines8-17[0].f1_25[0]", "3600"},
        PrintedField{"business_line_16b_other_interest", "returns/self-employed-couple", "f1040sc",
                     "Page1[0].Lines8-17[0].f1_26[0]", "400"},
        PrintedField{"business_line_19_pension_plans", "returns/self-employed-couple", "f1040sc",
                     "Page1[0].Lines18-27[0].f1_29[0]", "3000"},
        PrintedField{"business_line_20a_vehicle_rent", "returns/self-employed-couple", "f1040sc",
                     "Page1[0].Lines18-27[0].f1_30[0]", "1800"},
        PrintedField{"business_line_26_wages", "returns/self-employed-couple", "f1040sc", "Page1[0].Lines18-27[0].f1_38[0]",
                     "20000"},
        // Form 7206 for the business carrying the health plan.
        PrintedField{"health_insurance_line_1_premiums", "returns/self-employed-couple", "f7206", "Page1[0].f1_3[0]", "9000"},
        PrintedField{"health_insurance_line_4_plan_profit", "returns/self-employed-couple", "f7206", "Page1[0].f1_6[0]", "81300"},
        PrintedField{"health_insurance_line_6_one_business", "returns/self-employed-couple", "f7206", "Page1[0].f1_8[0]", "1"},
        PrintedField{"health_insurance_line_14_deduction", "returns/self-employed-couple", "f7206", "Page1[0].f1_16[0]", "9000"},
        PrintedField{"health_insurance_in_the_owners_name", "returns/self-employed-couple", "f7206", "Page1[0].f1_1[0]",
                     "Maya Lindqvist"},
        // Form 8949's first copy: box A's first eleven sales and box D's wash sale.
        PrintedField{"broker_sale_box_A_checked", "returns/self-employed-couple", "f8949", "Page1[0].c1_1[0]", "checked"},
        PrintedField{"broker_sale_description", "returns/self-employed-couple", "f8949",
                     "Page1[0].Table_Line1_Part1[0].Row1[0].f1_03[0]", "10 sh Alder Corp lot 1"},
        PrintedField{"broker_sale_date_acquired_as_the_form_asks", "returns/self-employed-couple", "f8949",
                     "Page1[0].Table_Line1_Part1[0].Row1[0].f1_04[0]", "01/01/2025"},
        PrintedField{"broker_sale_proceeds", "returns/self-employed-couple", "f8949",
                     "Page1[0].Table_Line1_Part1[0].Row1[0].f1_06[0]", "1000"},
        PrintedField{"broker_sale_gain", "returns/self-employed-couple", "f8949",
                     "Page1[0].Table_Line1_Part1[0].Row1[0].f1_10[0]", "100"},
        PrintedField{"broker_page_total_of_eleven_gains", "returns/self-employed-couple", "f8949", "Page1[0].f1_95[0]", "3850"},
        PrintedField{"broker_page_total_of_eleven_proceeds", "returns/self-employed-couple", "f8949", "Page1[0].f1_91[0]",
                     "16500"},
        PrintedField{"wash_sale_box_D_checked", "returns/self-employed-couple", "f8949", "Page2[0].c2_1[0]", "checked"},
        PrintedField{"wash_sale_code_W", "returns/self-employed-couple", "f8949",
                     "Page2[0].Table_Line1_Part2[0].Row1[0].f2_08[0]", "W"},
        PrintedField{"wash_sale_adjustment", "returns/self-employed-couple", "f8949",
                     "Page2[0].Table_Line1_Part2[0].Row1[0].f2_09[0]", "150"},
        PrintedField{"wash_sale_loss_after_adjustment", "returns/self-employed-couple", "f8949",
                     "Page2[0].Table_Line1_Part2[0].Row1[0].f2_10[0]", "-450"},
        // Schedule D lines 1b, 2, 8b and 9 total the Form 8949 pages of their boxes.
        PrintedField{"schedule_d_line_1b_proceeds_of_both_box_A_pages", "returns/self-employed-couple", "f1040sd",
                     "Page1[0].Table_PartI[0].Row1b[0].f1_7[0]", "18600"},
        PrintedField{"schedule_d_line_1b_basis", "returns/self-employed-couple", "f1040sd",
                     "Page1[0].Table_PartI[0].Row1b[0].f1_8[0]", "14100"},
        PrintedField{"schedule_d_line_1b_gain", "returns/self-employed-couple", "f1040sd",
                     "Page1[0].Table_PartI[0].Row1b[0].f1_10[0]", "4500"},
        PrintedField{"schedule_d_line_2_box_B_loss", "returns/self-employed-couple", "f1040sd",
                     "Page1[0].Table_PartI[0].Row2[0].f1_14[0]", "-600"},
        PrintedField{"schedule_d_line_8b_adjustment", "returns/self-employed-couple", "f1040sd",
                     "Page1[0].Table_PartII[0].Row8b[0].f1_29[0]", "150"},
        PrintedField{"schedule_d_line_9_box_E_gain", "returns/self-employed-couple", "f1040sd",
                     "Page1[0].Table_PartII[0].Row9[0].f1_34[0]", "4000"},
        PrintedField{"schedule_d_line_1a_left_blank", "returns/self-employed-couple", "f1040sd",
                     "Page1[0].Table_PartI[0].Row1a[0].f1_6[0]", ""}),
    [](const auto& info) { return std::string(info.param.situation); });

std::vector<const PrintedForm*> allForms(const std::vector<PrintedForm>& forms, const std::string& key) {
  std::vector<const PrintedForm*> out;
  for (const PrintedForm& form : forms) {
    if (form.key == key) out.push_back(&form);
  }
  return out;
}

// Each spouse who took an early distribution files a Form 5329 in their own name.
TEST(PrintedCopies, EachSpouseFilesTheirOwnForm5329) {
  const std::vector<PrintedForm> forms = exportedForms("returns/self-employed-couple");
  const auto copies = allForms(forms, "f5329");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0]->text("Page1[0].f1_1[0]"), "Maya Lindqvist");
  EXPECT_EQ(copies[0]->text("Page1[0].f1_2[0]"), "123-45-6782");
  EXPECT_EQ(copies[0]->text("Page1[0].f1_9[0]"), "4000");
  EXPECT_EQ(copies[0]->text("Page1[0].f1_13[0]"), "400");
  EXPECT_EQ(copies[1]->text("Page1[0].f1_1[0]"), "Tomas Lindqvist");
  EXPECT_EQ(copies[1]->text("Page1[0].f1_2[0]"), "987-65-4322");
  EXPECT_EQ(copies[1]->text("Page1[0].f1_9[0]"), "6000");
  EXPECT_EQ(copies[1]->text("Page1[0].f1_13[0]"), "600");
}

// Twelve box A sales need two short-term pages and box B a third; the long-term boxes D and E
// fill the second page of the first two copies. Each page totals only its own rows.
TEST(PrintedCopies, Form8949HasAPagePerBoxAndElevenRows) {
  const std::vector<PrintedForm> forms = exportedForms("returns/self-employed-couple");
  const auto copies = allForms(forms, "f8949");
  ASSERT_EQ(copies.size(), 3u);
  const auto checked = [](const PrintedForm* form, const std::string& field) {
    const std::string state = form->text(field);
    return !state.empty() && state != "/Off" && state != "Off";
  };
  EXPECT_TRUE(checked(copies[0], "Page1[0].c1_1[0]"));  // A
  EXPECT_TRUE(checked(copies[1], "Page1[0].c1_1[0]"));  // A, the twelfth sale
  EXPECT_TRUE(checked(copies[2], "Page1[0].c1_1[1]"));  // B
  EXPECT_FALSE(checked(copies[2], "Page1[0].c1_1[0]"));
  EXPECT_TRUE(checked(copies[0], "Page2[0].c2_1[0]"));  // D
  EXPECT_TRUE(checked(copies[1], "Page2[0].c2_1[1]"));  // E
  EXPECT_FALSE(checked(copies[2], "Page2[0].c2_1[0]") || checked(copies[2], "Page2[0].c2_1[1]"));
  EXPECT_EQ(copies[0]->text("Page1[0].Table_Line1_Part1[0].Row11[0].f1_83[0]"), "20 sh Alder Corp lot 11");
  EXPECT_EQ(copies[1]->text("Page1[0].Table_Line1_Part1[0].Row1[0].f1_03[0]"), "21 sh Alder Corp lot 12");
  EXPECT_EQ(copies[1]->text("Page1[0].Table_Line1_Part1[0].Row2[0].f1_11[0]"), "");
  EXPECT_EQ(copies[1]->text("Page1[0].f1_95[0]"), "650");
  EXPECT_EQ(copies[1]->text("Page2[0].Table_Line1_Part2[0].Row1[0].f2_04[0]"), "VARIOUS");
  EXPECT_EQ(copies[2]->text("Page1[0].f1_95[0]"), "-600");
}

// Every identifier a field map fills from the line items is emitted for some fixture, and every
// Form 1040 line the computation emits has a place on Form 1040: no map row waits for a line
// that never comes, and no computed line is left off the form.
TEST(LineVocabulary, MapsAndComputationAgree) {
  std::set<std::string> emitted;
  for (const std::string& fixture : fixtureWorkspaces()) {
    const testing::TempDir workspace;
    fs::copy(testing::fixturePath(fixture), workspace.path(), fs::copy_options::recursive);
    const auto computed = computeWorkspaceReturn(WorkspaceStore(workspace.path()));
    ASSERT_TRUE(computed) << fixture << ": " << computed.error();
    for (const LineItem& item : computed->federal.lineItems) emitted.insert(item.line);
  }
  // Lines no fixture household has (Form 1040 lines the form keeps for cases the engine does not
  // compute, such as 1b to 1i, or the payer and business labels filled through their layouts).
  const std::set<std::string> notComputed = {
      "1b", "1c", "1d", "1e", "1f", "1g", "1h", "1i", "2a", "29",
      // Taxes and credits no fixture household has yet.
      "S1-4", "S1-8f", "S1-8z", "10-EWP", "17-AMT", "17-1099R", "17-SCHH", "17-8889", "17-8889-excess", "S2-18", "5695-I", "R-22",
      "8936-total", "S3-7", "8889-16", "8889-17b", "8962-28", "7206-9",
      // Schedule 1-A lines above a threshold, of business tips and overtime, of a second loan and of
      // a senior spouse (the calculator's tests print them).
      "1A-5", "1A-10", "1A-11", "1A-12", "1A-14b", "1A-18", "1A-19", "1A-20", "1A-22b", "1A-27", "1A-28", "1A-29", "1A-33",
      "1A-34", "1A-36b",
      // Schedule C expense lines no fixture business itemises.
      "C-10", "C-11", "C-13", "C-15", "C-17", "C-20b", "C-21", "C-23", "C-24b", "C-25",
      // Form 8949 boxes C and F: sales no broker reported.
      "D-3", "D-10",
      // Form 4797: no workspace document records business-property
      // sales; the packet test fills it from a computed input.
      "4797-6", "4797-7", "4797-8", "4797-9", "4797-loss", "4797-1231c", "4797-18b", "4797-17", "4797-30", "4797-32"};
  for (const PacketForm& form : packetForms()) {
    for (const FieldMapRow& row : formFieldMap(form.key)) {
      if (row.source != RowSource::LineItem || notComputed.count(row.lineNumber)) continue;
      EXPECT_TRUE(emitted.count(row.lineNumber)) << form.key << " maps \"" << row.lineNumber << "\", which no fixture emits";
    }
  }
  std::set<std::string> mapped;
  for (const FieldMapRow& row : formFieldMap("f1040")) mapped.insert(row.lineNumber);
  const std::set<std::string> form1040(line_ids::kForm1040Lines.begin(), line_ids::kForm1040Lines.end());
  for (const std::string& line : emitted) {
    if (form1040.count(line)) {
      EXPECT_TRUE(mapped.count(line)) << "Form 1040 line " << line << " is emitted but not mapped";
    }
    // A bare identifier names a Form 1040 line; the one older exception is Schedule 1's "8b".
    // (Whole-form totals such as "5695" and "8829" are four digits long.)
    const bool bare = line.size() <= 3 && line.find_first_not_of("0123456789abcdefghz") == std::string::npos;
    if (bare && line != "8b") {
      EXPECT_TRUE(form1040.count(line)) << line << " is not a Form 1040 line of the vocabulary";
    }
  }
}

}  // namespace
}  // namespace ombrel
