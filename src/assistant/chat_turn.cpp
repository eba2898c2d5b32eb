#include "assistant/chat_turn.h"

#include <exception>

#include "assistant/ai_service.h"
#include "assistant/checklist_file.h"
#include "core/event_bus.h"
#include "core/text.h"

namespace ombrel {

const char* const kChatTurnStopped = "Stopped before the assistant replied.";

namespace {

constexpr std::string_view kOpenTag = "<tool_call>";
constexpr std::string_view kCloseTag = "</tool_call>";

constexpr const char* kAdvisorPrompt =
    "You are Zeru, a professional tax document advisor. You help organize tax documents and prepare tax returns.\n"
    "You communicate clearly and specifically about what documents are needed and why.\n"
    "When generating checklists, use GitHub Flavored Markdown task list syntax: - [ ] for unchecked, - [x] for "
    "checked.\n"
    "Organize items under ## section headers by category (Income, Deductions, Credits, etc.).\n"
    "Always include a # title and filing status at the top.";

std::string textOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// nlohmann's messages begin with an internal tag ("[json.exception.parse_error.101] "); the
// user and the model only need the sentence after it.
std::string withoutLibraryTag(std::string message) {
  if (message.starts_with("[json.exception.")) {
    const auto end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  return message;
}

struct ToolCallBlock {
  std::size_t begin;  // the opening tag
  std::size_t end;    // one past the closing tag
  std::string body;   // trimmed
};

// Every complete block, in order. The body is the shortest text up to a closing tag, so two
// blocks never merge; an opening tag without a closing one is left as prose.
std::vector<ToolCallBlock> findToolCallBlocks(std::string_view reply) {
  std::vector<ToolCallBlock> blocks;
  for (std::size_t from = 0;;) {
    const std::size_t open = reply.find(kOpenTag, from);
    if (open == std::string_view::npos) break;
    const std::size_t bodyStart = open + kOpenTag.size();
    const std::size_t close = reply.find(kCloseTag, bodyStart);
    if (close == std::string_view::npos) break;
    blocks.push_back({open, close + kCloseTag.size(), trim(reply.substr(bodyStart, close - bodyStart))});
    from = close + kCloseTag.size();
  }
  return blocks;
}

// The line recorded for one block, or nothing for a block without a tool name.
std::optional<std::string> runBlock(const std::string& body, const ChatToolRunner& runTool) {
  try {
    const Json call = Json::parse(body);
    if (!call.is_object()) return std::nullopt;
    const auto name = call.find("name");
    if (name == call.end() || !name->is_string()) return std::nullopt;
    const auto args = call.find("args");
    const Json given = args == call.end() ? Json::object() : *args;
    const ToolResult result = runTool(name->get<std::string>(), given);
    return "[" + name->get<std::string>() + "] " + result.message;
  } catch (const std::exception& error) {
    return "[tool error] " + withoutLibraryTag(error.what());
  } catch (...) {
    return std::string("[tool error] unknown error");
  }
}

}  // namespace

Result<std::vector<ChatMessage>> chatMessagesFromJson(const Json& value) {
  if (!value.is_array()) return Result<std::vector<ChatMessage>>::failure("The conversation must be a list of messages.");
  std::vector<ChatMessage> messages;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& message = value[i];
    const std::string role = message.is_object() ? textOf(message, "role") : "";
    const auto content = message.is_object() ? message.find("content") : message.end();
    if ((role != "user" && role != "assistant") || content == message.end() || !content->is_string()) {
      return Result<std::vector<ChatMessage>>::failure("Message " + std::to_string(i + 1) +
                                                       " needs a role (\"user\" or \"assistant\") and a text content.");
    }
    messages.push_back({role, content->get<std::string>()});
  }
  return Result<std::vector<ChatMessage>>::success(std::move(messages));
}

std::string chatPrompt(const std::vector<ChatMessage>& conversation, std::string_view checklist, const Json& tools) {
  std::string prompt = kAdvisorPrompt;
  prompt += "\n\nYou also have access to these tools to update the user's tax return, checklist, or navigate the app:\n";
  for (const Json& tool : tools) {
    if (!tool.is_object()) continue;
    prompt += "- " + textOf(tool, "name") + ": " + textOf(tool, "description") + "\n";
  }
  prompt +=
      "\nIf the user asks you to add a W-2/1099/dependent/property, check off a checklist item, compute/explain a line "
      "item, review the return, or navigate to a section, emit a tool call block in your response using this exact "
      "syntax:\n";
  prompt += std::string(kOpenTag) + R"({"name": "tool_name", "args": {"key": "value"}})" + std::string(kCloseTag) + "\n";
  prompt += "Followed by your helpful natural-language confirmation.";
  prompt += "\n\nCurrent checklist state:\n";
  prompt += checklist;
  prompt += "\n\nConversation so far:\n";
  for (std::size_t i = 0; i < conversation.size(); ++i) {
    if (i) prompt += "\n\n";
    prompt += (conversation[i].role == "user" ? "User: " : "Assistant: ") + conversation[i].content;
  }
  prompt += "\n\nRespond to the user's latest message helpfully and specifically.";
  return prompt;
}

std::string applyToolCallBlocks(std::string_view reply, const ChatToolRunner& runTool) {
  const std::vector<ToolCallBlock> blocks = findToolCallBlocks(reply);
  if (blocks.empty()) return trim(reply);

  std::string lines;
  std::string prose;
  std::size_t kept = 0;
  for (const ToolCallBlock& block : blocks) {
    // Await each tool before the next: a later call may depend on an earlier one's record.
    if (const auto line = runBlock(block.body, runTool)) lines += (lines.empty() ? "" : "\n") + *line;
    prose.append(reply.substr(kept, block.begin - kept));
    kept = block.end;
  }
  prose.append(reply.substr(kept));
  prose = trim(prose);

  if (lines.empty()) return prose;
  if (prose.empty()) return lines;
  return lines + "\n\n" + prose;
}

Result<std::string> runChatTurn(const ChatTurnParts& parts, const std::vector<ChatMessage>& conversation) {
  const Result<std::string> checklist = parts.readChecklist();
  if (!checklist) return Result<std::string>::failure(checklist.error());

  const CompletionResult completion = parts.complete(chatPrompt(conversation, *checklist, assistantToolDeclarations()));
  if (parts.stopped && parts.stopped()) return Result<std::string>::failure(kChatTurnStopped);
  // A failed completion never passes for a reply, even when the provider gave no reason.
  if (completion.code != 0) {
    return Result<std::string>::failure(completion.standardError.empty() ? "The AI provider did not answer."
                                                                         : completion.standardError);
  }
  return Result<std::string>::success(applyToolCallBlocks(completion.standardOutput, parts.runTool));
}

Result<std::string> runChatTurn(AiService& service, const AssistantToolContext& context,
                                const std::vector<ChatMessage>& conversation, std::function<bool()> stopped) {
  const ChatTurnParts parts{
      .complete = [&](const std::string& prompt) { return service.complete(prompt); },
      .readChecklist = [&] { return readChecklist(context.workspace, context.checklistYear); },
      .runTool =
          [&](const std::string& name, const Json& args) {
            ToolResult result = executeTool(context, name, args);
            context.bus.emit(events::kDataSaved, Json{{"tool", name}});
            return result;
          },
      .stopped = std::move(stopped),
  };
  return runChatTurn(parts, conversation);
}

}  // namespace ombrel
