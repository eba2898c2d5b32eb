#include "engine/document_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/computation_input_loader.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

TEST(DocumentCatalogue, TwentyOneTypesWhoseFieldsAreEachComputedOrSaidWhyNot) {
  const auto& types = documentTypes();
  ASSERT_EQ(types.size(), 21u);
  EXPECT_EQ(types.front().id, "w2");
  EXPECT_EQ(types.back().id, "schedule-e");
  std::set<std::string> ids;
  for (const DocumentType& type : types) {
    EXPECT_TRUE(ids.insert(type.id).second) << "duplicate id " << type.id;
    EXPECT_TRUE(WorkspaceStore::isValidName(type.dataKey)) << type.id;
    std::set<std::string> names;
    for (const DocumentField& field : type.fields) {
      EXPECT_TRUE(names.insert(field.name).second) << type.id << "." << field.name;
      EXPECT_TRUE(!field.computedAs.empty() || !field.keptBecause.empty()) << type.id << "." << field.name;
      EXPECT_EQ(field.type == FieldType::Select, !field.options.empty()) << type.id << "." << field.name;
    }
  }
}

struct IncomeDocumentCase {
  const char* situation;
  const char* name;
  const char* documentType;
  const char* expected;  // "" when shown by its path alone
};

class IncomeDocumentType : public ::testing::TestWithParam<IncomeDocumentCase> {};

TEST_P(IncomeDocumentType, PicksTheForm) {
  const auto& c = GetParam();
  const DocumentType* type = documentTypeForIncomeDocument(c.name, c.documentType);
  EXPECT_EQ(type ? type->id : std::string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, IncomeDocumentType,
    ::testing::Values(IncomeDocumentCase{"w2_named_after_the_employer", "w2-acme", "", "w2"},
                      IncomeDocumentCase{"interest_named_after_the_bank", "1099-int-bank", "", "1099-int"},
                      IncomeDocumentCase{"unknown_prefix_before_the_hyphen", "misc-2", "", ""},
                      IncomeDocumentCase{"declared_type_wins_over_the_name", "w2-acme", "1099-nec", "1099-nec"},
                      IncomeDocumentCase{"name_that_is_an_id", "1098", "", "1098"},
                      IncomeDocumentCase{"retirement_named_after_the_payer", "1099-r-pension", "", "1099-r"},
                      IncomeDocumentCase{"k1_by_name", "k1s", "", "k-1"},
                      IncomeDocumentCase{"k1_by_declared_type", "partnership", "k-1", "k-1"},
                      IncomeDocumentCase{"schedule_c_before_anything_else", "schedule-c-bakery", "", "schedule-c"},
                      IncomeDocumentCase{"empty_part_before_the_hyphen_means_w2", "-2", "", "w2"}),
    [](const auto& info) { return std::string(info.param.situation); });

struct ChecklistCase {
  const char* situation;
  const char* text;
  const char* typeId;  // "" for no match
  const char* dataKey;
  const char* documentDir;
  const char* instanceLabel;
};

class ChecklistItem : public ::testing::TestWithParam<ChecklistCase> {};

TEST_P(ChecklistItem, MapsToTypeAndPath) {
  const auto& c = GetParam();
  const auto match = documentTypeForChecklistItem(c.text);
  if (std::string(c.typeId).empty()) {
    EXPECT_FALSE(match.has_value());
    return;
  }
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->schemaId, c.typeId);
  ASSERT_NE(match->schema, nullptr);
  EXPECT_EQ(match->schema->id, c.typeId);
  EXPECT_EQ(match->dataKey, c.dataKey);
  EXPECT_EQ(match->documentDir, c.documentDir);
  EXPECT_EQ(match->instanceLabel, c.instanceLabel);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ChecklistItem,
    ::testing::Values(
        ChecklistCase{"w2_from_an_employer", "W-2 from Acme Corp.", "w2", "income/w2-acme-corp", "w2", "Acme Corp."},
        ChecklistCase{"w2_without_employer", "Your W-2", "w2", "income/w2", "w2", ""},
        ChecklistCase{"mortgage_for_a_lender", "1098 for First Bank mortgage", "1098", "deductions/mortgage-first-bank-mortgage",
                      "1098", "First Bank mortgage"},
        ChecklistCase{"mortgage_form_alone", "Form 1098", "1098", "deductions/mortgage", "1098", ""},
        ChecklistCase{"case_does_not_matter", "form 1099-int from the credit union", "1099-int", "income/1099-int", "1099", ""},
        ChecklistCase{"marketplace_statement_goes_where_the_credit_reads_it", "Form 1095-A", "1095-a", "credits/1095-a", "1095",
                      ""},
        ChecklistCase{"hsa_statement_goes_where_the_deduction_reads_it", "HSA contributions (5498-SA)", "hsa-contribution",
                      "adjustments/5498-sa", "hsa", ""},
        ChecklistCase{"property_tax_bill_named_by_address", "Property tax bill for 412 Oak Street", "property-tax",
                      "deductions/property-tax-412-oak", "property-taxes", "412 Oak"},
        ChecklistCase{"landlord_insurance", "Landlord insurance policy", "property-insurance", "deductions/insurance-rental",
                      "property-insurance", ""},
        ChecklistCase{"business_expenses_go_where_schedule_c_is_read", "Business expense receipts", "schedule-c",
                      "income/schedule-c", "business-expenses", ""},
        ChecklistCase{"rental_expenses", "Rental expense records", "schedule-e", "income/schedule-e-expenses", "rental-expenses",
                      ""},
        ChecklistCase{"dependent_ssn_has_no_folder", "SSN for each child", "dependent", "info/dependent", "", ""},
        ChecklistCase{"estimated_payments", "Estimated tax payment confirmations", "estimated-payment", "info/estimated-payments",
                      "", ""},
        ChecklistCase{"slug_cut_to_forty_characters", "W-2 from A very long employer name that goes on and on forever Inc", "w2",
                      "income/w2-a-very-long-employer-name-that-goes-on-a", "w2",
                      "A very long employer name that goes on and on forever Inc"},
        ChecklistCase{"nothing_matches", "Photo ID", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.situation); });

