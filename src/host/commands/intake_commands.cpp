// Commands of the intake subsystem for the front end: reading a document the user picked, and
// reading a text with the model. Reading takes seconds (recognition, the model), so the window
// runs these on its worker threads; progress reaches the page as "extraction-progress" events.

#include "assistant/ai_service.h"
#include "core/event_bus.h"
#include "core/text.h"
#include "host/command_table.h"
#include "host/commands/document_extraction.h"
#include "host/commands/register.h"
#include "host/fs_scope.h"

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
  // {path, password?} -> ExtractionResult. The path must lie inside the file-system scope.
  table.add("parse_document", {{"path"}, {"password", ArgKind::OptionalString}}, [](const Json& args) {
    const auto path = applicationFsScope().check(args.at("path").get<std::string>());
    if (!path) return Result<Json>::failure(path.error());
    std::optional<std::string> password;
    if (const auto given = args.find("password"); given != args.end() && given->is_string()) password = given->get<std::string>();
    const std::string shownPath = toValidUtf8(args.at("path").get<std::string>());
    const auto result = extractDocument(*path, password, [&shownPath](const ExtractionProgress& progress) {
      eventBus().emit(events::kExtractionProgress, Json{{"path", shownPath},
                                                        {"stage", progress.stage},
                                                        {"page", progress.page},
                                                        {"pages", progress.pages},
                                                        {"message", progress.message}});
    });
    if (!result) return Result<Json>::failure(result.error());
    return Result<Json>::success(toJson(*result));
  });

  // {text} -> ExtractionResult read by the model (method "text-extraction").
  table.add("parse_text_with_ai", {{"text"}}, [](const Json& args) {
    return Result<Json>::success(toJson(parseTextWithAI(args.at("text").get<std::string>(), applicationTextModel())));
  });
}

}  // namespace ombrel
