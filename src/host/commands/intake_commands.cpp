// Commands of the intake subsystem for the front end: reading a document the user picked, and
// reading a text with the model. Reading takes seconds (recognition, the model), so the window
// runs these on its worker threads; progress reaches the page as "extraction-progress" events.

#include "core/event_bus.h"
#include "core/text.h"
#include "host/application_ai.h"
#include "host/command_table.h"
#include "host/commands/document_extraction.h"
#include "host/commands/register.h"

namespace ombrel {

TextModel applicationTextModel() {
  return [](const std::string& prompt) {
    const CompletionResult reply = runCompletion(prompt);
    return ModelReply{reply.code, reply.code == 0 ? reply.standardOutput : reply.standardError};
  };
}

Result<ExtractionResult> extractDocument(const std::string& path, const std::optional<std::string>& password,
                                         const std::function<void(const ExtractionProgress&)>& onProgress) {
  ExtractionOptions options;
  options.model = applicationTextModel();
  options.onProgress = onProgress;
  return parseDocument(path, password, options);
}

void registerIntakeCommands(CommandTable& table) {
  // {path, password?} -> ExtractionResult. The table resolves the path and keeps it inside the
  // file-system scope; progress events carry the path as the page gave it.
  table.add("parse_document", {{"path", ArgKind::Path}, {"password", ArgKind::Text, Presence::Optional}},
            [](const CommandArgs& args) {
              std::optional<std::string> password;
              if (args.has("password")) password = args.text("password");
              const std::string path = args.path("path");
              const auto result = extractDocument(path, password, [&path](const ExtractionProgress& progress) {
                eventBus().emit(events::kExtractionProgress, Json{{"path", toValidUtf8(path)},
                                                                  {"stage", progress.stage},
                                                                  {"page", progress.page},
                                                                  {"pages", progress.pages},
                                                                  {"message", progress.message}});
              });
              if (!result) return Result<Json>::failure(result.error());
              return Result<Json>::success(toJson(*result));
            });

  // {text} -> ExtractionResult read by the model (method "text-extraction").
  table.add("parse_text_with_ai", {{"text"}}, [](const CommandArgs& args) {
    return Result<Json>::success(toJson(parseTextWithAI(args.text("text"), applicationTextModel())));
  });
}

}  // namespace ombrel
