#include "assistant/tax_profile.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

using Forms = std::vector<std::string>;

ProfileSession withDocuments(std::vector<ProfileDocument> documents) {
  return addProfileDocuments(newProfileSession(), documents);
}

ProfileDocument nec(double amount) {
  return {"1099-NEC", 0.94, "Client", Json{{"payer", "Client"}, {"nonemployeeCompensation", amount}}};
}
ProfileDocument w2(double wages) {
  return {"W-2", 0.96, "Acme", Json{{"employer", "Acme"}, {"wages", wages}, {"medicareWages", wages}}};
}

struct InferenceCase {
  const char* situation;
  std::vector<ProfileDocument> documents;
  Forms required;
  Forms probable;
};

class FormInference : public ::testing::TestWithParam<InferenceCase> {};

TEST_P(FormInference, RequiredAndProbableForms) {
  const auto& c = GetParam();
  const ProfileSession session = withDocuments(c.documents);
  EXPECT_EQ(session.profile.requiredForms, c.required);
  EXPECT_EQ(inferForms(session.profile).probable, c.probable);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, FormInference,
    ::testing::Values(
        // Estimated AGI 40,000 is below 60,000, so the earned income credit is in view.
        InferenceCase{"one_1099_nec_of_40000",
                      {nec(40000)},
                      {"Form1040", "ScheduleC", "ScheduleSE", "Schedule1", "Form4562", "Form8829", "EarnedIncomeCredit",
                       "Form8995", "Form1040ES"},
                      {}},
        InferenceCase{"empty_profile", {}, {"Form1040", "EarnedIncomeCredit"}, {}},
        InferenceCase{"broker_statement_makes_schedule_d_required",
                      {{"1099-B", 0.9, "Broker", Json{{"proceeds", 5000}, {"costBasis", 4000}}}},
                      {"Form1040", "ScheduleD", "Form8949", "EarnedIncomeCredit"},
                      {}},
        InferenceCase{"k1_without_rental_amounts_makes_schedule_e_probable",
                      {{"ScheduleK1", 0.9, "Fund LP", Json::object()}},
                      {"Form1040", "EarnedIncomeCredit"},
                      {"ScheduleE"}},
        InferenceCase{
            "high_wages_bring_additional_medicare_tax", {w2(250000)}, {"Form1040", "Schedule2", "Form8959", "Form6251"}, {}}),
    [](const auto& info) { return std::string(info.param.situation); });

TEST(FormInference, EmptyProfileLeavesTheConditionalFormsUncertain) {
  const InferredForms forms = inferForms(newProfileSession().profile);
  for (const char* form : {"ScheduleC", "ScheduleD", "ScheduleE", "ScheduleA", "Form8889", "Form8962", "Form1040V"}) {
    EXPECT_NE(std::find(forms.uncertain.begin(), forms.uncertain.end(), form), forms.uncertain.end()) << form;
  }
  EXPECT_TRUE(forms.probable.empty());
}

struct AnswerCase {
  const char* situation;
  std::vector<std::pair<std::string, Json>> before;
  std::string questionId;
  Json value;
  Forms formsAdded;
};

class ProfileAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ProfileAnswer, AddsForms) {
  const auto& c = GetParam();
  ProfileSession session = newProfileSession();
  for (const auto& [id, value] : c.before) session = answerProfileQuestion(session, id, value).first;
  const auto [after, result] = answerProfileQuestion(session, c.questionId, c.value);
  EXPECT_EQ(result.formsAdded, c.formsAdded);
  EXPECT_EQ(result.completionPercentage, after.profile.completionPercentage);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ProfileAnswer,
    ::testing::Values(
        AnswerCase{"marketplace_insurance_yes", {}, "health-insurance", true, {"Form8962"}},
        AnswerCase{"marketplace_insurance_yes_as_text", {}, "health-insurance", "Yes", {"Form8962"}},
        AnswerCase{"no_never_adds_or_clears", {{"health-insurance", true}}, "health-insurance", "no", {}},
        AnswerCase{"two_dependents_after_filing_status",
                   {{"filing-status", "Married Filing Jointly"}},
                   "dependents",
                   2,
                   {"Schedule8812"}},
        AnswerCase{"retirement_distributions_set_both_flags", {}, "retirement-distributions", true, {"Schedule1", "Form1099R"}},
        AnswerCase{"self_employment_yes",
                   {},
                   "self-employment",
                   true,
                   {"ScheduleC", "ScheduleSE", "Schedule1", "Form4562", "Form8829", "Form8995", "Form1040ES"}},
        AnswerCase{"unknown_question_changes_nothing", {}, "favourite-colour", "blue", {}}),
    [](const auto& info) { return std::string(info.param.situation); });

