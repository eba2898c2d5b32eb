#include "assistant/tax_advisor_page.h"

#include <gtest/gtest.h>

#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

std::vector<std::string> formIds(const Json& view, const char* status) {
  std::vector<std::string> out;
  for (const Json& form : view["forms"]) {
    if (form["status"] == status) out.push_back(form["id"]);
  }
  return out;
}

bool has(const std::vector<std::string>& list, const char* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(TaxAdvisorPage, BuiltFromTheIncomeFolder) {
  const testing::TempDir dir;
  const WorkspaceStore store(dir.path());
  ASSERT_TRUE(store
                  .writeDocument("income/w2s", Json::parse(R"([{"employer":"Acme","wages":"52,000"},
                                                                 {"employerName":"Beta","wages":"n/a","medicareWages":9000}])"))
                  .ok());
  ASSERT_TRUE(store.writeDocument("income/w2g", Json{{"winnings", Json::array({Json{{"winnings", 900}}})}}).ok());
  ASSERT_TRUE(store.writeDocument("income/1099-nec-client", Json{{"payerName", "Client Co"}, {"nonemployeeComp", 12000}}).ok());
  ASSERT_TRUE(store
                  .writeDocument("income/schedule-e", Json{{"propertyAddress", Json{{"street", "1 Oak St"}, {"city", "Aiken"}}},
                                                           {"rentReceived", 9600}})
                  .ok());
  const auto documents = profileDocumentsFromWorkspace(store);
  ASSERT_EQ(documents.size(), 4u);  // the gambling winnings are not wages
  EXPECT_EQ(documents[0].type, "1099-NEC");
  EXPECT_EQ(documents[0].fields, Json::parse(R"({"payer":"Client Co","nonemployeeCompensation":12000.0})"));
  EXPECT_EQ(documents[1].source, "1 Oak St, Aiken");
  EXPECT_EQ(documents[2].fields["wages"], 52000.0);
  EXPECT_EQ(documents[3].fields["wages"], 0.0) << "text that is not a number counts as 0";
  EXPECT_EQ(documents[3].fields["medicareWages"], 9000.0);

  TaxAdvisorPage page;
  const Json view = page.refresh(store);
  EXPECT_EQ(view["documentsUploaded"], 4);
  EXPECT_TRUE(has(formIds(view, "included"), "ScheduleC"));
  EXPECT_TRUE(has(formIds(view, "included"), "ScheduleE")) << "a rental entered on Schedule E is a rental property";
  EXPECT_EQ(view["documents"][0]["confidenceLabel"], "High confidence");
  EXPECT_EQ(view["questions"].size(), 3u);
  EXPECT_EQ(view["questions"][0]["id"], "filing-status");
  EXPECT_EQ(view["attentionCount"], 3) << "the filing status is asked once, as a question";
  EXPECT_TRUE(view["uncertainFields"].empty()) << view["uncertainFields"].dump();
}

TEST(TaxAdvisorPage, AnswersSurviveARebuildAndTheFilingStatusIsWrittenBack) {
  const testing::TempDir dir;
  const WorkspaceStore store(dir.path());
  ASSERT_TRUE(store.writeDocument("taxpayer", Json{{"primaryFirstName", "Ada"}}).ok());
  ASSERT_TRUE(store.writeDocument("income/w2-acme", Json{{"employerName", "Acme"}, {"wages", 50000}}).ok());
  TaxAdvisorPage page;
  const Json before = page.refresh(store);
  EXPECT_EQ(before["completionPercentage"], 70);

  const Json answered = page.answer(store, "filing-status", "Married Filing Jointly");
  EXPECT_EQ(answered["view"]["completionPercentage"], 100);
  EXPECT_EQ(answered["result"]["isComplete"], true);
  const auto taxpayer = store.readDocument("taxpayer");
  ASSERT_TRUE(taxpayer && taxpayer.value());
  EXPECT_EQ(*taxpayer.value(), Json::parse(R"({"primaryFirstName":"Ada","filingStatus":"mfj"})"));

  const Json insured = page.answer(store, "health-insurance", "yes");
  EXPECT_EQ(insured["result"]["formsAdded"], Json::array({"Form8962"}));

  // A saved document rebuilds the session: the status comes back from the taxpayer document,
  // the answers given on the page are kept.
  ASSERT_TRUE(store.writeDocument("income/1099-int", Json{{"payerName", "Bank"}, {"interestIncome", 40}}).ok());
  const Json rebuilt = page.refresh(store);
  EXPECT_EQ(rebuilt["summary"]["filingStatus"], "mfj");
  EXPECT_TRUE(has(formIds(rebuilt, "included"), "Form8962"));
  EXPECT_TRUE(has(formIds(rebuilt, "included"), "ScheduleB"));
  for (const Json& q : rebuilt["questions"]) {
    EXPECT_NE(q["id"], "health-insurance");
    EXPECT_NE(q["id"], "filing-status");
  }
}

TEST(TaxAdvisorPage, FilingStatusCodes) {
  EXPECT_EQ(filingStatusCode("Married Filing Jointly"), "mfj");
  EXPECT_EQ(filingStatusCode("Married Filing Separately"), "mfs");
  EXPECT_EQ(filingStatusCode("Head of Household"), "hoh");
  EXPECT_EQ(filingStatusCode("Single"), "single");
  EXPECT_EQ(filingStatusCode("widowed"), "single");
}

// The page and the assistant reach their sessions through the command table; the assistant's
// session is its own, untouched by the page's answers.
TEST(TaxAdvisorPage, ThroughTheCommandTable) {
  const testing::TempDir dir;
  const std::string previousRoot = currentWorkspace().root();
  currentWorkspace().setRoot(dir.path());
  ASSERT_TRUE(
      currentWorkspace().writeDocument("income/1099-nec", Json{{"payerName", "Client"}, {"nonemployeeComp", 40000}}).ok());
  const CommandTable& table = commandTable();
  const auto view = table.invoke("tax_advisor_view", Json::object());
  const auto answered = table.invoke("tax_advisor_answer", Json{{"questionId", "health-insurance"}, {"value", true}});
  const auto missingValue = table.invoke("tax_advisor_answer", Json{{"questionId", "over-65"}});
  const auto assistant = table.invoke("tax_profile_answer", Json{{"questionId", "dependents"}, {"value", "2"}});
  const auto status = table.invoke("tax_profile_status", Json::object());
  const auto summary = table.invoke("tax_profile_summary", Json::object());
  currentWorkspace().setRoot(previousRoot);

  ASSERT_TRUE(view.ok()) << view.error();
  EXPECT_EQ(view->at("documentsUploaded"), 1);
  ASSERT_TRUE(answered.ok()) << answered.error();
  EXPECT_EQ(answered->at("result").at("formsAdded"), Json::array({"Form8962"}));
  EXPECT_FALSE(missingValue.ok());
  ASSERT_TRUE(assistant.ok()) << assistant.error();
  EXPECT_EQ(assistant->at("updatedProfile").at("dependents"), 2);
  ASSERT_TRUE(status.ok() && summary.ok());
  EXPECT_EQ(status->at("documentCount"), 0);
  EXPECT_EQ(summary->at("keyFacts"), Json::array({"Dependents: 2"}));
}

}  // namespace
}  // namespace ombrel
