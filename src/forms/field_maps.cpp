#include "forms/field_maps.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/money.h"

namespace ombrel {
namespace {

constexpr const char* kTopmost = "topmostSubform[0].";
constexpr const char* kForm1 = "form1[0].";

// Builds one form's rows; the field names are given from the page part on.
class MapBuilder {
 public:
  MapBuilder(std::string form, std::string root) : m_form(std::move(form)), m_root(std::move(root)) {}

  MapBuilder& header(const std::string& key, const std::string& field, FieldFormat format = FieldFormat::Text) {
    return add(key, field, format, RowSource::Header);
  }
  MapBuilder& value(const std::string& line, const std::string& field, FieldFormat format = FieldFormat::Currency) {
    return add(line, field, format, RowSource::LineItem);
  }
  MapBuilder& total(const std::string& line, const std::string& field) {
    add(line, field, FieldFormat::Currency, RowSource::LineItem);
    m_rows.back().rule = ValueRule::SumOfItems;
    return *this;
  }
  MapBuilder& adding(const std::string& line, const std::string& field) {
    add(line, field, FieldFormat::Currency, RowSource::LineItem);
    m_rows.back().addsToField = true;
    return *this;
  }
  // A text row for the name of a business, property or payer (filled only through an
  // EntityLayout naming it).
  MapBuilder& label(const std::string& key, const std::string& field) {
    return add(key, field, FieldFormat::Text, RowSource::Documentation);
  }
  MapBuilder& doc(const std::string& line, const std::string& field, FieldFormat format = FieldFormat::Currency) {
    return add(line, field, format, RowSource::Documentation);
  }
  std::vector<FieldMapRow> rows() { return std::move(m_rows); }

