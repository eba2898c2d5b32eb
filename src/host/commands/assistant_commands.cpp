// Commands of the assistant subsystem for the front end: the selected AI provider, completions
// (streamed ones deliver their pieces as host events), chat turns, the Agent Tasks catalogue and
// masking.

#include <mutex>
#include <stdexcept>

#include "assistant/agent_tasks.h"
#include "assistant/assistant_tools.h"
#include "assistant/chat_turn.h"
#include "assistant/checklist_file.h"
#include "assistant/redact_pii.h"
#include "assistant/tax_advisor_page.h"
#include "assistant/tax_profile.h"
#include "core/event_bus.h"
#include "frame/workspace_store.h"
#include "host/application_ai.h"
#include "host/command_table.h"
#include "host/commands/register.h"
#include "host/live_endpoint.h"

namespace ombrel {

namespace {

// Pieces of a streamed completion: {"requestId", "chunk"}; its failure: {"requestId", "error"}.
constexpr const char* kAiChunkEvent = "ai:chunk";
constexpr const char* kAiErrorEvent = "ai:error";

Result<Json> ok(Json value = nullptr) {
  return Result<Json>::success(std::move(value));
}

TaxAdvisorPage& advisorPage() {
  static TaxAdvisorPage page;
  return page;
}

// The assistant's profile session: empty at start, in memory only; the profile tools use it too.
AssistantProfileSession& assistantProfile() {
  static AssistantProfileSession profile;
  return profile;
}

// What the assistant's tools work on; the chat panel and the voice session share it.
AssistantToolContext toolContext() {
  return AssistantToolContext{currentWorkspace(), eventBus(), assistantProfile(), workspaceTaxYear(currentWorkspace())};
}

// Chat turns and streamed completions the user stopped, by their ids.
StopRequests& stopRequests() {
  static StopRequests requests;
  return requests;
}

// Thrown from a streamed piece's callback once the user stopped the request: it ends an HTTP
// transfer at once, and the CLI provider stops passing pieces on.
struct StreamStopped : std::runtime_error {
  StreamStopped() : std::runtime_error("Stopped.") {}
};

}  // namespace

void registerAssistantCommands(CommandTable& table) {
  // The AI Tax Advisor page: its session rebuilt from the workspace (on opening and on every
  // "data:saved"), and an answer given on the page.
  table.add("tax_advisor_view", {}, [](const Json&) { return ok(advisorPage().refresh(currentWorkspace())); });
  table.add("tax_advisor_answer", {{"questionId"}, {"value", ArgKind::Any}}, [](const Json& args) {
    return ok(advisorPage().answer(currentWorkspace(), args.at("questionId").get<std::string>(), args.at("value")));
  });
  // The assistant's own profile session.
  table.add("tax_profile_status", {}, [](const Json&) {
    std::lock_guard lock(assistantProfile().mutex);
    return ok(profileStatus(assistantProfile().session));
  });
  table.add("tax_profile_summary", {}, [](const Json&) {
    std::lock_guard lock(assistantProfile().mutex);
    return ok(profileSummary(assistantProfile().session));
  });
  table.add("tax_profile_answer", {{"questionId"}, {"value", ArgKind::Any}}, [](const Json& args) {
    std::lock_guard lock(assistantProfile().mutex);
    auto [session, result] =
        answerProfileQuestion(assistantProfile().session, args.at("questionId").get<std::string>(), args.at("value"));
    assistantProfile().session = std::move(session);
    return ok(toJson(result));
  });
  // {id, name, type, model, ready}: "ready" is false when no provider can answer.
  table.add("ai_provider_info", {}, [](const Json&) { return ok(aiProviderStatus()); });
  table.add("reset_ai_provider", {}, [](const Json&) {
    resetAiProvider();
    return ok();
  });
  table.add("run_completion", {{"prompt"}},
            [](const Json& args) { return ok(runCompletion(args.at("prompt").get<std::string>()).toJson()); });
  // Runs to the end like run_completion; meanwhile every piece of the reply is sent as an
  // "ai:chunk" event carrying the caller's requestId, so overlapping streams stay apart.
  table.add("run_streaming_completion", {{"prompt"}, {"requestId"}}, [](const Json& args) {
    const std::string requestId = args.at("requestId").get<std::string>();
    const CompletionResult result = runStreamingCompletion(
        args.at("prompt").get<std::string>(),
        [&](const std::string& chunk) {
          if (stopRequests().stopped(requestId)) throw StreamStopped();
          eventBus().emit(kAiChunkEvent, Json{{"requestId", requestId}, {"chunk", chunk}});
        },
        [&](const std::string& error) {
          eventBus().emit(kAiErrorEvent, Json{{"requestId", requestId}, {"error", error}});
        });
    stopRequests().finish(requestId);
    return ok(result.toJson());
  });
  // Stops a streamed completion or a chat turn: no more pieces are sent, and a reply that still
  // arrives runs no tools.
  table.add("stop_ai_request", {{"requestId"}}, [](const CommandArgs& args) {
    stopRequests().stop(args.text("requestId"));
    return ok();
  });
  // One chat turn: {messages: [{role, content}...]} ending with the new user message, and an id
  // for stop_ai_request. Answers {reply}; fails with the text the panel shows after "Error: ".
  table.add("chat_turn", {{"messages", ArgKind::Any}, {"requestId", ArgKind::Text, Presence::Optional}},
            [](const CommandArgs& args) -> Result<Json> {
              const auto messages = chatMessagesFromJson(args.json("messages"));
              if (!messages) return Result<Json>::failure(messages.error());
              const std::string requestId = args.textOr("requestId", "");
              auto reply = runChatTurn(aiService(), toolContext(), *messages,
                                       [&] { return !requestId.empty() && stopRequests().stopped(requestId); });
              if (!requestId.empty()) stopRequests().finish(requestId);
              if (!reply) return Result<Json>::failure(reply.error());
              return ok(Json{{"reply", *reply}});
            });
  // The Agent Tasks page's fixed tasks, their years following the return's tax year.
  table.add("agent_tasks", {}, [](const Json&) { return ok(agentTaskCatalogue(workspaceTaxYear(currentWorkspace()))); });
  // The assistant's tools, shared by the chat panel and the voice session. With "masked" true the
  // result comes back through redactPii, as it is handed to a model.
  table.add("assistant_tool_declarations", {}, [](const Json&) { return ok(assistantToolDeclarations()); });
  table.add("execute_assistant_tool",
            {{"name"}, {"args", ArgKind::Any, Presence::Optional}, {"masked", ArgKind::Boolean, Presence::Optional}},
            [](const CommandArgs& args) {
              const AssistantToolContext context = toolContext();
              const Json given = args.has("args") ? args.json("args") : Json::object();
              const Json result = toJson(runAssistantTool(context, args.text("name"), given));
              return ok(args.has("masked") && args.flag("masked") ? redactPii(result) : result);
            });
  table.add("redact_pii", {{"value", ArgKind::Any}}, [](const Json& args) { return ok(redactPii(args.at("value"))); });
  // Where the voice advisor connects; the page's security policy allows exactly this address.
  table.add("gemini_live_endpoint", {}, [](const Json&) { return ok(geminiLiveEndpoint()); });
}

}  // namespace ombrel
