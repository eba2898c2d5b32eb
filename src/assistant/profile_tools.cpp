// The profile tools: the guided tax-profile questions on the assistant's own session.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assistant/tool_handlers.h"
#include "core/event_bus.h"

namespace ombrel::tools {

namespace {

std::string joined(const Json& list, const char* separator) {
  std::string out;
  for (const Json& entry : list) {
    if (!out.empty()) out += separator;
    out += entry.is_string() ? entry.get<std::string>() : entry.dump();
  }
  return out;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// "yes"/"no" in any case become booleans; a text that reads wholly as a number becomes it.
Json convertedAnswer(const Json& answer) {
  if (!answer.is_string()) return answer;
  const std::string value = answer.get<std::string>();
  if (lower(value) == "yes") return true;
  if (lower(value) == "no") return false;
  const std::string trimmed = [&] {
    const auto first = value.find_first_not_of(" \t\r\n");
    const auto last = value.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
  }();
  if (!trimmed.empty()) {
    char* end = nullptr;
    const double number = std::strtod(trimmed.c_str(), &end);
    if (end == trimmed.c_str() + trimmed.size() && std::isfinite(number)) return number;
  }
  return value;
}

std::string keyFacts(const Json& summary) {
  return joined(summary.value("keyFacts", Json::array()), "; ");
}

}  // namespace

ToolResult taxProfileStatus(const AssistantToolContext& context, const Json&) {
  std::lock_guard lock(context.profile.mutex);
  const Json status = profileStatus(context.profile.session);
  std::vector<std::string> parts;
  parts.push_back("Profile " + std::to_string(status["completionPercentage"].get<int>()) + "% complete.");
  parts.push_back("Documents uploaded: " + std::to_string(status["documentCount"].get<std::size_t>()) + ".");
  parts.push_back("Estimated AGI: $" + formatToolNumber(status["estimatedAGI"].get<double>()) + ".");
  const std::string required = joined(status["requiredForms"], ", ");
  parts.push_back("Required forms: " + (required.empty() ? std::string("none determined yet") : required) + ".");
  if (!status["probableForms"].empty()) parts.push_back("Probable forms: " + joined(status["probableForms"], ", ") + ".");
  const Json& next = status["nextQuestion"];
  parts.push_back(next.is_object() ? "Next question: [" + next["id"].get<std::string>() + "] " + next["text"].get<std::string>()
                                   : std::string("No more questions — profile is complete."));
  if (!status["uncertainFields"].empty()) {
    Json names = Json::array();
    for (const Json& field : status["uncertainFields"]) names.push_back(field["field"]);
    parts.push_back("Uncertain fields: " + joined(names, ", ") + ".");
  }
  std::string message;
  for (const std::string& part : parts) message += (message.empty() ? "" : " ") + part;
  return ok(message, status);
}

ToolResult answerTaxQuestion(const AssistantToolContext& context, const Json& args) {
  const std::string questionId = text(args, "questionId");
  const Json answer = convertedAnswer(args.contains("answer") ? args["answer"] : Json(""));
  std::lock_guard lock(context.profile.mutex);
  auto [session, result] = answerProfileQuestion(context.profile.session, questionId, answer);
  context.profile.session = std::move(session);

  std::string message = "Answer recorded for \"" + questionId + "\".";
  if (!result.formsAdded.empty()) message += " New forms required: " + joined(Json(result.formsAdded), ", ") + ".";
  message += " Profile now " + std::to_string(result.completionPercentage) + "% complete.";
  if (result.nextQuestion)
    message += " Next question: [" + result.nextQuestion->id + "] " + result.nextQuestion->text +
               " (Context: " + result.nextQuestion->context + ")";
  else
    message += " No more questions needed.";
  if (result.isComplete) message += " Profile is ready for computation.";
  return ok(message, toJson(result));
}

ToolResult explainTaxConcept(const AssistantToolContext& context, const Json& args) {
  const std::string subject = text(args, "concept");
  const std::string extra = text(args, "context");
  Json summary;
  {
    std::lock_guard lock(context.profile.mutex);
    summary = profileSummary(context.profile.session);
  }
  context.bus.emit(
      events::kRenderView,
      explanationCardView(subject, "Explanation loading... Profile context: AGI " + summary["estimatedAGI"].get<std::string>() +
                                       ", filing status " + summary["filingStatus"].get<std::string>() + "."));
  const std::string facts = keyFacts(summary);
  const std::string situation = facts.empty() ? std::string() : "The user's relevant situation: " + facts + ".";
  return ok("Please explain \"" + subject + "\" to the user in plain language. " + situation + " " + extra +
                " Focus on how it applies to their specific situation, what it means for their taxes, and any actions they "
                "should take. Render the explanation conversationally.",
            Json{{"concept", subject}, {"profileContext", situation}, {"summary", summary}});
}

ToolResult formRecommendation(const AssistantToolContext& context, const Json& args) {
  const std::string form = text(args, "form");
  std::lock_guard lock(context.profile.mutex);
  const TaxProfile& profile = context.profile.session.profile;
  const InferredForms inferred = inferForms(profile);
  const auto has = [&](const std::vector<std::string>& list) { return std::find(list.begin(), list.end(), form) != list.end(); };
  const std::string status = has(profile.requiredForms) ? "required" : has(inferred.probable) ? "probable" : "may apply";
  std::string facts = keyFacts(profileSummary(context.profile.session));
  if (facts.empty()) facts = "no profile data yet";
  return ok("Form " + form + " is " + status + " for this taxpayer. Profile context: " + facts +
                ". Please explain to the user why " + form +
                " is needed for their situation, what information goes on it, and what they need to prepare. Use their "
                "actual numbers where available.",
            Json{{"form", form}, {"status", status}, {"requiredForms", profile.requiredForms}, {"profileFacts", facts}});
}

}  // namespace ombrel::tools
