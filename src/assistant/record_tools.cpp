// The record tools: append a W-2, a 1099, a dependent, a property, a dependent-care provider or
// an education student to the workspace. Each append is a read-modify-write under the
// document's lock, so a record written meanwhile by a screen or another tool is never lost.

#include <algorithm>
#include <cmath>
#include <regex>

#include "assistant/tool_handlers.h"
#include "core/event_bus.h"
#include "frame/workspace_store.h"

namespace ombrel::tools {

namespace {

bool isMissing(const Json& args, const std::string& key) {
  const auto it = args.find(key);
  return it == args.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty());
}

std::optional<std::string> firstMissing(const Json& args, std::initializer_list<const char*> required) {
  for (const char* key : required)
    if (isMissing(args, key)) return std::string(key);
  return std::nullopt;
}

ToolResult missing(const std::string& field) {
  return refused("Missing required field: " + field);
}

bool isFiniteNumber(const Json& args, const char* key) {
  const auto it = args.find(key);
  return it != args.end() && it->is_number() && std::isfinite(it->get<double>());
}

bool isNonBlankText(const Json& args, const char* key) {
  const auto it = args.find(key);
  return it != args.end() && it->is_string() && it->get<std::string>().find_first_not_of(" \t\r\n") != std::string::npos;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Copies `from` into `record[to]` when it is kept: texts with content, finite numbers, booleans.
void keepText(Json& record, const char* to, const Json& args, const char* from) {
  if (isNonBlankText(args, from)) record[to] = args[from];
}
void keepNumber(Json& record, const char* to, const Json& args, const char* from) {
  if (isFiniteNumber(args, from)) record[to] = args[from];
}
void keepBoolean(Json& record, const char* to, const Json& args, const char* from) {
  if (args.contains(from) && args[from].is_boolean()) record[to] = args[from];
}

// A real calendar date written YYYY-MM-DD.
bool isIsoDate(const std::string& text) {
  static const std::regex kDate(R"((\d{4})-(\d{2})-(\d{2}))");
  std::smatch m;
  if (!std::regex_match(text, m, kDate)) return false;
  const int year = std::stoi(m[1]), month = std::stoi(m[2]), day = std::stoi(m[3]);
  if (month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::optional<ToolResult> badDate(const Json& args, const char* key) {
  if (!isNonBlankText(args, key) || isIsoDate(args[key].get<std::string>())) return std::nullopt;
  return refused(std::string(key) + " must be a date written YYYY-MM-DD");
}

std::string noun(std::size_t count, const std::string& one, const std::string& many) {
  return count == 1 ? one : many;
}

struct Appended {
  ToolResult failure;
  std::size_t count = 0;
  bool ok = false;
};

// Appends `record` to the list document `name` (absent counts as empty). A document a screen
// keeps in another shape is left untouched and the append refused.
Appended appendToList(const AssistantToolContext& context, const std::string& name, const Json& record, const std::string& what) {
  std::size_t count = 0;
  const Status written = context.workspace.updateDocument(name, [&](const std::optional<Json>& current) {
    if (current && !current->is_array())
      return Result<Json>::failure(name + " is kept in a layout the assistant cannot add to; enter this one on its screen");
    Json list = current ? *current : Json::array();
    list.push_back(record);
    count = list.size();
    return Result<Json>::success(std::move(list));
  });
  if (!written) return {refused("Failed to save " + what + ": " + written.error()), 0, false};
  return {ToolResult{}, count, true};
}

void announce(const AssistantToolContext& context, const std::string& kind, const Json& record, std::size_t count) {
  context.bus.emit(events::kRecordAdded, Json{{"kind", kind}, {"record", record}, {"count", count}});
}

std::optional<ToolResult> badNonNegative(const Json& args, const char* key, const std::string& message) {
  if (isFiniteNumber(args, key) && args[key].get<double>() >= 0) return std::nullopt;
  return refused(message);
}

}  // namespace

ToolResult addW2(const AssistantToolContext& context, const Json& args) {
  if (auto field = firstMissing(args, {"employer", "box1", "box2", "box3", "box4", "box5", "box6"})) return missing(*field);
  if (!isNonBlankText(args, "employer")) return refused("employer must be a non-empty string");
  for (const char* box : {"box1", "box2", "box3", "box4", "box5", "box6"})
    if (auto bad = badNonNegative(args, box, std::string(box) + " must be a non-negative number (USD)")) return *bad;

  Json record = Json::object();
  record["employer"] = args["employer"];
  keepText(record, "ein", args, "ein");
  record["wages"] = args["box1"];
  record["fedWithholding"] = args["box2"];
  record["ssWages"] = args["box3"];
  record["ssTax"] = args["box4"];
  record["medicareWages"] = args["box5"];
  record["medicareTax"] = args["box6"];
  if (args.contains("box12") && args["box12"].is_array()) record["box12"] = args["box12"];
  if (args.contains("box13") && args["box13"].is_object()) record["box13"] = args["box13"];
  keepNumber(record, "stateWages", args, "box16");
  keepNumber(record, "stateTax", args, "box17");
  if (isNonBlankText(args, "state")) record["state"] = upper(args["state"].get<std::string>());

  const Appended appended = appendToList(context, "income/w2s", record, "W-2");
  if (!appended.ok) return appended.failure;
  announce(context, "w2", record, appended.count);
  return ok("Added W-2 from \"" + record["employer"].get<std::string>() + "\" with $" +
                formatToolNumber(args["box1"].get<double>()) + " wages. You now have " + std::to_string(appended.count) +
                " W-2 record(s) on file.",
            record);
}

ToolResult add1099(const AssistantToolContext& context, const Json& args) {
  static const std::vector<std::string> kForms = {"1099-INT", "1099-DIV", "1099-MISC", "1099-NEC", "1099-R", "1099-B", "1099-K"};
  const std::string form = upper(text(args, "form"));
  if (std::find(kForms.begin(), kForms.end(), form) == kForms.end())
    return refused("form must be one of 1099-INT, 1099-DIV, 1099-MISC, 1099-NEC, 1099-R, 1099-B, 1099-K");
  if (!args.contains("payload") || !args["payload"].is_object()) return refused("payload object is required");
  const Json& p = args["payload"];
  const auto needText = [&](const char* key) { return isNonBlankText(p, key); };
  const auto needNumber = [&](const char* key) { return isFiniteNumber(p, key); };
  const std::string payerMessage = form + " requires payer (string)";

  Json record = Json::object();
  std::string document;
  if (!needText("payer")) return refused(payerMessage);
  record["payer"] = p["payer"];
  if (form == "1099-INT") {
    if (!needNumber("box1")) return refused("1099-INT requires box1 (interest, number)");
    document = "income/1099-int";
    record["interest"] = p["box1"];
    keepNumber(record, "earlyWithdrawalPenalty", p, "box2");
    keepNumber(record, "usBondInterest", p, "box3");
    keepNumber(record, "fedWithholding", p, "box4");
    keepNumber(record, "taxExemptInterest", p, "box8");
    keepNumber(record, "bondPremiumTaxExempt", p, "box13");
  } else if (form == "1099-DIV") {
    if (!needNumber("box1a")) return refused("1099-DIV requires box1a (ordinary dividends)");
    document = "income/1099-div";
    record["ordinaryDividends"] = p["box1a"];
    record["qualifiedDividends"] = needNumber("box1b") ? p["box1b"] : Json(0);
    keepNumber(record, "capitalGainDist", p, "box2a");
    keepNumber(record, "unrecaptured1250Gain", p, "box2b");
    keepNumber(record, "nondividendDistribution", p, "box3");
    keepNumber(record, "fedWithholding", p, "box4");
    keepNumber(record, "section199ADividends", p, "box5");
    keepNumber(record, "foreignTaxPaid", p, "box7");
  } else if (form == "1099-MISC") {
    document = "income/1099-misc";
    keepNumber(record, "rents", p, "box1");
    keepNumber(record, "royalties", p, "box2");
    keepNumber(record, "otherIncome", p, "box3");
    keepNumber(record, "fedWithholding", p, "box4");
    keepNumber(record, "directSales", p, "box7");
  } else if (form == "1099-NEC") {
    if (!needNumber("box1")) return refused("1099-NEC requires box1 (nonemployee compensation)");
    document = "income/1099-nec";
    record["nonemployeeCompensation"] = p["box1"];
    keepNumber(record, "fedWithholding", p, "box4");
  } else if (form == "1099-R") {
    if (!needNumber("box1")) return refused("1099-R requires box1 (gross distribution)");
    if (!needText("box7")) return refused("1099-R requires box7 (distribution code)");
    document = "income/1099-r";
    record["grossDistribution"] = p["box1"];
    keepNumber(record, "taxableAmount", p, "box2a");
    keepBoolean(record, "taxableAmountNotDetermined", p, "box2b");
    keepNumber(record, "fedWithholding", p, "box4");
    keepNumber(record, "afterTaxBasis", p, "box5");
    record["distributionCode"] = p["box7"];
    keepBoolean(record, "iraSepSimple", p, "box7IraSepSimple");
    keepNumber(record, "rothBasis", p, "box9b");
    if (needText("box12"))
      record["state"] = upper(p["box12"].get<std::string>());
    else if (needText("state"))
      record["state"] = upper(p["state"].get<std::string>());
  } else if (form == "1099-B") {
    if (!needText("box1a")) return refused("1099-B requires box1a (description)");
    if (!needNumber("box1d")) return refused("1099-B requires box1d (proceeds)");
    if (!needNumber("box1e")) return refused("1099-B requires box1e (cost basis)");
    document = "income/1099-b";
    record["description"] = p["box1a"];
    keepText(record, "dateAcquired", p, "box1b");
    record["dateSold"] = needText("box1c") ? p["box1c"] : Json("");
    record["proceeds"] = p["box1d"];
    record["costBasis"] = p["box1e"];
    keepNumber(record, "accruedMarketDiscount", p, "box1f");
    keepNumber(record, "washSaleLossDisallowed", p, "box1g");
    const std::string term = p.contains("box2") && !p["box2"].is_null()
                                 ? upper(p["box2"].is_string() ? p["box2"].get<std::string>() : p["box2"].dump())
                                 : std::string("ST");
    record["isShortTerm"] = term == "ST" || term.rfind("SHORT", 0) == 0;
    keepBoolean(record, "basisReportedToIRS", p, "basisReportedToIRS");
  } else {  // 1099-K
    if (!needNumber("grossPSEAmount")) return refused("1099-K requires grossPSEAmount (number)");
    document = "income/1099-k";
    record["grossPSEAmount"] = p["grossPSEAmount"];
    if (needText("state")) record["state"] = upper(p["state"].get<std::string>());
  }

  const Appended appended = appendToList(context, document, record, form);
  if (!appended.ok) return appended.failure;
  std::string kind = form;
  std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
  announce(context, kind, record, appended.count);
  return ok("Added " + form + " from \"" + record["payer"].get<std::string>() + "\". You now have " +
                std::to_string(appended.count) + " " + form + " record(s) on file.",
            record);
}

ToolResult addDependent(const AssistantToolContext& context, const Json& args) {
  if (auto field = firstMissing(args, {"firstName", "lastName", "relationship", "dateOfBirth", "monthsLivedWithYou"}))
    return missing(*field);
  const auto months = args.find("monthsLivedWithYou");
  if (!months->is_number() || !std::isfinite(months->get<double>()) || months->get<double>() < 0 || months->get<double>() > 12)
    return refused("monthsLivedWithYou must be between 0 and 12");
  const auto asText = [&](const char* key) { return args[key].is_string() ? args[key].get<std::string>() : args[key].dump(); };
  if (!isIsoDate(asText("dateOfBirth"))) return refused("dateOfBirth must be a date written YYYY-MM-DD");

  Json record = Json::object();
  record["firstName"] = asText("firstName");
  record["lastName"] = asText("lastName");
  keepText(record, "ssn", args, "ssn");
  record["relationship"] = asText("relationship");
  record["dateOfBirth"] = asText("dateOfBirth");
  record["monthsLived"] = *months;
  keepBoolean(record, "qualifiesForCTC", args, "qualifiesForCTC");
  keepBoolean(record, "isFullTimeStudent", args, "isFullTimeStudent");

  std::size_t count = 0;
  const Status written = context.workspace.updateDocument("taxpayer", [&](const std::optional<Json>& current) {
    if (current && !current->is_object()) return Result<Json>::failure("taxpayer is not a profile record");
    Json taxpayer = current ? *current : Json::object();
    if (taxpayer.contains("dependents") && !taxpayer["dependents"].is_null() && !taxpayer["dependents"].is_array())
      return Result<Json>::failure("the taxpayer's dependents are not a list");
    if (!taxpayer.contains("dependents") || taxpayer["dependents"].is_null()) taxpayer["dependents"] = Json::array();
    taxpayer["dependents"].push_back(record);
    count = taxpayer["dependents"].size();
    return Result<Json>::success(std::move(taxpayer));
  });
  if (!written) return refused("Failed to save dependent: " + written.error());
  announce(context, "dependent", record, count);
  return ok("Added dependent " + record["firstName"].get<std::string>() + " " + record["lastName"].get<std::string>() + " (" +
                record["relationship"].get<std::string>() + "). You now have " + std::to_string(count) + " dependent(s) on file.",
            record);
}

ToolResult addProperty(const AssistantToolContext& context, const Json& args) {
  if (auto field = firstMissing(args, {"address", "type"})) return missing(*field);
  const std::string type = text(args, "type");
  if (type != "rental" && type != "primary" && type != "investment")
    return refused("type must be one of rental, primary, investment");
  if (auto bad = badDate(args, "purchaseDate")) return *bad;
  const std::string address = args["address"].is_string() ? args["address"].get<std::string>() : args["address"].dump();

  Json record = Json::object();
  record["address"] = address;
  record["type"] = type;
  keepText(record, "purchaseDate", args, "purchaseDate");
  keepNumber(record, "basis", args, "basis");
  if (type == "rental") {
    if (!isFiniteNumber(args, "fairRentalDays")) return refused("rental properties require fairRentalDays");
    if (!isFiniteNumber(args, "personalUseDays")) return refused("rental properties require personalUseDays");
    record["fairRentalDays"] = args["fairRentalDays"];
    record["personalUseDays"] = args["personalUseDays"];
    record["rentReceived"] = 0;
    record["totalExpenses"] = 0;
    const Appended appended = appendToList(context, "income/schedule-e", record, "rental property");
    if (!appended.ok) return appended.failure;
    announce(context, "rental-property", record, appended.count);
    return ok("Added rental property at " + address + ". " + std::to_string(appended.count) + " " +
                  noun(appended.count, "property", "properties") +
                  " now on Schedule E. Next, ask the taxpayer for total rent received and total expenses for this property.",
              record);
  }
  const Appended appended = appendToList(context, "properties/non-rental", record, "property");
  if (!appended.ok) return appended.failure;
  announce(context, type + "-property", record, appended.count);
  return ok("Added " + type + " property at " + address + ". (" + std::to_string(appended.count) + " non-rental " +
                noun(appended.count, "property", "properties") + " on file.)",
            record);
}

ToolResult addDependentCareProvider(const AssistantToolContext& context, const Json& args) {
  if (auto field = firstMissing(args, {"name", "amountPaid"})) return missing(*field);
  if (auto bad = badNonNegative(args, "amountPaid", "amountPaid must be a non-negative number")) return *bad;
  Json record = Json::object();
  record["name"] = args["name"].is_string() ? args["name"].get<std::string>() : args["name"].dump();
  keepText(record, "address", args, "address");
  keepText(record, "einOrSsn", args, "einOrSsn");
  record["amountPaid"] = args["amountPaid"];
  const Appended appended = appendToList(context, "credits/dependent-care-providers", record, "provider");
  if (!appended.ok) return appended.failure;
  announce(context, "dependent-care-provider", record, appended.count);
  return ok("Added dependent-care provider \"" + record["name"].get<std::string>() + "\" with $" +
                formatToolNumber(args["amountPaid"].get<double>()) + " paid. " + std::to_string(appended.count) +
                " provider(s) on file for Form 2441.",
            record);
}

ToolResult addEducationStudent(const AssistantToolContext& context, const Json& args) {
  if (auto field = firstMissing(args, {"name", "school", "qualifiedExpenses", "creditChoice"})) return missing(*field);
  if (auto bad = badNonNegative(args, "qualifiedExpenses", "qualifiedExpenses must be a non-negative number")) return *bad;
  const std::string choice = upper(text(args, "creditChoice"));
  if (choice != "AOTC" && choice != "LLC") return refused("creditChoice must be AOTC or LLC");
  const auto asText = [&](const char* key) { return args[key].is_string() ? args[key].get<std::string>() : args[key].dump(); };

  Json record = Json::object();
  record["name"] = asText("name");
  keepText(record, "ssn", args, "ssn");
  record["school"] = asText("school");
  record["qualifiedExpenses"] = args["qualifiedExpenses"];
  record["isAOCEligible"] = choice == "AOTC";
  record["yearsClaimedAOC"] = 0;
  record["creditChoice"] = choice;
  const Appended appended = appendToList(context, "credits/education-students", record, "student");
  if (!appended.ok) return appended.failure;
  announce(context, "education-student", record, appended.count);
  return ok("Added education student " + record["name"].get<std::string>() + " at " + record["school"].get<std::string>() +
                ", claiming " + choice + " on $" + formatToolNumber(args["qualifiedExpenses"].get<double>()) +
                " of qualified expenses. " + std::to_string(appended.count) + " student(s) on file for Form 8863.",
            record);
}

}  // namespace ombrel::tools