TEST(DocumentCatalogue, ServedThroughTheCommandTable) {
  const CommandTable& table = commandTable();
  const auto all = table.invoke("document_types", Json::object());
  ASSERT_TRUE(all.ok()) << all.error();
  ASSERT_EQ(all->size(), 21u);
  const Json& w2 = all->at(0);
  EXPECT_EQ(w2["name"], "W-2 Wage and Tax Statement");
  EXPECT_EQ(w2["acceptedFileTypes"], Json::parse(R"([".pdf",".png",".jpg",".jpeg"])"));
  EXPECT_EQ(w2["fields"][0], Json::parse(R"({"name":"employerName","label":"Employer Name","type":"text","required":true,
                                           "group":"Employer"})"));
  EXPECT_EQ(w2["fields"][13]["placeholder"], "e.g., D, W, DD");
  EXPECT_EQ(table.invoke("document_type", Json{{"id", "1095-a"}})->at("dataKey"), "credits/1095-a");
  EXPECT_EQ(table.invoke("document_type", Json{{"id", "k-1"}})->at("name"), "Schedule K-1 Pass-Through Income");
  EXPECT_TRUE(table.invoke("document_type", Json{{"id", "nope"}})->is_null());
  EXPECT_EQ(table.invoke("document_type_for_income_document", Json{{"name", "w2-acme"}})->at("id"), "w2");
  const auto mapped = table.invoke("document_type_for_checklist_item", Json{{"text", "1098 for First Bank mortgage"}});
  ASSERT_TRUE(mapped.ok()) << mapped.error();
  EXPECT_EQ(mapped->at("dataKey"), "deductions/mortgage-first-bank-mortgage");
  EXPECT_EQ(mapped->at("schema").at("id"), "1098");
  EXPECT_TRUE(table.invoke("document_type_for_checklist_item", Json{{"text", "Photo ID"}})->is_null());
}

// ---- Every catalogue field reaches the computation input, or is kept on purpose. ----

