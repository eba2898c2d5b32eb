// Documents saved by the data-entry screens, including the names and spellings earlier
// versions of those screens used, reach the computation input.

#include <gtest/gtest.h>

#include "engine/computation_input.h"
#include "engine/computation_input_loader.h"
#include "frame/workspace_store.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

struct EnteredCase {
  const char* situation;
  const char* documents;  // {"path": document, ...}
  const char* pointer;    // where the value lands in the input
  const char* expected;   // JSON
  const char* noteKind = "";
};

class EnteredDocuments : public ::testing::TestWithParam<EnteredCase> {};

TEST_P(EnteredDocuments, ReachTheComputationInput) {
  const auto& c = GetParam();
  const testing::TempDir dir;
  const WorkspaceStore store(dir.path());
  ASSERT_TRUE(store.writeDocument("taxpayer", Json{{"taxYear", 2025}}).ok());
  const Json documents = Json::parse(c.documents);
  for (const auto& [path, document] : documents.items()) ASSERT_TRUE(store.writeDocument(path, document).ok());
  const AssembledInput assembled = assembleComputationInput(store, 2026);
  const Json::json_pointer pointer(c.pointer);
  ASSERT_TRUE(assembled.input.contains(pointer)) << assembled.input.dump(2);
  EXPECT_EQ(assembled.input.at(pointer), Json::parse(c.expected));
  if (std::string(c.noteKind).empty()) {
    EXPECT_TRUE(assembled.notes.empty()) << assembled.notes.front().message;
  } else {
    ASSERT_EQ(assembled.notes.size(), 1u);
    EXPECT_EQ(assembled.notes.front().kind, c.noteKind);
  }
  const auto parsed = parseComputationInput(assembled.input);
  EXPECT_TRUE(parsed.ok()) << parsed.error();
}