 private:
  MapBuilder& add(const std::string& line, const std::string& field, FieldFormat format, RowSource source) {
    m_rows.push_back({m_form, line, m_root + field, format, source, ValueRule::LastItem, false});
    return *this;
  }
  std::string m_form;
  std::string m_root;
  std::vector<FieldMapRow> m_rows;
};

std::vector<FieldMapRow> form1040() {
  MapBuilder b("f1040", kTopmost);
  b.header("primarySSN", "Page1[0].f1_16[0]", FieldFormat::Ssn)
      .header("firstName", "Page1[0].f1_14[0]")
      .header("lastName", "Page1[0].f1_15[0]")
      .header("spouseSSN", "Page1[0].f1_19[0]", FieldFormat::Ssn)
      .header("spouseFirstName", "Page1[0].f1_17[0]")
      .header("spouseLastName", "Page1[0].f1_18[0]")
      .header("filingStatus_single", "Page1[0].Checkbox_ReadOrder[0].c1_8[0]", FieldFormat::Checkbox)
      .header("filingStatus_mfj", "Page1[0].Checkbox_ReadOrder[0].c1_8[1]", FieldFormat::Checkbox)
      .header("filingStatus_mfs", "Page1[0].Checkbox_ReadOrder[0].c1_8[2]", FieldFormat::Checkbox)
      .header("filingStatus_hoh", "Page1[0].c1_8[0]", FieldFormat::Checkbox)
      .header("address", "Page1[0].Address_ReadOrder[0].f1_20[0]")
      .header("city", "Page1[0].Address_ReadOrder[0].f1_22[0]")
      .header("state", "Page1[0].Address_ReadOrder[0].f1_23[0]")
      .header("zip", "Page1[0].Address_ReadOrder[0].f1_24[0]")
      .header("mfsSpouseName", "Page1[0].Checkbox_ReadOrder[0].f1_28[0]")
      .header("digitalAssets_yes", "Page1[0].c1_10[0]", FieldFormat::Checkbox)
      .header("digitalAssets_no", "Page1[0].c1_10[1]", FieldFormat::Checkbox)
      .header("moreThanFourDependents", "Page1[0].Dependents_ReadOrder[0].c1_11[0]", FieldFormat::Checkbox)
      // Line 12d on page 2: "Were born before January 2, 1961" (the year's 65th birthday rule) and
      // "Are blind", for you and for the spouse.
      .header("primaryAge65", "Page2[0].c2_5[0]", FieldFormat::Checkbox)
      .header("primaryBlind", "Page2[0].c2_6[0]", FieldFormat::Checkbox)
      .header("spouseAge65", "Page2[0].c2_7[0]", FieldFormat::Checkbox)
      .header("spouseBlind", "Page2[0].c2_8[0]", FieldFormat::Checkbox);
  // The dependents table: one column per dependent, rows (1) first name, (2) last name, (3) SSN,
  // (4) relationship, (6) full-time student and disabled, (7) the two credit boxes.
  for (int d = 0; d < 4; ++d) {
    const std::string key = "dependent" + std::to_string(d + 1);
    const std::string column = "Dependent" + std::to_string(d + 1) + "[0].";
    auto field = [](int n) { return "f1_" + std::to_string(n) + "[0]"; };
    auto box = [](int n, int index) { return "c1_" + std::to_string(n) + "[" + std::to_string(index) + "]"; };
    const std::string table = "Page1[0].Table_Dependents[0].";
    b.header(key + "FirstName", table + "Row1[0]." + field(31 + d))
        .header(key + "LastName", table + "Row2[0]." + field(35 + d))
        .header(key + "Ssn", table + "Row3[0]." + field(39 + d), FieldFormat::Ssn)
        .header(key + "Relationship", table + "Row4[0]." + field(43 + d))
        .header(key + "Student", table + "Row6[0]." + column + box(20 + 2 * d, 0), FieldFormat::Checkbox)
        .header(key + "Disabled", table + "Row6[0]." + column + box(21 + 2 * d, 0), FieldFormat::Checkbox)
        .header(key + "Ctc", table + "Row7[0]." + column + box(28 + d, 0), FieldFormat::Checkbox)
        .header(key + "Odc", table + "Row7[0]." + column + box(28 + d, 1), FieldFormat::Checkbox);
  }
  // The computation's bare identifiers are Form 1040's own lines. Where the 2025 form splits a
  // line, the amount goes on the lettered line that carries it: 7 on 7a, 11 on 11a (AGI), 12 on
  // 12e (the deduction), 13 on 13a (QBI), 27 on 27a (EIC); 13b is Schedule 1-A's total. Line 11b repeats the AGI at the top
  // of page 2.
  static const std::array<std::pair<const char*, const char*>, 54> kLines = {{
      {"1a", "Page1[0].f1_47[0]"},  {"1b", "Page1[0].f1_48[0]"},  {"1c", "Page1[0].f1_49[0]"},  {"1d", "Page1[0].f1_50[0]"},
      {"1e", "Page1[0].f1_51[0]"},  {"1f", "Page1[0].f1_52[0]"},  {"1g", "Page1[0].f1_53[0]"},  {"1h", "Page1[0].f1_55[0]"},
      {"1i", "Page1[0].f1_56[0]"},  {"1z", "Page1[0].f1_57[0]"},  {"2a", "Page1[0].f1_58[0]"},  {"2b", "Page1[0].f1_59[0]"},
      {"3a", "Page1[0].f1_60[0]"},  {"3b", "Page1[0].f1_61[0]"},  {"4a", "Page1[0].f1_62[0]"},  {"4b", "Page1[0].f1_63[0]"},
      {"5a", "Page1[0].f1_65[0]"},  {"5b", "Page1[0].f1_66[0]"},  {"6a", "Page1[0].f1_68[0]"},  {"6b", "Page1[0].f1_69[0]"},
      {"7", "Page1[0].f1_70[0]"},   {"8", "Page1[0].f1_72[0]"},   {"9", "Page1[0].f1_73[0]"},   {"10", "Page1[0].f1_74[0]"},
      {"11", "Page1[0].f1_75[0]"},  {"11", "Page2[0].f2_01[0]"},  {"12", "Page2[0].f2_02[0]"},  {"13", "Page2[0].f2_03[0]"},
      {"13b", "Page2[0].f2_04[0]"}, {"14", "Page2[0].f2_05[0]"},  {"15", "Page2[0].f2_06[0]"},  {"16", "Page2[0].f2_08[0]"},
      {"17", "Page2[0].f2_09[0]"},  {"18", "Page2[0].f2_10[0]"},  {"19", "Page2[0].f2_11[0]"},  {"20", "Page2[0].f2_12[0]"},
      {"21", "Page2[0].f2_13[0]"},  {"22", "Page2[0].f2_14[0]"},  {"23", "Page2[0].f2_15[0]"},  {"24", "Page2[0].f2_16[0]"},
      {"25a", "Page2[0].f2_17[0]"}, {"25b", "Page2[0].f2_18[0]"}, {"25c", "Page2[0].f2_19[0]"}, {"25d", "Page2[0].f2_20[0]"},
      {"26", "Page2[0].f2_21[0]"},  {"27", "Page2[0].f2_23[0]"},  {"28", "Page2[0].f2_24[0]"},  {"29", "Page2[0].f2_25[0]"},
      {"31", "Page2[0].f2_27[0]"},  {"32", "Page2[0].f2_28[0]"},  {"33", "Page2[0].f2_29[0]"},  {"34", "Page2[0].f2_30[0]"},
      {"35a", "Page2[0].f2_31[0]"}, {"37", "Page2[0].f2_35[0]"},
  }};
  for (const auto& [line, field] : kLines) b.value(line, field);
  b.value("1e-2441", "Page1[0].f1_51[0]");  // line 1e: taxable dependent care benefits (Form 2441 line 26)
  return b.rows();
}

// On the schedules the computation's bare numbers denote Form 1040 lines, so the rows keyed by
// a schedule's own bare line numbers only document where that line is.
std::vector<FieldMapRow> schedule1() {
  MapBuilder b("f1040s1", kTopmost);
  b.header("name", "Page1[0].f1_01[0]").header("ssn", "Page1[0].f1_02[0]", FieldFormat::Ssn);
  // Lines 3 and 5 take the computation's Schedule 1 lines ("S1-3", "S1-5"), not the
  // Schedule C and E totals: line 5 is the rental income after the passive-loss limit and the
  // partnership income, and line 10 must add up from the lines printed above it.
  b.value("8b", "Page1[0].f1_14[0]")          // line 8b, gambling
      .value("8", "Page1[0].f1_38[0]")        // line 10 carries Form 1040 line 8
      .value("S1-3", "Page1[0].f1_07[0]")     // line 3: every business's net profit
      .value("S1-4", "Page1[0].f1_08[0]")     // line 4: Form 4797 ordinary gain
      .value("S1-5", "Page1[0].f1_09[0]")     // line 5: rentals after the passive-loss limit, K-1 income
      .value("S1-8f", "Page1[0].f1_18[0]")    // line 8f: taxable HSA distributions
      .value("S1-8z", "Page1[0].f1_36[0]")    // line 8z: depreciation
      .value("S1-9", "Page1[0].f1_37[0]")     // line 9
      .value("S1-10", "Page1[0].f1_38[0]")    // line 10
      .value("10-HSA", "Page2[0].f2_03[0]")   // line 13
      .value("10-SE", "Page2[0].f2_05[0]")    // line 15
      .value("10-SEHI", "Page2[0].f2_07[0]")  // line 17
      .value("10-EWP", "Page2[0].f2_08[0]")   // line 18
      .value("10-IRA", "Page2[0].f2_12[0]")   // line 20
      .value("10-SL", "Page2[0].f2_13[0]")    // line 21
      .value("S1-26", "Page2[0].f2_30[0]");   // line 26
  b.doc("1", "Page1[0].f1_04[0]").doc("2a", "Page1[0].f1_05[0]").doc("3", "Page1[0].f1_07[0]");
  b.doc("4", "Page1[0].f1_08[0]").doc("5", "Page1[0].f1_09[0]").doc("6", "Page1[0].f1_10[0]");
  b.doc("7", "Page1[0].f1_12[0]").doc("8a", "Page1[0].Line8a_ReadOrder[0].f1_13[0]").doc("8c", "Page1[0].f1_15[0]");
  b.doc("9", "Page1[0].f1_37[0]").doc("10", "Page1[0].f1_38[0]").doc("11", "Page2[0].f2_01[0]");
  b.doc("12", "Page2[0].f2_02[0]").doc("13", "Page2[0].f2_03[0]").doc("14", "Page2[0].f2_04[0]");
  b.doc("15", "Page2[0].f2_05[0]").doc("16", "Page2[0].f2_06[0]").doc("17", "Page2[0].f2_07[0]");
  b.doc("18", "Page2[0].f2_08[0]").doc("19a", "Page2[0].f2_09[0]").doc("20", "Page2[0].f2_12[0]");
  b.doc("21", "Page2[0].f2_13[0]").doc("25", "Page2[0].f2_29[0]").doc("26", "Page2[0].f2_30[0]");
  return b.rows();
}

std::vector<FieldMapRow> schedule2() {
  MapBuilder b("f1040s2", kForm1);
  b.header("name", "Page1[0].f1_01[0]").header("ssn", "Page1[0].f1_02[0]", FieldFormat::Ssn);
  b.value("S2-1a", "Page1[0].Line1a_ReadOrder[0].f1_03[0]")  // line 1a: Form 8962 line 29
      .value("S2-1z", "Page1[0].f1_11[0]")                   // line 1z
      .value("S2-3", "Page1[0].f1_13[0]");                   // line 3
  b.value("17-AMT", "Page1[0].f1_12[0]")                     // line 2
      .value("SE-12", "Page1[0].f1_15[0]")                   // line 4
      .adding("17-1099R", "Page1[0].f1_19[0]")               // line 8, Form 5329 Part I
      .value("17-SCHH", "Page1[0].f1_20[0]")                 // line 9
      .value("8959-18", "Page1[0].f1_22[0]")                 // line 11
      .value("17-NIIT", "Page1[0].f1_23[0]")                 // line 12
      .value("17-8889", "Page2[0].f2_04[0]");                // line 17c
  // The 6% excise on excess HSA contributions is a Form 5329 tax (Part VII), which the form
  // routes to line 8 together with the early-withdrawal tax; line 17e belongs to Archer MSAs.
  b.adding("17-8889-excess", "Page1[0].f1_19[0]");
  b.value("S2-18", "Page2[0].f2_21[0]")      // line 18
      .value("S2-21", "Page2[0].f2_24[0]");  // line 21
  b.doc("1a", "Page1[0].Line1a_ReadOrder[0].f1_03[0]").doc("1z", "Page1[0].f1_11[0]").doc("2", "Page1[0].f1_12[0]");
  b.doc("3", "Page1[0].f1_13[0]").doc("4", "Page1[0].f1_15[0]").doc("8", "Page1[0].f1_19[0]");
  b.doc("9", "Page1[0].f1_20[0]").doc("11", "Page1[0].f1_22[0]").doc("12", "Page1[0].f1_23[0]");
  b.doc("17c", "Page2[0].f2_04[0]").doc("17e", "Page2[0].f2_06[0]").doc("18", "Page2[0].f2_21[0]");
  b.doc("21", "Page2[0].f2_24[0]");
  return b.rows();
}

std::vector<FieldMapRow> schedule3() {
  MapBuilder b("f1040s3", kTopmost);
  b.header("name", "Page1[0].f1_01[0]").header("ssn", "Page1[0].f1_02[0]", FieldFormat::Ssn);
  b.value("31-2441", "Page1[0].f1_04[0]")        // line 2
      .value("29-EDU", "Page1[0].f1_05[0]")      // line 3
      .value("5695-I", "Page1[0].f1_07[0]")      // line 5a
      .value("5695-II", "Page1[0].f1_08[0]")     // line 5b
      .value("R-22", "Page1[0].f1_12[0]")        // line 6d
      .value("8936-total", "Page1[0].f1_14[0]")  // line 6f
      .value("S3-7", "Page1[0].f1_24[0]")        // line 7
      .value("S3-8", "Page1[0].f1_25[0]")        // line 8
      .value("26-8962", "Page1[0].f1_26[0]")     // line 9
      .value("S3-15", "Page1[0].f1_37[0]");      // line 15
  b.doc("1", "Page1[0].f1_03[0]").doc("2", "Page1[0].f1_04[0]").doc("3", "Page1[0].f1_05[0]");
  b.doc("4", "Page1[0].f1_06[0]").doc("5a", "Page1[0].f1_07[0]").doc("5b", "Page1[0].f1_08[0]");
  b.doc("6d", "Page1[0].f1_12[0]").doc("6f", "Page1[0].f1_14[0]").doc("7", "Page1[0].f1_24[0]");
  b.doc("8", "Page1[0].f1_25[0]").doc("9", "Page1[0].f1_26[0]").doc("10", "Page1[0].f1_27[0]");
  b.doc("11", "Page1[0].f1_28[0]").doc("14", "Page1[0].f1_36[0]").doc("15", "Page1[0].f1_37[0]");
  return b.rows();
}

std::vector<FieldMapRow> scheduleA() {
  MapBuilder b("f1040sa", kForm1);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  b.value("A-1", "Page1[0].f1_3[0]")
      .value("A-3", "Page1[0].f1_5[0]")
      .value("A-4", "Page1[0].f1_6[0]")
      .value("A-5d", "Page1[0].f1_11[0]")  // line 5e: the taxes after the cap
      .value("A-10", "Page1[0].f1_22[0]")
      .value("A-14", "Page1[0].f1_26[0]")
      .value("A-17", "Page1[0].f1_30[0]");
  b.doc("1", "Page1[0].f1_3[0]").doc("3", "Page1[0].f1_5[0]").doc("4", "Page1[0].f1_6[0]");
  b.doc("5a", "Page1[0].f1_7[0]").doc("5b", "Page1[0].f1_8[0]").doc("5d", "Page1[0].f1_10[0]");
  b.doc("5e", "Page1[0].f1_11[0]").doc("6", "Page1[0].f1_13[0]").doc("8d", "Page1[0].f1_19[0]");
  b.doc("9", "Page1[0].f1_21[0]").doc("10", "Page1[0].f1_22[0]").doc("15", "Page1[0].f1_27[0]");
  b.doc("16", "Page1[0].f1_29[0]");
  // The 2025 form ends at line 18, the election to itemize; the row of the old line 19 names it.
  b.doc("19", "Page1[0].Line18_ReadOrder[0].c1_3[0]", FieldFormat::Checkbox);
  b.doc("17", "Page1[0].f1_30[0]");
  return b.rows();
}

std::vector<FieldMapRow> scheduleB() {
  MapBuilder b("f1040sb", kTopmost);
  b.header("name", "Page1[0].f1_01[0]").header("ssn", "Page1[0].f1_02[0]", FieldFormat::Ssn);
  b.value("B-1", "Page1[0].f1_04[0]")  // line 1, first payer
      .value("B-4", "Page1[0].f1_33[0]")
      .value("B-5", "Page1[0].f1_35[0]")  // line 5, first payer
      .value("B-6", "Page1[0].f1_64[0]");
  b.label("interestPayer1", "Page1[0].Line1_ReadOrder[0].f1_03[0]");
  b.label("dividendPayer1", "Page1[0].ReadOrderControl[0].f1_34[0]");
  b.doc("1", "Page1[0].f1_04[0]").doc("2", "Page1[0].f1_31[0]").doc("3", "Page1[0].f1_32[0]");
  b.doc("4", "Page1[0].f1_33[0]").doc("5", "Page1[0].f1_35[0]").doc("6", "Page1[0].f1_64[0]");
  return b.rows();
}

// Schedule C Part II: the expense lines 8 to 27a and their fields.
const std::vector<std::pair<std::string, std::string>>& scheduleCExpenseFields() {
  static const std::vector<std::pair<std::string, std::string>> fields = {
      {"C-8", "Page1[0].Lines8-17[0].f1_17[0]"},    {"C-9", "Page1[0].Lines8-17[0].f1_18[0]"},
      {"C-10", "Page1[0].Lines8-17[0].f1_19[0]"},   {"C-11", "Page1[0].Lines8-17[0].f1_20[0]"},
      {"C-12", "Page1[0].Lines8-17[0].f1_21[0]"},   {"C-13", "Page1[0].Lines8-17[0].f1_22[0]"},
      {"C-14", "Page1[0].Lines8-17[0].f1_23[0]"},   {"C-15", "Page1[0].Lines8-17[0].f1_24[0]"},
      {"C-16a", "Page1[0].Lines8-17[0].f1_25[0]"},  {"C-16b", "Page1[0].Lines8-17[0].f1_26[0]"},
      {"C-17", "Page1[0].Lines8-17[0].f1_27[0]"},   {"C-18", "Page1[0].Lines18-27[0].f1_28[0]"},
      {"C-19", "Page1[0].Lines18-27[0].f1_29[0]"},  {"C-20a", "Page1[0].Lines18-27[0].f1_30[0]"},
      {"C-20b", "Page1[0].Lines18-27[0].f1_31[0]"}, {"C-21", "Page1[0].Lines18-27[0].f1_32[0]"},
      {"C-22", "Page1[0].Lines18-27[0].f1_33[0]"},  {"C-23", "Page1[0].Lines18-27[0].f1_34[0]"},
      {"C-24a", "Page1[0].Lines18-27[0].f1_35[0]"}, {"C-24b", "Page1[0].Lines18-27[0].f1_36[0]"},
      {"C-25", "Page1[0].Lines18-27[0].f1_37[0]"},  {"C-26", "Page1[0].Lines18-27[0].f1_38[0]"},
      {"C-27a", "Page1[0].Lines18-27[0].f1_40[0]"}};
  return fields;
}

std::vector<FieldMapRow> scheduleC() {
  MapBuilder b("f1040sc", kTopmost);
  // The proprietor's name and SSN, then lines A to F from the business record.
  b.header("businessName", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  b.header("principalBusiness", "Page1[0].f1_3[0]")
      .header("businessCode", "Page1[0].BComb[0].f1_4[0]")
      .header("businessTradeName", "Page1[0].f1_5[0]")
      .header("businessEin", "Page1[0].DComb[0].f1_6[0]", FieldFormat::Ssn)  // nine digits, as an SSN
      .header("businessAddress", "Page1[0].f1_7[0]")
      .header("businessCityStateZip", "Page1[0].f1_8[0]")
      .header("accounting_cash", "Page1[0].c1_1[0]", FieldFormat::Checkbox)
      .header("accounting_accrual", "Page1[0].c1_1[1]", FieldFormat::Checkbox);
  b.value("C-1", "Page1[0].f1_10[0]")
      .value("C-2", "Page1[0].f1_11[0]")
      .value("C-3", "Page1[0].f1_12[0]")
      .value("C-4", "Page1[0].f1_13[0]")
      .value("C-5", "Page1[0].f1_14[0]")
      .value("C-7", "Page1[0].f1_16[0]");
  for (const auto& [line, field] : scheduleCExpenseFields()) b.value(line, field);
  b.value("C-28", "Page1[0].f1_41[0]")
      .value("C-29", "Page1[0].f1_42[0]")
      .value("C-30", "Page1[0].f1_45[0]")
      .value("C-31", "Page1[0].f1_46[0]")
      .value("C-total", "Page1[0].f1_46[0]");  // after C-31: the total prevails on a single copy
  static const std::array<std::pair<const char*, const char*>, 26> kDocs = {{
      {"1", "Page1[0].f1_10[0]"},
      {"4", "Page1[0].f1_13[0]"},
      {"7", "Page1[0].f1_16[0]"},
      {"8", "Page1[0].Lines8-17[0].f1_17[0]"},
      {"9", "Page1[0].Lines8-17[0].f1_18[0]"},
      {"10", "Page1[0].Lines8-17[0].f1_19[0]"},
      {"11", "Page1[0].Lines8-17[0].f1_20[0]"},
      {"12", "Page1[0].Lines8-17[0].f1_21[0]"},
      {"13", "Page1[0].Lines8-17[0].f1_22[0]"},
      {"14", "Page1[0].Lines8-17[0].f1_23[0]"},
      {"15", "Page1[0].Lines8-17[0].f1_24[0]"},
      {"16a", "Page1[0].Lines8-17[0].f1_25[0]"},
      {"17", "Page1[0].Lines8-17[0].f1_27[0]"},
      {"18", "Page1[0].Lines18-27[0].f1_28[0]"},
      {"19", "Page1[0].Lines18-27[0].f1_29[0]"},
      {"20a", "Page1[0].Lines18-27[0].f1_30[0]"},
      {"21", "Page1[0].Lines18-27[0].f1_32[0]"},
      {"22", "Page1[0].Lines18-27[0].f1_33[0]"},
      {"23", "Page1[0].Lines18-27[0].f1_34[0]"},
      {"24a", "Page1[0].Lines18-27[0].f1_35[0]"},
      {"25", "Page1[0].Lines18-27[0].f1_37[0]"},
      {"26", "Page1[0].Lines18-27[0].f1_38[0]"},
      {"27a", "Page1[0].Lines18-27[0].f1_40[0]"},
      {"28", "Page1[0].f1_41[0]"},
      {"29", "Page1[0].f1_42[0]"},
      {"31", "Page1[0].f1_46[0]"},
  }};
  for (const auto& [line, field] : kDocs) b.doc(line, field);
  return b.rows();
}

std::vector<FieldMapRow> scheduleD() {
  MapBuilder b("f1040sd", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  // Lines 1a and 8a are totals over the sales they cover, and the computation emits one "D-1"
  // or "D-8" per sale: the line shows their sum, so it agrees with lines 7 and 15.
  b.total("D-1", "Page1[0].Table_PartI[0].Row1a[0].f1_6[0]")
      .value("D-7", "Page1[0].f1_22[0]")
      .total("D-8", "Page1[0].Table_PartII[0].Row8a[0].f1_26[0]")
      .value("D-15", "Page1[0].f1_43[0]")
      .value("D-13", "Page1[0].f1_41[0]")  // capital gain distributions
      .value("D-16", "Page2[0].f2_1[0]")
      .value("D-21", "Page2[0].f2_4[0]", FieldFormat::Parenthesized);
  // Lines 1b to 3 and 8b to 10: the totals of the Form 8949 pages of each box. Column (h) adds
  // the computation's lines of the box; columns (d), (e) and (g) add the Form 8949 rows.
  struct BoxLine {
    const char* line;
    const char* row;
    int firstField;
  };
  static const BoxLine kBoxLines[] = {{"1b", "Table_PartI[0].Row1b[0].", 7}, {"2", "Table_PartI[0].Row2[0].", 11},
                                      {"3", "Table_PartI[0].Row3[0].", 15},  {"8b", "Table_PartII[0].Row8b[0].", 27},
                                      {"9", "Table_PartII[0].Row9[0].", 31}, {"10", "Table_PartII[0].Row10[0].", 35}};
  for (const BoxLine& box : kBoxLines) {
    const auto field = [&](int offset) {
      return std::string("Page1[0].") + box.row + "f1_" + std::to_string(box.firstField + offset) + "[0]";
    };
    const std::string line = box.line;
    b.header(line + "_proceeds", field(0), FieldFormat::Currency)
        .header(line + "_basis", field(1), FieldFormat::Currency)
        .header(line + "_adjustment", field(2), FieldFormat::Currency)
        .total("D-" + line, field(3));
  }
  b.doc("1a_proceeds", "Page1[0].Table_PartI[0].Row1a[0].f1_3[0]")
      .doc("1a_basis", "Page1[0].Table_PartI[0].Row1a[0].f1_4[0]")
      .doc("1a", "Page1[0].Table_PartI[0].Row1a[0].f1_6[0]")
      .doc("6", "Page1[0].f1_21[0]")
      .doc("7", "Page1[0].f1_22[0]")
      .doc("8a_proceeds", "Page1[0].Table_PartII[0].Row8a[0].f1_23[0]")
      .doc("8a_basis", "Page1[0].Table_PartII[0].Row8a[0].f1_24[0]")
      .doc("8a", "Page1[0].Table_PartII[0].Row8a[0].f1_26[0]")
      .doc("13", "Page1[0].f1_41[0]")
      .doc("14", "Page1[0].f1_42[0]")
      .doc("15", "Page1[0].f1_43[0]")
      .doc("16", "Page2[0].f2_1[0]")
      .doc("21", "Page2[0].f2_4[0]");
  return b.rows();
}

std::vector<FieldMapRow> scheduleE() {
  MapBuilder b("f1040se", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  b.value("E-3", "Page1[0].Table_Income[0].Line3[0].f1_16[0]")
      .value("E-12", "Page1[0].Table_Expenses[0].Line12[0].f1_43[0]")
      .value("E-18", "Page1[0].Table_Expenses[0].Line18[0].f1_61[0]")
      .value("E-20", "Page1[0].Table_Expenses[0].Line20[0].f1_68[0]")
      .value("E-21", "Page1[0].Table_Expenses[0].Line21[0].f1_71[0]")
      .value("E-total", "Page1[0].f1_84[0]");  // line 26
  b.label("propertyAddressA", "Page1[0].Table_Line1a[0].RowA[0].f1_3[0]");
  b.doc("3", "Page1[0].Table_Income[0].Line3[0].f1_16[0]").doc("4", "Page1[0].Table_Income[0].Line4[0].f1_19[0]");
  // Lines 5 to 22: column A of the expense table, three fields per line (f1_22 for line 5, ...),
  // except line 19, whose first field holds the description of the other expenses.
  static const std::array<std::pair<const char*, const char*>, 18> kExpenses = {{
      {"5", "Line5[0].f1_22[0]"},
      {"6", "Line6[0].f1_25[0]"},
      {"7", "Line7[0].f1_28[0]"},
      {"8", "Line8[0].f1_31[0]"},
      {"9", "Line9[0].f1_34[0]"},
      {"10", "Line10[0].f1_37[0]"},
      {"11", "Line11[0].f1_40[0]"},
      {"12", "Line12[0].f1_43[0]"},
      {"13", "Line13[0].f1_46[0]"},
      {"14", "Line14[0].f1_49[0]"},
      {"15", "Line15[0].f1_52[0]"},
      {"16", "Line16[0].f1_55[0]"},
      {"17", "Line17[0].f1_58[0]"},
      {"18", "Line18[0].f1_61[0]"},
      {"19", "Line19[0].f1_65[0]"},
      {"20", "Line20[0].f1_68[0]"},
      {"21", "Line21[0].f1_71[0]"},
      {"22", "Line22[0].f1_74[0]"},
  }};
  for (const auto& [line, field] : kExpenses) b.doc(line, std::string("Page1[0].Table_Expenses[0].") + field);
  b.doc("25", "Page1[0].f1_83[0]").doc("26", "Page1[0].f1_84[0]");
  return b.rows();
}

std::vector<FieldMapRow> scheduleSE() {
  MapBuilder b("f1040sse", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  // One copy per self-employed person; the computation emits each person's lines together,
  // from "SE-2" to "SE-13" (see the entity layout below).
  b.value("SE-2", "Page1[0].f1_5[0]")
      .value("SE-3", "Page1[0].f1_6[0]")
      .value("SE-4a", "Page1[0].f1_7[0]")
      .value("SE-4c", "Page1[0].f1_9[0]")
      .value("SE-6", "Page1[0].f1_12[0]")
      .value("SE-8a", "Page1[0].Line8a_ReadOrder[0].f1_14[0]")
      .value("SE-8d", "Page1[0].f1_17[0]")
      .value("SE-9", "Page1[0].f1_18[0]")
      .value("SE-10", "Page1[0].f1_19[0]")
      .value("SE-11", "Page1[0].f1_20[0]")
      .value("SE-12", "Page1[0].f1_21[0]")
      .value("SE-13", "Page1[0].f1_22[0]");
  b.doc("2", "Page1[0].f1_5[0]").doc("3", "Page1[0].f1_6[0]").doc("4", "Page1[0].f1_7[0]");
  b.doc("10", "Page1[0].f1_19[0]").doc("11", "Page1[0].f1_20[0]");
  return b.rows();
}

// The current two-page Schedule 8812. Of the computation's lines only two are amounts the form
// prints: "8812-1" (children times the per-child credit) is line 5, and the additional child tax
// credit ("8812-13", also Form 1040 line "28") is line 27. The others are kept as documentation
// of where their amounts sit: the child credit after the phase-out ("8812-5") and the
// other-dependent credit ("8812-6") are shares of line 12, and "8812-total" adds the refundable
// credit to line 14, so no 2025 line holds them alone.
std::vector<FieldMapRow> schedule8812() {
  MapBuilder b("f8812", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  b.doc("1", "Page1[0].f1_3[0]");
  b.value("8812-1", "Page1[0].f1_10[0]");
  b.doc("3", "Page1[0].f1_8[0]");
  b.doc("4", "Page1[0].f1_9[0]", FieldFormat::Text);
  b.doc("5", "Page1[0].f1_10[0]");
  b.doc("8812-5", "Page1[0].f1_17[0]");
  b.doc("6", "Page1[0].Line6ReadOrder[0].f1_11[0]", FieldFormat::Text);
  b.doc("8812-6", "Page1[0].f1_12[0]", FieldFormat::Text);
  b.doc("7", "Page1[0].f1_12[0]");
  b.doc("8", "Page1[0].f1_13[0]");
  b.doc("8812-total", "Page1[0].f1_19[0]");
  b.doc("9", "Page1[0].f1_14[0]").doc("10", "Page1[0].f1_15[0]").doc("11", "Page1[0].f1_16[0]");
  b.doc("12", "Page1[0].f1_17[0]").doc("13", "Page1[0].f1_18[0]");
  b.value("8812-13", "Page2[0].f2_16[0]");
  b.doc("14", "Page1[0].f1_19[0]").doc("27", "Page2[0].f2_16[0]");
  b.value("28", "Page2[0].f2_16[0]");
  // The schedule's own lines, as the computation prints them.
  b.value("S8812-1", "Page1[0].f1_3[0]")
      .value("S8812-3", "Page1[0].f1_8[0]")
      .value("S8812-4", "Page1[0].f1_9[0]", FieldFormat::Text)
      .value("S8812-5", "Page1[0].f1_10[0]")
      .value("S8812-6", "Page1[0].Line6ReadOrder[0].f1_11[0]", FieldFormat::Text)
      .value("S8812-7", "Page1[0].f1_12[0]")
      .value("S8812-8", "Page1[0].f1_13[0]")
      .value("S8812-9", "Page1[0].f1_14[0]")
      .value("S8812-10", "Page1[0].f1_15[0]")
      .value("S8812-11", "Page1[0].f1_16[0]")
      .value("S8812-12", "Page1[0].f1_17[0]")
      .value("S8812-13", "Page1[0].f1_18[0]")
      .value("S8812-14", "Page1[0].f1_19[0]")
      .value("S8812-16a", "Page2[0].f2_2[0]")
      .value("S8812-16b", "Page2[0].f2_4[0]")
      .value("S8812-17", "Page2[0].f2_5[0]")
      .value("S8812-18a", "Page2[0].f2_6[0]")
      .value("S8812-19", "Page2[0].f2_8[0]")
      .value("S8812-20", "Page2[0].f2_9[0]")
      .value("S8812-27", "Page2[0].f2_16[0]");
  return b.rows();
}

// Form 8949 lists the sales themselves: eleven rows of eight columns per part (short-term on page
// 1, long-term on page 2), the box of the part, and line 2's totals. The rows are keyed by part,
// row and column ("st1a" is the description of the first short-term row, "lt11h" the gain of
// the last long-term row) and filled from the computation's Form 8949 rows by the packet.
std::vector<FieldMapRow> form8949() {
  MapBuilder b("f8949", kTopmost);
  b.header("name", "Page1[0].f1_01[0]").header("ssn", "Page1[0].f1_02[0]", FieldFormat::Ssn);
  b.header("name", "Page2[0].f2_01[0]").header("ssn", "Page2[0].f2_02[0]", FieldFormat::Ssn);
  for (int part = 0; part < 2; ++part) {
    const std::string page = part == 0 ? "Page1[0]." : "Page2[0].";
    const std::string prefix = part == 0 ? "f1_" : "f2_";
    const std::string key = part == 0 ? "st" : "lt";
    const std::string table = page + (part == 0 ? "Table_Line1_Part1[0]." : "Table_Line1_Part2[0].");
    const auto field = [&](int n) { return prefix + (n < 10 ? "0" : "") + std::to_string(n) + "[0]"; };
    // Boxes A, B and C (D, E and F) are the first three of the part's six; G to L are for
    // digital assets reported on Form 1099-DA.
    for (int box = 0; box < 3; ++box) {
      const std::string letter(1, static_cast<char>((part == 0 ? 'A' : 'D') + box));
      b.header("box" + letter, page + (part == 0 ? "c1_1[" : "c2_1[") + std::to_string(box) + "]", FieldFormat::Checkbox);
    }
    for (int row = 1; row <= form8949RowsPerPage(); ++row) {
      for (int column = 0; column < 8; ++column) {
        const char letter = static_cast<char>('a' + column);
        const bool amount = letter == 'd' || letter == 'e' || letter == 'g' || letter == 'h';
        b.header(key + std::to_string(row) + letter,
                 table + "Row" + std::to_string(row) + "[0]." + field(3 + (row - 1) * 8 + column),
                 amount ? FieldFormat::Currency : FieldFormat::Text);
      }
    }
    // Line 2, the page's totals ("stTotald" ... "ltTotalh").
    b.header(key + "Totald", page + field(91), FieldFormat::Currency)
        .header(key + "Totale", page + field(92), FieldFormat::Currency)
        .header(key + "Totalg", page + field(94), FieldFormat::Currency)
        .header(key + "Totalh", page + field(95), FieldFormat::Currency);
  }
  return b.rows();
}

// Form 7206 for the business under which the health plan is set up: line 1 (premiums) to line
// 14 (the deduction), fields f1_3 to f1_16. Line 6 is a ratio, printed as a decimal.
std::vector<FieldMapRow> form7206() {
  MapBuilder b("f7206", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  b.value("7206-1", "Page1[0].f1_3[0]")
      .value("7206-3", "Page1[0].f1_5[0]")
      .value("7206-4", "Page1[0].f1_6[0]")
      .value("7206-5", "Page1[0].f1_7[0]")
      .value("7206-6", "Page1[0].f1_8[0]", FieldFormat::Text)
      .value("7206-7", "Page1[0].f1_9[0]")
      .value("7206-8", "Page1[0].f1_10[0]")
      .value("7206-9", "Page1[0].f1_11[0]")
      .value("7206-10", "Page1[0].f1_12[0]")
      .value("7206-13", "Page1[0].f1_15[0]")
      .value("7206-14", "Page1[0].f1_16[0]");
  for (int line = 1; line <= 14; ++line) b.doc(std::to_string(line), "Page1[0].f1_" + std::to_string(line + 2) + "[0]");
  return b.rows();
}

// Form 4797. Part I's line 2 lists up to four sales (keys "p1r1a" ... "p1r4g": row, then column
// (a) to (g)); Part III has four property columns A to D (keys "p3A19a" for the description of
// property A, "p3A20" for its sales price, ...). Both are filled from the computation's sale
// records by the packet; the summary lines come from the line items.
std::vector<FieldMapRow> form4797() {
  MapBuilder b("f4797", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  const auto page1 = [](int n) { return "Page1[0].f1_" + std::to_string(n) + "[0]"; };
  for (int row = 1; row <= form4797RowsPerCopy(); ++row) {
    for (int column = 0; column < 7; ++column) {
      const char letter = static_cast<char>('a' + column);
      b.header("p1r" + std::to_string(row) + letter,
               "Page1[0].TableLine2[0].Row" + std::to_string(row) + "[0]." + page1(6 + 7 * (row - 1) + column).substr(9),
               column < 3 ? FieldFormat::Text : FieldFormat::Currency);
    }
  }
  const auto page2 = [](const std::string& table, int n) { return "Page2[0]." + table + "f2_" + std::to_string(n) + "[0]"; };
  struct PartThreeLine {
    const char* line;
    const char* row;
    int first;
  };
  static const PartThreeLine kPartThree[] = {{"20", "Row20", 13},   {"21", "Row21", 17},  {"22", "Row22", 21},
                                             {"23", "Row23", 25},   {"24", "Row24", 29},  {"25a", "Row25a", 33},
                                             {"25b", "Row25b", 37}, {"26g", "Row26g", 65}};
  for (int property = 0; property < form4797RowsPerCopy(); ++property) {
    const std::string key = std::string("p3") + static_cast<char>('A' + property);
    const std::string row = "PartIIITable1[0].Row" + std::to_string(property + 1) + "[0].";
    b.header(key + "19a", page2(row, 1 + 3 * property)).header(key + "19b", page2(row, 2 + 3 * property));
    b.header(key + "19c", page2(row, 3 + 3 * property));
    for (const PartThreeLine& line : kPartThree) {
      b.header(key + line.line, page2(std::string("PartIIITable2[0].") + line.row + "[0].", line.first + property),
               FieldFormat::Currency);
    }
  }
  b.value("4797-6", page1(37))
      .value("4797-7", page1(38))
      .value("4797-8", page1(39))
      .value("4797-9", page1(40))
      .value("4797-loss", page1(69), FieldFormat::Parenthesized)  // line 11
      .value("4797-1231c", page1(70))                             // line 12
      .value("4797-18b", page1(71))                               // line 13: the recapture of line 31
      .value("4797-17", page1(75))
      .value("4797-17", page1(77))  // line 18b
      .value("4797-30", "Page2[0].f2_97[0]")
      .value("4797-18b", "Page2[0].f2_98[0]")  // line 31
      .value("4797-32", "Page2[0].f2_99[0]");
  b.doc("6", page1(37)).doc("7", page1(38)).doc("8", page1(39)).doc("9", page1(40)).doc("11", page1(69));
  b.doc("12", page1(70)).doc("13", page1(71)).doc("17", page1(75)).doc("18b", page1(77));
  return b.rows();
}

std::vector<FieldMapRow> form5329() {
  MapBuilder b("f5329", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  // Part I, additional tax on early distributions: lines 1, 3 and 4 (line 2, the exceptions, stays
  // blank: every exception the payer knew is already in the distribution code).
  b.value("5329-1", "Page1[0].f1_9[0]").value("5329-3", "Page1[0].f1_12[0]").value("5329-4", "Page1[0].f1_13[0]");
  b.doc("1", "Page1[0].f1_9[0]").doc("2", "Page1[0].f1_11[0]").doc("3", "Page1[0].f1_12[0]").doc("4", "Page1[0].f1_13[0]");
  return b.rows();
}

std::vector<FieldMapRow> form8889() {
  MapBuilder b("f8889", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  b.value("8889-3", "Page1[0].f1_4[0]")
      .value("8889-9", "Page1[0].f1_10[0]")
      .value("8889-13", "Page1[0].f1_14[0]")
      .value("8889-16", "Page1[0].f1_19[0]")
      .value("8889-17b", "Page1[0].f1_20[0]");
  b.header("coverage_self", "Page1[0].c1_1[0]", FieldFormat::Checkbox)
      .header("coverage_family", "Page1[0].c1_1[1]", FieldFormat::Checkbox);
  static const std::array<std::pair<const char*, const char*>, 18> kDocs = {{
      {"2", "f1_3"},
      {"3", "f1_4"},
      {"4", "f1_5"},
      {"5", "f1_6"},
      {"6", "f1_7"},
      {"7", "f1_8"},
      {"8", "f1_9"},
      {"9", "f1_10"},
      {"10", "f1_11"},
      {"11", "f1_12"},
      {"12", "f1_13"},
      {"13", "f1_14"},
      {"14a", "f1_15"},
      {"14b", "f1_16"},
      {"14c", "f1_17"},
      {"15", "f1_18"},
      {"16", "f1_19"},
      {"17b", "f1_20"},
  }};
  for (const auto& [line, field] : kDocs) b.doc(line, std::string("Page1[0].") + field + "[0]");
  return b.rows();
}

std::vector<FieldMapRow> schedule1A() {
  MapBuilder b("f1040s1a", kForm1);
  b.header("name", "Page1[0].f1_01[0]").header("ssn", "Page1[0].f1_02[0]", FieldFormat::Ssn);
  // Line 22, column (i): the VINs of the first two loans.
  b.header("vin1", "Page2[0].Table_Line22[0].Line22a[0].VIN-1_Comb[0].f2_01[0]")
      .header("vin2", "Page2[0].Table_Line22[0].Line22b[0].VIN-2_Comb[0].f2_04[0]");
  // Every line the computation knows, on the field beside its number. Lines 2a-2e (excluded
  // Puerto Rico and foreign income), 4a-4b (the split of employee tips) and column (ii) of
  // line 22 stay blank: the return records none of them.
  static const std::array<std::pair<const char*, const char*>, 41> kLines = {{
      {"1", "Page1[0].f1_03[0]"},
      {"3", "Page1[0].f1_09[0]"},
      {"4c", "Page1[0].f1_12[0]"},
      {"5", "Page1[0].f1_13[0]"},
      {"6", "Page1[0].f1_14[0]"},
      {"7", "Page1[0].f1_15[0]"},
      {"8", "Page1[0].f1_16[0]"},
      {"9", "Page1[0].f1_17[0]"},
      {"10", "Page1[0].f1_18[0]"},
      {"11", "Page1[0].f1_19[0]"},
      {"12", "Page1[0].f1_20[0]"},
      {"13", "Page1[0].f1_21[0]"},
      {"14a", "Page1[0].f1_22[0]"},
      {"14b", "Page1[0].f1_23[0]"},
      {"14c", "Page1[0].f1_24[0]"},
      {"15", "Page1[0].f1_25[0]"},
      {"16", "Page1[0].f1_26[0]"},
      {"17", "Page1[0].f1_27[0]"},
      {"18", "Page1[0].f1_28[0]"},
      {"19", "Page1[0].f1_29[0]"},
      {"20", "Page1[0].f1_30[0]"},
      {"21", "Page1[0].f1_31[0]"},
      {"22a", "Page2[0].Table_Line22[0].Line22a[0].f2_03[0]"},
      {"22b", "Page2[0].Table_Line22[0].Line22b[0].f2_06[0]"},
      {"23", "Page2[0].f2_07[0]"},
      {"24", "Page2[0].f2_08[0]"},
      {"25", "Page2[0].f2_09[0]"},
      {"26", "Page2[0].f2_10[0]"},
      {"27", "Page2[0].f2_11[0]"},
      {"28", "Page2[0].f2_12[0]"},
      {"29", "Page2[0].f2_13[0]"},
      {"30", "Page2[0].f2_14[0]"},
      {"31", "Page2[0].f2_15[0]"},
      {"32", "Page2[0].f2_16[0]"},
      {"33", "Page2[0].f2_17[0]"},
      {"34", "Page2[0].f2_18[0]"},
      {"35", "Page2[0].f2_19[0]"},
      {"36a", "Page2[0].f2_20[0]"},
      {"36b", "Page2[0].f2_21[0]"},
      {"37", "Page2[0].f2_22[0]"},
      {"38", "Page2[0].f2_23[0]"},
  }};
  for (const auto& [line, field] : kLines) {
    // The line counts and whole thousands of lines 11, 19 and 28 print as plain numbers.
    const bool count = std::string_view(line) == "11" || std::string_view(line) == "19" || std::string_view(line) == "28";
    b.value(std::string("1A-") + line, field, count ? FieldFormat::Text : FieldFormat::Currency);
    b.doc(line, field);
  }
  return b.rows();
}

std::vector<FieldMapRow> form8962() {
  MapBuilder b("f8962", kTopmost);
  b.header("name", "Page1[0].f1_1[0]").header("ssn", "Page1[0].f1_2[0]", FieldFormat::Ssn);
  b.value("26-8962", "Page1[0].f1_93[0]");
  // Part I, the annual totals of Part II and Part III.
  b.value("8962-1", "Page1[0].f1_3[0]", FieldFormat::Text)
      .value("8962-2a", "Page1[0].f1_4[0]")
      .value("8962-3", "Page1[0].f1_6[0]")
      .value("8962-4", "Page1[0].f1_7[0]")
      .value("8962-5", "Page1[0].f1_8[0]", FieldFormat::Text)
      .value("8962-7", "Page1[0].f1_9[0]", FieldFormat::FourDecimals)
      .value("8962-8a", "Page1[0].f1_10[0]");
  const std::string annual = "Page1[0].Part2Table1[0].BodyRow1[0].";
  b.value("8962-11a", annual + "f1_13[0]")
      .value("8962-11b", annual + "f1_14[0]")
      .value("8962-11c", annual + "f1_15[0]")
      .value("8962-11d", annual + "f1_16[0]")
      .value("8962-11e", annual + "f1_17[0]")
      .value("8962-11f", annual + "f1_18[0]");
  b.value("8962-24", "Page1[0].f1_91[0]")
      .value("8962-25", "Page1[0].f1_92[0]")
      .value("8962-26", "Page1[0].f1_93[0]")
      .value("8962-27", "Page1[0].f1_94[0]")
      .value("8962-28", "Page1[0].f1_95[0]")
      .value("8962-29", "Page1[0].f1_96[0]");
  b.doc("1", "Page1[0].f1_3[0]", FieldFormat::Text).doc("2a", "Page1[0].f1_4[0]").doc("2b", "Page1[0].f1_5[0]");
  b.doc("3", "Page1[0].f1_6[0]").doc("4", "Page1[0].f1_7[0]").doc("5", "Page1[0].f1_8[0]", FieldFormat::Text);
  b.doc("7", "Page1[0].f1_9[0]", FieldFormat::FourDecimals).doc("8a", "Page1[0].f1_10[0]");
  // Line 11, the annual totals of the monthly table, columns (a) to (f).
  static const std::array<std::pair<const char*, const char*>, 6> kAnnual = {{
      {"11a", "f1_13"},
      {"11b", "f1_14"},
      {"11c", "f1_15"},
      {"11d", "f1_16"},
      {"11e", "f1_17"},
      {"11f", "f1_18"},
  }};
  for (const auto& [line, field] : kAnnual) b.doc(line, std::string("Page1[0].Part2Table1[0].BodyRow1[0].") + field + "[0]");
  b.doc("24", "Page1[0].f1_91[0]").doc("25", "Page1[0].f1_92[0]").doc("26", "Page1[0].f1_93[0]");
  b.doc("27", "Page1[0].f1_94[0]").doc("28", "Page1[0].f1_95[0]").doc("29", "Page1[0].f1_96[0]");
  return b.rows();
}

const std::map<std::string, std::vector<FieldMapRow>, std::less<>>& allMaps() {
  static const std::map<std::string, std::vector<FieldMapRow>, std::less<>> maps = {
      {"f1040", form1040()},    {"f1040s1", schedule1()},   {"f1040s2", schedule2()},   {"f1040s3", schedule3()},
      {"f1040sa", scheduleA()}, {"f1040sb", scheduleB()},   {"f1040sc", scheduleC()},   {"f1040sd", scheduleD()},
      {"f1040se", scheduleE()}, {"f1040sse", scheduleSE()}, {"f8812", schedule8812()},  {"f8889", form8889()},
      {"f5329", form5329()},    {"f8962", form8962()},      {"f1040s1a", schedule1A()}, {"f8949", form8949()},
      {"f7206", form7206()},    {"f4797", form4797()},
  };
  return maps;
}

EntitySlot slot(std::initializer_list<std::pair<const std::string, std::string>> fields) {
  EntitySlot s;
  for (const auto& [line, field] : fields) s.fields.emplace(line, std::string(kTopmost) + field);
  return s;
}

// Schedule B lists payers one per row: rows 2 to 14 of line 1 and rows 2 to 15 of line 5, each
// a name field followed by its amount field.
std::vector<EntitySlot> payerRows(const std::string& amountLine, const std::string& nameRow, int firstName, int count) {
  std::vector<EntitySlot> slots;
  for (int row = 0; row < count; ++row) {
    const int name = firstName + 2 * row;
    auto field = [](int n) { return "Page1[0].f1_" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "[0]"; };
    slots.push_back(slot({{amountLine, field(name + 1)}, {nameRow, field(name)}}));
  }
  return slots;
}

const std::map<std::string, std::vector<EntityLayout>, std::less<>>& allLayouts() {
  static const std::map<std::string, std::vector<EntityLayout>, std::less<>> layouts = [] {
    std::map<std::string, std::vector<EntityLayout>, std::less<>> out;
    // One Schedule C per business; the computation emits each business's lines from "C-1" to
    // "C-31".
    std::vector<std::string> business = {"C-1", "C-2", "C-3", "C-4", "C-5", "C-7"};
    for (const auto& [line, field] : scheduleCExpenseFields()) business.push_back(line);
    for (const char* line : {"C-28", "C-29", "C-30", "C-31"}) business.push_back(line);
    out["f1040sc"].push_back({"f1040sc", "C-1", std::move(business), {}, "", "", ""});
    // Schedule E has three property columns; a fourth property starts another copy.
    EntityLayout rentals{"f1040se",      "E-3", {"E-3", "E-12", "E-18", "E-20", "E-21"}, {}, "propertyAddressA",
                         "Schedule E: ", " — "};
    rentals.slots.push_back(slot({{"E-3", "Page1[0].Table_Income[0].Line3[0].f1_17[0]"},
                                  {"E-12", "Page1[0].Table_Expenses[0].Line12[0].f1_44[0]"},
                                  {"E-18", "Page1[0].Table_Expenses[0].Line18[0].f1_62[0]"},
                                  {"E-20", "Page1[0].Table_Expenses[0].Line20[0].f1_69[0]"},
                                  {"E-21", "Page1[0].Table_Expenses[0].Line21[0].f1_72[0]"},
                                  {"propertyAddressA", "Page1[0].Table_Line1a[0].RowB[0].f1_4[0]"}}));
    rentals.slots.push_back(slot({{"E-3", "Page1[0].Table_Income[0].Line3[0].f1_18[0]"},
                                  {"E-12", "Page1[0].Table_Expenses[0].Line12[0].f1_45[0]"},
                                  {"E-18", "Page1[0].Table_Expenses[0].Line18[0].f1_63[0]"},
                                  {"E-20", "Page1[0].Table_Expenses[0].Line20[0].f1_70[0]"},
                                  {"E-21", "Page1[0].Table_Expenses[0].Line21[0].f1_73[0]"},
                                  {"propertyAddressA", "Page1[0].Table_Line1a[0].RowC[0].f1_5[0]"}}));
    out["f1040se"].push_back(std::move(rentals));
    out["f1040sse"].push_back(
        {"f1040sse",
         "SE-2",
         {"SE-2", "SE-3", "SE-4a", "SE-4c", "SE-6", "SE-8a", "SE-8d", "SE-9", "SE-10", "SE-11", "SE-12", "SE-13"},
         {},
         "",
         "",
         ""});
    out["f1040sb"].push_back({"f1040sb",
                              "B-1",
                              {"B-1"},
                              payerRows("B-1", "interestPayer1", 5, 13),
                              "interestPayer1",
                              "Schedule B: interest from ",
                              ""});
    // One Form 5329 per person who owes the additional tax; the computation emits each person's
    // lines together.
    out["f5329"].push_back({"f5329", "5329-1", {"5329-1", "5329-3", "5329-4"}, {}, "", "", ""});
    out["f1040sb"].push_back({"f1040sb",
                              "B-5",
                              {"B-5"},
                              payerRows("B-5", "dividendPayer1", 36, 14),
                              "dividendPayer1",
                              "Schedule B: dividends from ",
                              ""});
    return out;
  }();
  return layouts;
}

}  // namespace

const char* fieldFormatName(FieldFormat format) {
  switch (format) {
    case FieldFormat::Text:
      return "text";
    case FieldFormat::Ssn:
      return "ssn";
    case FieldFormat::Currency:
      return "currency";
    case FieldFormat::Checkbox:
      return "checkbox";
    case FieldFormat::Parenthesized:
      return "parenthesized";
    case FieldFormat::FourDecimals:
      return "fourDecimals";
  }
  return "text";
}

std::span<const PacketForm> packetForms() {
  static const std::array<PacketForm, 18> forms = {{
      {"f1040", "f1040.pdf", "Form 1040"},
      {"f1040s1", "f1040s1.pdf", "Schedule 1 (Form 1040)"},
      {"f1040s1a", "f1040s1a.pdf", "Schedule 1-A (Form 1040)"},
      {"f1040s2", "f1040s2.pdf", "Schedule 2 (Form 1040)"},
      {"f1040s3", "f1040s3.pdf", "Schedule 3 (Form 1040)"},
      {"f1040sa", "f1040sa.pdf", "Schedule A (Form 1040)"},
      {"f1040sb", "f1040sb.pdf", "Schedule B (Form 1040)"},
      {"f1040sc", "f1040sc.pdf", "Schedule C (Form 1040)"},
      {"f1040sd", "f1040sd.pdf", "Schedule D (Form 1040)"},
      {"f8949", "f8949.pdf", "Form 8949"},
      {"f1040se", "f1040se.pdf", "Schedule E (Form 1040)"},
      {"f1040sse", "f1040sse.pdf", "Schedule SE (Form 1040)"},
      {"f4797", "f4797.pdf", "Form 4797"},
      {"f5329", "f5329.pdf", "Form 5329"},
      {"f7206", "f7206.pdf", "Form 7206"},
      {"f8812", "f8812.pdf", "Schedule 8812 (Form 1040)"},
      {"f8889", "f8889.pdf", "Form 8889"},
      {"f8962", "f8962.pdf", "Form 8962"},
  }};
  return forms;
}

std::span<const std::string_view> form8949ScheduleDLines() {
  static constexpr std::array<std::string_view, 6> lines = {"D-1b", "D-2", "D-3", "D-8b", "D-9", "D-10"};
  return lines;
}

const PacketForm* findPacketForm(std::string_view key) {
  for (const auto& form : packetForms()) {
    if (form.key == key) return &form;
  }
  return nullptr;
}

const std::vector<FieldMapRow>& formFieldMap(std::string_view formKey) {
  static const std::vector<FieldMapRow> none;
  const auto& maps = allMaps();
  const auto found = maps.find(formKey);
  return found == maps.end() ? none : found->second;
}

const std::vector<EntityLayout>& entityLayouts(std::string_view formKey) {
  static const std::vector<EntityLayout> none;
  const auto& layouts = allLayouts();
  const auto found = layouts.find(formKey);
  return found == layouts.end() ? none : found->second;
}

LineValueLookup::LineValueLookup(const LineItems& items) {
  for (const auto& item : items) {
    m_last[item.line] = item.value;
    m_sum[item.line] += item.value;
  }
}

std::optional<double> LineValueLookup::last(const std::string& line) const {
  const auto found = m_last.find(line);
  if (found == m_last.end()) return std::nullopt;
  return found->second;
}

std::optional<double> LineValueLookup::sum(const std::string& line) const {
  const auto found = m_sum.find(line);
  if (found == m_sum.end()) return std::nullopt;
  return found->second;
}

std::optional<double> LineValueLookup::value(const FieldMapRow& row) const {
  return row.rule == ValueRule::SumOfItems ? sum(row.lineNumber) : last(row.lineNumber);
}

std::optional<std::string> formatCurrency(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double whole = wholeDollars(value);
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  if (result.ec != std::errc()) return std::nullopt;
  std::string text(buffer, result.ptr);
  if (text == "-0") text = "0";
  return text;
}

std::optional<std::string> formatPlainNumber(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value);
  if (result.ec != std::errc()) return std::nullopt;
  return std::string(buffer, result.ptr);
}

std::optional<std::string> formatFourDecimals(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  constexpr double kScale = 10'000;
  const double scaled = std::round(value * kScale);
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.4f", (scaled == 0 ? 0.0 : scaled) / kScale);
  if (n <= 0 || n >= static_cast<int>(sizeof buffer)) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string formatSsn(std::string_view ssn, std::optional<int> maxLength) {
  if (!maxLength || *maxLength > 9) return std::string(ssn);
  std::string digits;
  for (const char c : ssn) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

}  // namespace ombrel