// Two different values a user could enter in a field.
std::pair<Json, Json> samples(const DocumentType& type, const DocumentField& field) {
  static const std::map<std::string, std::pair<Json, Json>> kOverrides = {{"w2.box12a_code", {"W", "D"}},
                                                                          {"w2.box12b_code", {"W", "DD"}},
                                                                          {"w2.box12c_code", {"W", "E"}},
                                                                          {"w2.box12d_code", {"W", "AA"}}};
  if (const auto it = kOverrides.find(type.id + "." + field.name); it != kOverrides.end()) return it->second;
  switch (field.type) {
    case FieldType::Text:
      return {"Alpha", "Beta"};
    case FieldType::Ssn:
      return {"123-45-6789", "987-65-4321"};
    case FieldType::Ein:
      return {"12-3456789", "98-7654321"};
    case FieldType::Date:
      return {"2015-01-15", "2009-06-30"};
    case FieldType::Select:
      return {field.options.at(0).value, field.options.at(1).value};
    case FieldType::Currency:
      return {1234.0, 4321.0};
    case FieldType::Number:
      return {3.0, 7.0};
    case FieldType::Checkbox:
      return {true, false};
    case FieldType::Address:
      return {Json{{"street", "1 Oak St"}, {"city", "Columbia"}, {"state", "SC"}, {"zip", "29201"}},
              Json{{"street", "2 Elm St"}, {"city", "Aiken"}, {"state", "SC"}, {"zip", "29801"}}};
  }
  return {};
}

// What else a document needs for a field to matter: a home-office area for the Form 8829
// fields, a K-1's entity type, the box 12 amounts for their codes.
Json contextFor(const DocumentType& type, const DocumentField& field) {
  if (type.id == "schedule-c") {
    if (field.name == "homeOffice" || field.name == "homeOfficeMethod") return Json{{"homeOfficeSqFt", 200}};
    return Json{{"homeOfficeMethod", "regular"}, {"homeOfficeSqFt", 200}, {"totalHomeSqFt", 2000}};
  }
  if (type.id == "w2") {
    return Json{{"box12a_code", "W"}, {"box12a_amount", 500}, {"box12b_code", "W"}, {"box12b_amount", 500},
                {"box12c_code", "W"}, {"box12c_amount", 500}, {"box12d_code", "W"}, {"box12d_amount", 500}};
  }
  if (type.id == "k-1") return Json{{"entityType", "partnership"}, {"dividendIncome", 10000}};
  if (type.id == "education-credit") return Json{{"isFirstFourYears", true}, {"isAtLeastHalfTime", true}};
  return Json::object();
}

Json documentWith(const DocumentType& type, const DocumentField& tested, const Json& value) {
  Json document = contextFor(type, tested);
  for (const DocumentField& field : type.fields) {
    if (field.required) document[field.name] = samples(type, field).first;
  }
  document[tested.name] = value;
  return document;
}

Json assembledWith(const std::string& path, const Json& document) {
  const testing::TempDir dir;
  const WorkspaceStore store(dir.path());
  EXPECT_TRUE(store.writeDocument("taxpayer", Json{{"taxYear", 2025}, {"filingStatus", "single"}}).ok());
  EXPECT_TRUE(store.writeDocument(path, document).ok()) << path;
  return assembleComputationInput(store, 2026).input;
}

struct WalkCase {
  std::string name;
  const DocumentType* type;
  const DocumentField* field;
};

class CatalogueFieldReachesTheReturn : public ::testing::TestWithParam<WalkCase> {};

TEST_P(CatalogueFieldReachesTheReturn, OrIsKeptOnPurpose) {
  const DocumentType& type = *GetParam().type;
  const DocumentField& field = *GetParam().field;
  const auto [first, second] = samples(type, field);
  const Json a = assembledWith(type.dataKey, documentWith(type, field, first));
  const Json b = assembledWith(type.dataKey, documentWith(type, field, second));
  if (!field.computedAs.empty()) {
    EXPECT_NE(a, b) << type.id << "." << field.name << " should reach " << field.computedAs;
  } else {
    EXPECT_EQ(a, b) << type.id << "." << field.name << " is said to be kept only: " << field.keptBecause;
  }
}

std::vector<WalkCase> everyField() {
  std::vector<WalkCase> out;
  std::vector<const DocumentType*> types;
  for (const DocumentType& type : documentTypes()) types.push_back(&type);
  types.push_back(&k1DocumentType());
  for (const DocumentType* type : types) {
    for (const DocumentField& field : type->fields) {
      std::string name = type->id + "_" + field.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      out.push_back({name, type, &field});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueFieldReachesTheReturn, ::testing::ValuesIn(everyField()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ombrel
