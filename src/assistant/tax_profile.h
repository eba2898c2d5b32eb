#pragma once
// A light-weight tax profile that guides the conversation and the AI Tax Advisor page: flags and
// totals taken from the taxpayer's documents and from answers to a bank of questions, the IRS
// forms the return will probably need, the most informative question to ask next and how
// complete the picture is. It computes no tax and is not the input of the computation.

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace ombrel {

struct ProfileDocument {
  std::string type;  // "W-2", "1099-NEC", "1099-B", ..., "ScheduleK1" or "other"
  double confidence = 0;
  std::string source;
  Json fields = Json::object();
};

struct UncertainField {
  std::string field;
  std::string reason;
  std::string impact;  // "high" or "medium"
  std::string suggestedQuestion;
};

struct TaxProfile {
  std::vector<ProfileDocument> documents;
  double totalW2Wages = 0;
  double totalMedicareWages = 0;
  double selfEmploymentIncome = 0;
  double estimatedAGI = 0;
  bool has1099NEC = false;
  bool has1099B = false;
  bool has1099R = false;
  bool has1099Int = false;
  bool has1099Div = false;
  bool hasScheduleCBusiness = false;
  bool hasRentalProperty = false;
  bool hasMortgage = false;
  bool hasStudentLoans = false;
  bool hasHSA = false;
  bool hasEducationExpenses = false;
  bool hasHomeSale = false;
  bool isOver65 = false;
  bool hasHealthInsurance = false;
  bool hasCleanVehicle = false;
  bool hasEnergyCredits = false;
  bool hasRetirementDistributions = false;
  bool hasChildcare = false;
  // The user said there are no W-2 or 1099 forms: no longer an open point.
  bool confirmedNoIncomeDocuments = false;
  std::optional<std::string> filingStatus;  // the answer as given ("Married Filing Jointly") or a code ("mfj")
  int dependents = 0;
  std::vector<std::string> requiredForms;
  int completionPercentage = 0;
  std::vector<UncertainField> uncertainFields;
};

struct ProfileQuestion {
  std::string id;
  std::string type;  // "choice", "number" or "yes-no"
  std::string text;
  std::string context;
  std::vector<std::string> options;
  double informationGain = 0;
};

struct InferredForms {
  std::vector<std::string> required;
  std::vector<std::string> probable;
  std::vector<std::string> uncertain;
};

struct ProfileSession {
  TaxProfile profile;
  std::vector<std::string> answeredQuestions;  // in the order answered, without repeats
  std::string sessionId;
};

struct AnswerResult {
  TaxProfile updatedProfile;
  std::optional<ProfileQuestion> nextQuestion;
  int completionPercentage = 0;
  std::vector<std::string> formsAdded;
  bool isComplete = false;
};

// An amount in a document field or an answer: a number as it is, text such as "52,000" or
// "$1,200.50" read as a decimal number; anything else (and text that does not parse) is 0.
double profileAmount(const Json& value);

// The 29 questions in bank order.
const std::vector<ProfileQuestion>& profileQuestionBank();

ProfileSession newProfileSession();
// The session whose profile is rebuilt from its earlier documents plus these.
ProfileSession addProfileDocuments(const ProfileSession& session, const std::vector<ProfileDocument>& documents);
// `value` is a boolean, a number or a text. An uncertain field's name ("filingStatus",
// "incomeDocuments") is accepted as a question id too: it answers the question it stands for.
std::pair<ProfileSession, AnswerResult> answerProfileQuestion(const ProfileSession& session, const std::string& questionId,
                                                              const Json& value);

InferredForms inferForms(const TaxProfile& profile);
// Open questions: those whose skip rule does not apply and that were not answered in this
// session, by information gain (ties in bank order).
std::vector<ProfileQuestion> openProfileQuestions(const TaxProfile& profile, const std::vector<std::string>& answered = {});
std::optional<ProfileQuestion> nextProfileQuestion(const TaxProfile& profile, const std::vector<std::string>& answered = {});

struct ProfileSection {
  std::string id;
  std::string title;
  bool complete = false;
};
std::vector<ProfileSection> profileSections(const TaxProfile& profile);

Json profileSummary(const ProfileSession& session);
Json profileStatus(const ProfileSession& session);
bool isProfileComplete(const ProfileSession& session);

// The page's title of a form identifier ("ScheduleC" -> "Profit or Loss From Business"); empty
// for identifiers without one.
std::string formTitle(const std::string& formId);
// "$40,000", "$1,234.5": a dollar amount as the page shows it.
std::string profileDollars(double amount);

Json toJson(const ProfileDocument& document);
Json toJson(const UncertainField& field);
Json toJson(const TaxProfile& profile);
Json toJson(const ProfileQuestion& question);
Json toJson(const AnswerResult& result);
Json toJson(const InferredForms& forms);

}  // namespace ombrel