std::vector<std::string> openIds(const ProfileSession& session) {
  std::vector<std::string> out;
  for (const auto& q : openProfileQuestions(session.profile, session.answeredQuestions)) out.push_back(q.id);
  return out;
}

TEST(ProfileQuestions, OrderedByInformationGainAndAnsweredOnesLeave) {
  EXPECT_EQ(profileQuestionBank().size(), 29u);  // every row of the bank, "adoption-expenses" last
  EXPECT_EQ(profileQuestionBank().back().id, "adoption-expenses");
  ProfileSession session = newProfileSession();
  auto open = openIds(session);
  ASSERT_GE(open.size(), 3u);
  EXPECT_EQ(open[0], "filing-status");
  EXPECT_EQ(open[1], "dependents");
  EXPECT_EQ(open[2], "self-employment");
  // childcare is skipped while there are no dependents; equal gains keep bank order.
  EXPECT_EQ(std::find(open.begin(), open.end(), "childcare"), open.end());
  const auto hsa = std::find(open.begin(), open.end(), "hsa-contributions");
  EXPECT_EQ(*(hsa + 1), "education-expenses");

  session = answerProfileQuestion(session, "filing-status", "Single").first;
  session = answerProfileQuestion(session, "dependents", 2).first;
  open = openIds(session);
  EXPECT_EQ(std::find(open.begin(), open.end(), "dependents"), open.end());
  EXPECT_NE(std::find(open.begin(), open.end(), "childcare"), open.end());
  // A "no" is an answer: the question is not offered again.
  const auto [afterNo, result] = answerProfileQuestion(session, "self-employment", "no");
  open = openIds(afterNo);
  EXPECT_EQ(std::find(open.begin(), open.end(), "self-employment"), open.end());
  ASSERT_TRUE(result.nextQuestion.has_value());
  EXPECT_EQ(result.nextQuestion->id, "rental-property");
}

TEST(ProfileCompletion, FilingStatusAW2AndRequiredFormsScoreAHundred) {
  ProfileSession session = withDocuments({w2(50000)});
  EXPECT_EQ(session.profile.completionPercentage, 15 + 10 + 15 + 15 + 15);  // no filing status yet
  EXPECT_FALSE(isProfileComplete(session));
  session = answerProfileQuestion(session, "filing-status", "Single").first;
  EXPECT_EQ(session.profile.completionPercentage, 100);
  EXPECT_TRUE(isProfileComplete(session));
  EXPECT_EQ(newProfileSession().profile.completionPercentage, 30);  // required forms and at most two open points

  const Json summary = profileSummary(session);
  EXPECT_EQ(summary["filingStatus"], "Single");
  EXPECT_EQ(summary["estimatedAGI"], "$50,000");
  EXPECT_EQ(summary["keyFacts"], Json::parse(R"(["Filing status: Single","W-2 wages: $50,000"])"));
  EXPECT_EQ(summary["pendingQuestions"], 4);
  EXPECT_EQ(profileSummary(newProfileSession())["filingStatus"], "Not set");
}

TEST(ProfileUncertainFields, CardsAnsweredByFieldNameFeedTheProfile) {
  ProfileSession session = newProfileSession();
  ASSERT_EQ(session.profile.uncertainFields.size(), 2u);
  session = answerProfileQuestion(session, "filingStatus", "married filing jointly").first;
  EXPECT_EQ(session.profile.filingStatus, "Married Filing Jointly");
  session = answerProfileQuestion(session, "incomeDocuments", "yes").first;
  ASSERT_EQ(session.profile.uncertainFields.size(), 1u);  // still to be added
  session = answerProfileQuestion(session, "incomeDocuments", "no").first;
  EXPECT_TRUE(session.profile.uncertainFields.empty());
}

TEST(ProfileFormatting, DollarsAndTitles) {
  EXPECT_EQ(profileDollars(0), "$0");
  EXPECT_EQ(profileDollars(1234567.5), "$1,234,567.5");
  EXPECT_EQ(profileDollars(999.05), "$999.05");
  EXPECT_EQ(formTitle("Form8962"), "Premium Tax Credit (PTC)");
  EXPECT_EQ(formTitle("Form4562"), "");
}

}  // namespace
}  // namespace ombrel
