#include "assistant/tax_advisor_page.h"

#include <algorithm>
#include <cctype>

#include "core/app_log.h"
#include "frame/workspace_store.h"

namespace ombrel {

namespace {

constexpr std::size_t kQuestionCards = 3;
constexpr double kHighConfidence = 0.9;
constexpr double kMediumConfidence = 0.75;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const Json* member(const Json& row, const char* key) {
  if (!row.is_object()) return nullptr;
  const auto it = row.find(key);
  return it == row.end() || it->is_null() ? nullptr : &*it;
}

std::string textOf(const Json& row, std::initializer_list<const char*> keys, const std::string& fallback) {
  for (const char* key : keys) {
    const Json* value = member(row, key);
    if (value && value->is_string() && !value->get_ref<const std::string&>().empty()) return value->get<std::string>();
    // An address entered as {street, city, state, zip}.
    if (value && value->is_object()) {
      std::string out;
      for (const char* part : {"street", "city", "state", "zip"}) {
        const Json* p = member(*value, part);
        if (p && p->is_string() && !p->get_ref<const std::string&>().empty())
          out += (out.empty() ? "" : ", ") + p->get<std::string>();
      }
      if (!out.empty()) return out;
    }
  }
  return fallback;
}

double amountOf(const Json& row, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (const Json* value = member(row, key)) return profileAmount(*value);
  }
  return 0;
}

std::optional<ProfileDocument> profileDocument(const std::string& name, const Json& row) {
  const std::string d = lower(name);
  const std::string t = lower(textOf(row, {"documentType"}, ""));
  auto begins = [&](const char* prefix) { return d.rfind(prefix, 0) == 0; };
  ProfileDocument doc;
  if (((begins("w2") && !begins("w2g")) || begins("w-2")) || t == "w2") {
    // "w2g" documents hold gambling winnings, not wages.
    const double wages = amountOf(row, {"wages"});
    doc = {"W-2", 0.96, textOf(row, {"employer", "employerName"}, name), Json::object()};
    doc.fields = Json{{"employer", textOf(row, {"employer", "employerName"}, "Employer")},
                      {"wages", wages},
                      {"fedWithholding", amountOf(row, {"fedWithholding"})},
                      {"medicareWages", member(row, "medicareWages") ? amountOf(row, {"medicareWages"}) : wages}};
  } else if (begins("1099-nec") || t == "1099-nec") {
    doc = {"1099-NEC", 0.94, textOf(row, {"payer", "payerName"}, name), Json::object()};
    doc.fields = Json{{"payer", textOf(row, {"payer", "payerName"}, "Client")},
                      {"nonemployeeCompensation", amountOf(row, {"nonemployeeCompensation", "nonemployeeComp"})}};
  } else if (begins("1099-int") || t == "1099-int") {
    doc = {"1099-INT", 0.95, textOf(row, {"payer", "payerName"}, name), Json::object()};
    doc.fields =
        Json{{"payer", textOf(row, {"payer", "payerName"}, "Bank")}, {"interest", amountOf(row, {"interest", "interestIncome"})}};
  } else if (begins("1099-div") || t == "1099-div") {
    doc = {"1099-DIV", 0.95, textOf(row, {"payer", "payerName"}, name), Json::object()};
    doc.fields = Json{{"payer", textOf(row, {"payer", "payerName"}, "Brokerage")},
                      {"ordinaryDividends", amountOf(row, {"ordinaryDividends"})}};
  } else if (begins("1099-b") || t == "1099-b") {
    doc = {"1099-B", 0.9, textOf(row, {"payer", "payerName"}, name), Json::object()};
    doc.fields = Json{{"proceeds", amountOf(row, {"proceeds"})}, {"costBasis", amountOf(row, {"costBasis"})}};
  } else if (begins("schedule-c")) {
    doc = {"1099-NEC", 0.92, textOf(row, {"name", "businessName"}, "Schedule C Business"), Json::object()};
    const double profit = member(row, "netProfit") ? amountOf(row, {"netProfit"}) : amountOf(row, {"grossReceipts"});
    doc.fields = Json{{"nonemployeeCompensation", profit}};
  } else if (begins("schedule-e")) {
    doc = {"other", 0.9, textOf(row, {"address", "propertyAddress"}, "Rental Property"), Json::object()};
    doc.fields = Json{{"rentReceived", amountOf(row, {"rentReceived"})}};
  } else {
    return std::nullopt;
  }
  return doc;
}

std::string confidenceLabel(double confidence) {
  if (confidence >= kHighConfidence) return "High confidence";
  if (confidence >= kMediumConfidence) return "Medium confidence";
  return "Low confidence — verify";
}

bool answered(const ProfileSession& session, const std::string& id) {
  return std::find(session.answeredQuestions.begin(), session.answeredQuestions.end(), id) != session.answeredQuestions.end();
}

}  // namespace

