#pragma once
// One turn of the typed conversation with the assistant: the prompt built from the whole
// conversation and the document checklist, one completion, and the tool-call blocks of the reply
// run through the assistant's tools with their results shown in place of the blocks.
//
// A turn is a single model call whatever tools it triggers; tool results are not sent back to
// the model within the turn. They reach it on the next turn as part of the assistant message.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/ai_provider.h"
#include "assistant/assistant_tools.h"
#include "core/json.h"
#include "core/result.h"

namespace ombrel {

struct ChatMessage {
  std::string role;  // "user" or "assistant"
  std::string content;
};

// Reads [{role, content}, ...]; fails with a sentence naming the first malformed message.
Result<std::vector<ChatMessage>> chatMessagesFromJson(const Json& value);

// The whole prompt of a turn. `tools` are the declarations ({name, description}) in the order
// the model sees them; the conversation already ends with the new user message.
std::string chatPrompt(const std::vector<ChatMessage>& conversation, std::string_view checklist, const Json& tools);

// Runs one tool; may throw, and the exception's text becomes a "[tool error] " line.
using ChatToolRunner = std::function<ToolResult(const std::string& name, const Json& args)>;

// Runs every `<tool_call>{"name": ..., "args": {...}}</tool_call>` block of the reply in order,
// and returns the result lines ("[name] message", or "[tool error] why"), an empty line and the
// rest of the reply, trimmed. A block whose JSON has no text `name` is dropped without a line.
std::string applyToolCallBlocks(std::string_view reply, const ChatToolRunner& runTool);

struct ChatTurnParts {
  // The completion: the application's runCompletion, or a test's own service.
  std::function<CompletionResult(const std::string& prompt)> complete;
  // The checklist's text, or the read error that fails the turn.
  std::function<Result<std::string>()> readChecklist;
  ChatToolRunner runTool;
  // True once the user stopped the turn: a reply arriving after that runs no tools.
  std::function<bool()> stopped;
};

// The message shown when the user stopped a turn before its reply came.
extern const char* const kChatTurnStopped;

// The assistant's reply for the conversation, or the error text: the checklist's read error, the
// completion's error, or kChatTurnStopped.
Result<std::string> runChatTurn(const ChatTurnParts& parts, const std::vector<ChatMessage>& conversation);

class AiService;

// The turn as the application runs it: the service's completion, the context's checklist file
// and tools, and "data:saved" with {tool} published on the context's bus after each tool ran.
Result<std::string> runChatTurn(AiService& service, const AssistantToolContext& context,
                                const std::vector<ChatMessage>& conversation, std::function<bool()> stopped = nullptr);

}  // namespace ombrel
