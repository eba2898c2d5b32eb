#include "assistant/assistant_tools.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <variant>

#include "assistant/tool_handlers.h"

namespace ombrel {

namespace tools {

std::string text(const Json& args, const char* key) {
  const auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ToolResult ok(std::string message, std::optional<Json> data) {
  return ToolResult{true, std::move(message), std::move(data)};
}

ToolResult refused(std::string message) {
  return ToolResult{false, std::move(message), std::nullopt};
}

}  // namespace tools

namespace {

using Handler = ToolResult (*)(const AssistantToolContext&, const Json&);

const std::map<std::string, Handler>& handlers() {
  using namespace tools;
  static const std::map<std::string, Handler> table = {
      {"update_checklist", updateChecklist},
      {"get_checklist_status", checklistStatus},
      {"explain_tax_item", explainTaxItem},
      {"render_view", renderView},
      {"dismiss_view", dismissView},
      {"navigate_to", navigateTo},
      {"open_item_detail", openItemDetail},
      {"fill_field", fillField},
      {"get_field_value", getFieldValue},
      {"calculate_summary", calculateSummary},
      {"go_to_section", goToSection},
      {"mark_section_complete", markSectionComplete},
      {"get_section_status", sectionStatus},
      {"open_export", openExport},
      {"review_return", reviewReturn},
      {"compute_and_explain", computeAndExplain},
      {"get_tax_profile_status", taxProfileStatus},
      {"answer_tax_question", answerTaxQuestion},
      {"explain_tax_concept", explainTaxConcept},
      {"get_form_recommendation", formRecommendation},
      {"add_w2", addW2},
      {"add_1099", add1099},
      {"add_dependent", addDependent},
      {"add_property", addProperty},
      {"add_dependent_care_provider", addDependentCareProvider},
      {"add_education_student", addEducationStudent},
  };
  return table;
}

const Json* declarationOf(const std::string& name) {
  for (const Json& declaration : assistantToolDeclarations())
    if (declaration["name"] == name) return &declaration;
  return nullptr;
}

bool hasSchemaType(const Json& value, const std::string& type) {
  if (type == "STRING") return value.is_string();
  if (type == "NUMBER") return value.is_number();
  if (type == "BOOLEAN") return value.is_boolean();
  if (type == "ARRAY") return value.is_array();
  if (type == "OBJECT") return value.is_object();
  return true;
}

std::string schemaTypeWord(const std::string& type) {
  if (type == "STRING") return "a text";
  if (type == "NUMBER") return "a number";
  if (type == "BOOLEAN") return "true or false";
  if (type == "ARRAY") return "a list";
  return "an object";
}

// The arguments checked against the declaration: required ones present, each declared one of
// its type. A number or boolean given for a text is taken as its text. Record tools check
// their own fields with their own messages and pass through unchanged.
std::variant<Json, ToolResult> checkedArguments(const std::string& name, const Json& args) {
  if (name.rfind("add_", 0) == 0) return args;
  const Json* declaration = declarationOf(name);
  const std::string prefix = name.find("checklist") != std::string::npos ? "Error: " : "";
  const Json& parameters = (*declaration)["parameters"];
  for (const Json& key : parameters.value("required", Json::array())) {
    const auto it = args.find(key.get<std::string>());
    if (it == args.end() || it->is_null()) return tools::refused(prefix + "Missing required argument: " + key.get<std::string>());
  }
  Json checked = args;
  for (const auto& [key, schema] : parameters["properties"].items()) {
    const auto it = checked.find(key);
    if (it == checked.end() || it->is_null()) continue;
    const std::string type = schema["type"].get<std::string>();
    if (type == "STRING" && (it->is_number() || it->is_boolean())) *it = it->dump();
    if (!hasSchemaType(*it, type)) return tools::refused(prefix + key + " must be " + schemaTypeWord(type));
  }
  return checked;
}

}  // namespace

Json toJson(const ToolResult& result) {
  Json out = Json::object();
  out["success"] = result.success;
  out["message"] = result.message;
  if (result.data) out["data"] = *result.data;
  return out;
}

ToolResult executeTool(const AssistantToolContext& context, const std::string& name, const Json& args) {
  const auto it = handlers().find(name);
  if (it == handlers().end()) return tools::refused("Unknown tool: " + name);
  auto checked = checkedArguments(name, args.is_object() ? args : Json::object());
  if (auto* refusal = std::get_if<ToolResult>(&checked)) return *refusal;
  return it->second(context, std::get<Json>(checked));
}

ToolResult runAssistantTool(const AssistantToolContext& context, const std::string& name, const Json& args) {
  try {
    return executeTool(context, name, args);
  } catch (const std::exception& error) {
    return tools::refused(error.what());
  }
}

std::string formatToolNumber(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "∞" : "-∞");
  const long long thousandths = std::llround(std::fabs(value) * 1000);
  const long long whole = thousandths / 1000;
  long long fraction = thousandths % 1000;
  std::string digits = std::to_string(whole);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (fraction > 0) {
    std::string decimals = std::to_string(fraction);
    decimals.insert(0, 3 - decimals.size(), '0');
    while (decimals.back() == '0') decimals.pop_back();
    grouped += "." + decimals;
  }
  const bool negative = value < 0 && thousandths > 0;
  return (negative ? "-" : "") + grouped;
}

}  // namespace ombrel