std::vector<ProfileDocument> profileDocumentsFromWorkspace(const WorkspaceStore& store) {
  std::vector<ProfileDocument> out;
  auto names = store.listDocuments("income");
  if (!names) return out;
  std::vector<std::string> sorted = *names;
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) {
    const auto document = store.readDocument("income/" + name);
    if (!document || !document.value()) continue;
    const Json& value = *document.value();
    std::vector<const Json*> rows;
    if (value.is_array()) {
      for (const Json& row : value) rows.push_back(&row);
    } else if (value.is_object()) {
      rows.push_back(&value);
    }
    for (const Json* row : rows) {
      if (auto doc = profileDocument(name, *row)) out.push_back(std::move(*doc));
    }
  }
  return out;
}

std::string filingStatusCode(const std::string& answer) {
  const std::string a = lower(answer);
  if (a.find("joint") != std::string::npos) return "mfj";
  if (a.find("separate") != std::string::npos) return "mfs";
  if (a.find("head") != std::string::npos) return "hoh";
  return "single";
}

// A question's id names its subject in dashes ("filing-status"); an uncertain field names it in
// camel case ("filingStatus").
std::string camelCase(const std::string& dashed) {
  std::string out;
  bool upper = false;
  for (const char c : dashed) {
    if (c == '-') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

Json taxAdvisorView(const ProfileSession& session) {
  const TaxProfile& p = session.profile;
  Json questions = Json::array();
  const auto open = openProfileQuestions(p, session.answeredQuestions);
  std::vector<std::string> asked;
  for (std::size_t i = 0; i < open.size() && i < kQuestionCards; ++i) {
    questions.push_back(toJson(open[i]));
    asked.push_back(camelCase(open[i].id));
  }
  // A field whose question is already on the page is not asked a second time.
  Json uncertain = Json::array();
  for (const UncertainField& field : p.uncertainFields) {
    const bool onPage = std::find(asked.begin(), asked.end(), field.field) != asked.end();
    if (!answered(session, field.field) && !onPage) uncertain.push_back(toJson(field));
  }
  Json documents = Json::array();
  for (const ProfileDocument& d : p.documents) {
    Json fields = Json::array();
    for (const auto& [name, value] : d.fields.items()) fields.push_back(Json{{"name", name}, {"value", value}});
    documents.push_back(Json{{"type", d.type},
                             {"issuer", textOf(d.fields, {"employer", "payer"}, d.source)},
                             {"source", d.source},
                             {"confidence", d.confidence},
                             {"confidenceLabel", confidenceLabel(d.confidence)},
                             {"fields", std::move(fields)}});
  }
  const double sectionConfidence = p.documents.empty() ? 0.5 : 0.8;
  Json sections = Json::array();
  for (const ProfileSection& s : profileSections(p)) {
    sections.push_back(
        Json{{"id", s.id}, {"title", s.title}, {"complete", s.complete}, {"confidence", s.complete ? 0.95 : sectionConfidence}});
  }
  const InferredForms inferred = inferForms(p);
  Json forms = Json::array();
  auto addForms = [&](const std::vector<std::string>& list, const char* status) {
    for (const std::string& id : list) forms.push_back(Json{{"id", id}, {"title", formTitle(id)}, {"status", status}});
  };
  addForms(p.requiredForms, "included");
  addForms(inferred.probable, "probable");
  addForms(inferred.uncertain, "uncertain");
  if (forms.empty()) addForms({"Form1040"}, "included");
  const std::size_t expected = std::max<std::size_t>({p.documents.size(), p.requiredForms.size(), 1});
  return Json{{"sessionId", session.sessionId},
              {"attentionCount", questions.size() + uncertain.size()},
              {"questions", std::move(questions)},
              {"uncertainFields", std::move(uncertain)},
              {"documents", std::move(documents)},
              {"completionPercentage", p.completionPercentage},
              {"isComplete", isProfileComplete(session)},
              {"sections", std::move(sections)},
              {"documentsUploaded", p.documents.size()},
              {"documentsExpected", expected},
              {"forms", std::move(forms)},
              {"summary", profileSummary(session)}};
}

Json TaxAdvisorPage::refresh(const WorkspaceStore& store) {
  std::lock_guard lock(m_mutex);
  try {
    Json taxpayer = Json::object();
    if (const auto read = store.readDocument("taxpayer"); read && read.value() && read.value()->is_object())
      taxpayer = *read.value();
    ProfileSession next = addProfileDocuments(newProfileSession(), profileDocumentsFromWorkspace(store));
    const Json* status = member(taxpayer, "filingStatus");
    const bool statusSaved = status && status->is_string() && !status->get_ref<const std::string&>().empty();
    if (statusSaved) next = answerProfileQuestion(next, "filing-status", *status).first;
    const Json* dependents = member(taxpayer, "dependents");
    const bool dependentsSaved = dependents && dependents->is_array() && !dependents->empty();
    if (dependentsSaved) next = answerProfileQuestion(next, "dependents", static_cast<int>(dependents->size())).first;
    for (const auto& [id, value] : m_answers) {
      if (statusSaved && (id == "filing-status" || id == "filingStatus")) continue;
      if (dependentsSaved && id == "dependents") continue;
      next = answerProfileQuestion(next, id, value).first;
    }
    for (const std::string& id : m_session.answeredQuestions) {
      if (!answered(next, id)) next.answeredQuestions.push_back(id);
    }
    m_session = std::move(next);
  } catch (...) {
    // A workspace that cannot be read as expected leaves the previous session in place.
  }
  return taxAdvisorView(m_session);
}

Json TaxAdvisorPage::answer(const WorkspaceStore& store, const std::string& questionId, const Json& value) {
  std::lock_guard lock(m_mutex);
  auto [next, result] = answerProfileQuestion(m_session, questionId, value);
  m_session = std::move(next);
  m_answers.erase(std::remove_if(m_answers.begin(), m_answers.end(), [&](const auto& a) { return a.first == questionId; }),
                  m_answers.end());
  m_answers.emplace_back(questionId, value);
  if ((questionId == "filing-status" || questionId == "filingStatus") && value.is_string() && !value.get<std::string>().empty()) {
    Json taxpayer = Json::object();
    if (const auto read = store.readDocument("taxpayer"); read && read.value() && read.value()->is_object())
      taxpayer = *read.value();
    taxpayer["filingStatus"] = filingStatusCode(value.get<std::string>());
    // A failed write leaves the answer in the session only.
    if (const Status written = store.writeDocument("taxpayer", taxpayer); !written) {
      appLog::debug("assistant", "filing status not written back", Json{{"error", written.error()}});
    }
  }
  return Json{{"view", taxAdvisorView(m_session)}, {"result", toJson(result)}};
}

}  // namespace ombrel
