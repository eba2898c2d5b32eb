#pragma once
// The assistant's tools: the declarations shown to the model and the one dispatcher that runs a
// call. The chat panel and the voice session share both. A handler never throws for bad
// arguments; it answers with `success` false and a sentence the model can act on. A storage
// failure (a document name the workspace refuses, a checklist that cannot be read) is thrown as
// std::runtime_error by executeTool; runAssistantTool turns it into a failed result instead.

#include <mutex>
#include <optional>
#include <string>

#include "assistant/tax_profile.h"
#include "core/json.h"

namespace ombrel {

class EventBus;
class WorkspaceStore;

struct ToolResult {
  bool success = false;
  std::string message;
  std::optional<Json> data;
};

// {"success", "message"} and "data" when present.
Json toJson(const ToolResult& result);

// The 26 declarations in the order the model sees them: {name, description, parameters}, the
// parameters as a schema with the Gemini type names ("OBJECT", "STRING", "NUMBER", ...).
const Json& assistantToolDeclarations();

// The assistant's own tax profile session: empty when the application starts, never stored.
struct AssistantProfileSession {
  std::mutex mutex;
  ProfileSession session = newProfileSession();
};

struct AssistantToolContext {
  const WorkspaceStore& workspace;
  EventBus& bus;
  AssistantProfileSession& profile;
  int checklistYear;  // the checklist file's year: the tax year of the workspace's return
};

// Runs the named tool with its arguments (an object; anything else counts as no arguments).
// Unknown names give "Unknown tool: {name}".
ToolResult executeTool(const AssistantToolContext& context, const std::string& name, const Json& args);

// executeTool with a storage failure turned into `success` false and the failure's text.
ToolResult runAssistantTool(const AssistantToolContext& context, const std::string& name, const Json& args);

// "50,000", "1,234.5", "-12": thousands separators and at most three decimals, as the model
// reads amounts and counts in tool messages.
std::string formatToolNumber(double value);

}  // namespace ombrel
