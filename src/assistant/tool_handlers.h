#pragma once
// The handlers behind executeTool, by group. Internal to the assistant's tools.

#include <string>

#include "assistant/assistant_tools.h"

namespace ombrel::tools {

// Text argument or "" when absent or not a text.
std::string text(const Json& args, const char* key);
ToolResult ok(std::string message, std::optional<Json> data = std::nullopt);
ToolResult refused(std::string message);
// A one-column view titled "About: {subject}" holding one ExplanationCard.
Json explanationCardView(const std::string& subject, const std::string& body);

ToolResult updateChecklist(const AssistantToolContext& context, const Json& args);
ToolResult checklistStatus(const AssistantToolContext& context, const Json& args);

ToolResult explainTaxItem(const AssistantToolContext& context, const Json& args);
ToolResult renderView(const AssistantToolContext& context, const Json& args);
ToolResult dismissView(const AssistantToolContext& context, const Json& args);
ToolResult navigateTo(const AssistantToolContext& context, const Json& args);
ToolResult openItemDetail(const AssistantToolContext& context, const Json& args);
ToolResult goToSection(const AssistantToolContext& context, const Json& args);
ToolResult markSectionComplete(const AssistantToolContext& context, const Json& args);
ToolResult openExport(const AssistantToolContext& context, const Json& args);
ToolResult fillField(const AssistantToolContext& context, const Json& args);
ToolResult getFieldValue(const AssistantToolContext& context, const Json& args);

ToolResult calculateSummary(const AssistantToolContext& context, const Json& args);
ToolResult sectionStatus(const AssistantToolContext& context, const Json& args);
ToolResult reviewReturn(const AssistantToolContext& context, const Json& args);
ToolResult computeAndExplain(const AssistantToolContext& context, const Json& args);

ToolResult taxProfileStatus(const AssistantToolContext& context, const Json& args);
ToolResult answerTaxQuestion(const AssistantToolContext& context, const Json& args);
ToolResult explainTaxConcept(const AssistantToolContext& context, const Json& args);
ToolResult formRecommendation(const AssistantToolContext& context, const Json& args);

ToolResult addW2(const AssistantToolContext& context, const Json& args);
ToolResult add1099(const AssistantToolContext& context, const Json& args);
ToolResult addDependent(const AssistantToolContext& context, const Json& args);
ToolResult addProperty(const AssistantToolContext& context, const Json& args);
ToolResult addDependentCareProvider(const AssistantToolContext& context, const Json& args);
ToolResult addEducationStudent(const AssistantToolContext& context, const Json& args);

}  // namespace ombrel::tools
