// The view, navigation and field tools: they publish events for the screens and read single
// workspace fields.

#include <stdexcept>

#include "assistant/tool_handlers.h"
#include "core/event_bus.h"
#include "frame/workspace_store.h"

namespace ombrel::tools {

namespace {

Json explanationView(const std::string& subject, const std::string& body) {
  return Json{
      {"layout", "stack"},
      {"title", "About: " + subject},
      {"components", Json::array({Json{{"type", "ExplanationCard"}, {"props", Json{{"title", subject}, {"body", body}}}}})}};
}

bool isValidFieldAddress(const std::string& form, const std::string& field) {
  if (form.empty() || form.find("..") != std::string::npos || form.front() == '/' || form.find('\\') != std::string::npos)
    return false;
  return field != "__proto__" && field != "constructor" && field != "prototype";
}

// A value as the model reads it: texts unquoted, everything else as JSON.
std::string shown(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

Json explanationCardView(const std::string& subject, const std::string& body) {
  return explanationView(subject, body);
}

ToolResult explainTaxItem(const AssistantToolContext& context, const Json& args) {
  const std::string item = text(args, "item");
  context.bus.emit(events::kRenderView, explanationView(item, "The voice advisor is explaining this item..."));
  return ok("Please explain \"" + item +
            "\" to the user in detail — what this document is, why it's needed for their tax return, where to find it, and any "
            "common issues to watch for.");
}

ToolResult renderView(const AssistantToolContext& context, const Json& args) {
  context.bus.emit(events::kRenderView, args);
  const std::string title = text(args, "title");
  return ok("Rendered view: " + (title.empty() ? text(args, "layout") : title));
}

ToolResult dismissView(const AssistantToolContext& context, const Json&) {
  context.bus.emit(events::kDismissView);
  return ok("View dismissed");
}

ToolResult navigateTo(const AssistantToolContext& context, const Json& args) {
  const std::string page = text(args, "page");
  context.bus.emit(events::kNavigateTo, Json(page));
  return ok("Navigated to " + page);
}

ToolResult openItemDetail(const AssistantToolContext& context, const Json& args) {
  const std::string item = text(args, "item");
  context.bus.emit(events::kItemSelected, Json(item));
  return ok("Opened detail for \"" + item + "\"");
}

ToolResult goToSection(const AssistantToolContext& context, const Json& args) {
  const std::string section = text(args, "section");
  context.bus.emit(events::kNavigateTo, Json("review:" + section));
  return ok("Navigated to " + section + " section");
}

ToolResult markSectionComplete(const AssistantToolContext& context, const Json& args) {
  const std::string section = text(args, "section");
  context.bus.emit(events::kSectionComplete, Json(section));
  return ok("Marked " + section + " as complete");
}

ToolResult openExport(const AssistantToolContext& context, const Json&) {
  context.bus.emit(events::kExportOpen);
  return ok("Export dialog opened");
}

ToolResult fillField(const AssistantToolContext& context, const Json& args) {
  const std::string form = text(args, "form");
  const std::string field = text(args, "field");
  if (!isValidFieldAddress(form, field)) return refused("Invalid form or field name");
  const auto given = args.find("value");
  const std::string value = given == args.end() || given->is_null() ? std::string() : shown(*given);
  context.bus.emit(events::kFillField, Json{{"form", form}, {"field", field}, {"value", value}});
  return ok("Set " + field + " = " + value);
}

ToolResult getFieldValue(const AssistantToolContext& context, const Json& args) {
  const std::string form = text(args, "form");
  const std::string field = text(args, "field");
  if (!isValidFieldAddress(form, field)) return refused("Invalid form or field name");
  const auto document = context.workspace.readDocument(form);
  if (!document) throw std::runtime_error(document.error());
  const Json* value = nullptr;
  if (*document && (*document)->is_object()) {
    const auto it = (*document)->find(field);
    if (it != (*document)->end() && !it->is_null()) value = &*it;
  }
  if (!value) return ok(field + " = not set", Json());
  return ok(field + " = " + shown(*value), *value);
}

}  // namespace ombrel::tools
