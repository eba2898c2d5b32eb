// Commands of the assistant subsystem for the front end: the selected AI provider, completions
// (streamed ones deliver their pieces as host events) and masking.

#include "assistant/ai_service.h"
#include "assistant/redact_pii.h"
#include "core/event_bus.h"
#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

namespace {

// Pieces of a streamed completion: {"requestId", "chunk"}; its failure: {"requestId", "error"}.
constexpr const char* kAiChunkEvent = "ai:chunk";
constexpr const char* kAiErrorEvent = "ai:error";

Result<Json> ok(Json value = nullptr) {
  return Result<Json>::success(std::move(value));
}

}  // namespace

void registerAssistantCommands(CommandTable& table) {
  table.add("ai_provider_info", {}, [](const Json&) { return ok(getAiProvider()->info()); });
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
          eventBus().emit(kAiChunkEvent, Json{{"requestId", requestId}, {"chunk", chunk}});
        },
        [&](const std::string& error) {
          eventBus().emit(kAiErrorEvent, Json{{"requestId", requestId}, {"error", error}});
        });
    return ok(result.toJson());
  });
  table.add("redact_pii", {{"value", ArgKind::Any}}, [](const Json& args) { return ok(redactPii(args.at("value"))); });
}

}  // namespace ombrel