INSTANTIATE_TEST_SUITE_P(
    Documents, EnteredDocuments,
    ::testing::Values(
        EnteredCase{"marketplace_statement_under_deductions_in_lower_case",
                    R"({"deductions/1095-a":{"annualPremium":6000,"annualSlcsp":7000,"annualAdvancePtc":5000}})",
                    "/annualAdvancePTC", "5000.0"},
        EnteredCase{"marketplace_statement_where_the_credit_reads_it",
                    R"({"credits/1095-a":{"annualPremium":6000,"annualSLCSP":7000,"annualAdvancePTC":5000}})", "/annualSLCSP",
                    "7000.0"},
        EnteredCase{"hsa_statement_saved_under_info",
                    R"({"info/hsa":{"totalContributions":4000,"employerContributions":1000,"coverageType":"self"}})",
                    "/hsaContributions", "3000.0"},
        EnteredCase{"hsa_statement_gives_coverage_and_employer_part",
                    R"({"adjustments/5498-sa":{"totalContributions":4000,"employerContributions":1000,"coverageType":"self"}})",
                    "/hsaEmployerContributions", "1000.0"},
        EnteredCase{"hsa_employer_part_from_w2_box_12_code_w",
                    R"({"income/w2":{"employerName":"Acme","wages":50000,"box12b_code":" w ","box12b_amount":750}})",
                    "/hsaEmployerContributions", "750.0"},
        EnteredCase{"w2_dependent_care_benefits", R"({"income/w2":{"wages":50000,"dependentCareBenefits":2000}})",
                    "/dependentCareBenefits", "2000.0"},
        EnteredCase{"dependent_entered_alone_with_earlier_names",
                    R"({"info/dependent":{"firstName":"Ada","lastName":"Lee","ssn":"123-45-6789","dateOfBirth":"2015-04-01",
                        "relationship":"daughter","monthsLivedWithYou":7,"isStudent":true}})",
                    "/dependents/0",
                    R"({"firstName":"Ada","lastName":"Lee","ssn":"123-45-6789","dateOfBirth":"2015-04-01",
                        "relationship":"daughter","monthsLived":7.0,"isFullTimeStudent":true,"isDisabled":false})"},
        EnteredCase{
            "dependent_listed_in_both_places_counts_once",
            R"({"taxpayer":{"taxYear":2025,"dependents":[{"name":"Ada Lee","ssn":"123-45-6789","dateOfBirth":"2015-04-01"}]},
                        "info/dependent-ada":{"firstName":"Ada","lastName":"Lee","ssn":"123-45-6789","dateOfBirth":"2015-04-01"}})",
            "/childTaxCreditQualifying", "1"},
        EnteredCase{
            "named_mortgage_statement_with_points",
            R"({"deductions/mortgage-first-bank":{"mortgageInterest":8000,"pointsPaid":1200,"propertyTaxFromEscrow":2400}})",
            "/mortgageInterest", "9200.0"},
        EnteredCase{"property_tax_bill_escrow_and_vehicle_tax_join_entered_taxes",
                    R"({"deductions":{"propertyTaxes":1000},"deductions/property-tax-412-oak":{"totalTaxPaid":2500},
                        "deductions/vehicle-tax":{"totalTaxPaid":400,"adValoremPortion":300},
                        "deductions/mortgage":{"mortgageInterest":100,"propertyTaxFromEscrow":50}})",
                    "/propertyTaxes", "3850.0"},
        EnteredCase{"schedule_c_saved_under_expenses",
                    R"({"expenses/schedule-c":{"businessName":"Bakery","grossReceipts":50000}})", "/scheduleCBusinesses/0/name",
                    R"("Bakery")"},
        EnteredCase{"rental_saved_under_expenses",
                    R"({"expenses/schedule-e":{"propertyAddress":{"street":"1 Oak St","city":"Aiken","state":"SC","zip":"29801"},
                        "rentReceived":12000}})",
                    "/scheduleEProperties/0/address", R"("1 Oak St, Aiken, SC 29801")"},
        EnteredCase{"federal_estimated_payments_entered_one_by_one",
                    R"({"payments":{"estimatedTaxQ3":250},"info/estimated-payments":{"paymentType":"federal","q1":500,"q2":500,
                        "totalPaid":1000},"info/estimated-payments-sc":{"paymentType":"state","totalPaid":800}})",
                    "/estimatedTaxPaid", "1250.0"},
        EnteredCase{"k1_with_entity_type_keeps_interest", R"({"income/k-1":{"entityType":"partnership","interestIncome":300}})",
                    "/income1099Int/0", R"({"payer":"K-1","interest":300.0})"},
        EnteredCase{
            "k1_dividends_keep_their_qualified_part",
            R"({"income/k-1":{"entityName":"Fund LP","entityType":"partnership","dividendIncome":400,"qualifiedDividends":250}})",
            "/income1099Div/0", R"({"payer":"Fund LP","ordinaryDividends":400.0,"qualifiedDividends":250.0})"},
        EnteredCase{"k1_long_term_loss_is_a_long_term_sale",
                    R"({"income/k-1":{"entityName":"Fund LP","entityType":"s-corp","netLongTermCapitalGain":-500}})",
                    "/capitalGainTransactions/0",
                    R"j({"description":"Fund LP K-1 net long-term capital gain (loss)","dateSold":"","proceeds":0.0,
                        "costBasis":500.0,"isShortTerm":false})j"},
        EnteredCase{"education_not_half_time_means_lifetime_learning",
                    R"({"credits/education-1098-t":{"studentName":"Sam","qualifiedExpenses":4000,"isFirstFourYears":true,
                        "isAtLeastHalfTime":false,"yearsClaimed":2}})",
                    "/educationStudents/0",
                    R"({"name":"Sam","qualifiedExpenses":4000.0,"isAOCEligible":false,"yearsClaimedAOC":2.0})"},
        EnteredCase{"private_activity_bond_interest_is_an_amt_preference",
                    R"({"income/1099-int":{"payerName":"Muni Fund","interestIncome":100,"privateBondInterest":900}})",
                    "/amtAdjustments", "900.0"},
        EnteredCase{"hsa_distribution_taken_as_qualified_and_said",
                    R"({"income/1099-sa":{"payerName":"HSA Bank","grossDistribution":1500,"accountType":"hsa"}})",
                    "/hsaQualifiedExpenses", "1500.0", "hsa-distribution-assumed-qualified"},
        EnteredCase{"unemployment_is_listed_in_the_notes",
                    R"({"income/1099-g":{"payerName":"SC DEW","unemployment":3200},"income/w2":{"wages":1000}})", "/w2s/0/wages",
                    "1000.0", "entered-not-computed"}),
    [](const auto& info) { return std::string(info.param.situation); });

// Estimated payments entered one by one count for the return of their kind: the state's for the
// state return, the federal ones for the input.
TEST(EnteredDocuments, EstimatedPaymentsAddUpByKind) {
  const testing::TempDir dir;
  const WorkspaceStore store(dir.path());
  ASSERT_TRUE(store.writeDocument("info/estimated-payments", Json{{"paymentType", "state"}, {"q1", 300}, {"q4", 200}}).ok());
  ASSERT_TRUE(store.writeDocument("info/estimated-payments-2", Json{{"paymentType", "state"}, {"totalPaid", 100}}).ok());
  ASSERT_TRUE(store.writeDocument("info/estimated-payments-fed", Json{{"paymentType", "federal"}, {"totalPaid", 999}}).ok());
  const AssembledInput assembled = assembleComputationInput(store);
  EXPECT_EQ(assembled.stateEstimatedPaymentsEntered, 600);
  EXPECT_EQ(assembled.input.value("estimatedTaxPaid", 0.0), 999);
}

}  // namespace
}  // namespace ombrel
