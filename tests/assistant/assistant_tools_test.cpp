/*
 * Runs the assistant's tools by name against a temporary workspace and checks what the model, the
 * disk and the event bus each get to see. A ToolBench joins a store, a bus and a profile session;
 * its run method hands them to runAssistantTool with JSON arguments and returns the result, while
 * a forwarder records what is published. Tables of cases feed the parameterised tests for
 * dispatch, checklist edits and appended records, and single tests cover locking, computed returns
 * and the profile session. Files and documents must be in place before the tool runs, and state
 * carries over only between calls on the same bench.
 */
#include "assistant/assistant_tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/event_bus.h"
#include "frame/workspace_store.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

// The year handed to every tool run. File names such as data/2025-checklist.md and the amounts and
// messages expected below are written out for it, so a change here means changing those texts too.
constexpr int kYear = 2025;

// A temporary workspace with its own bus; every published event is recorded.
struct ToolBench {
  // The folder and the bus are declared before the store because its initializer uses both.
  // Members are built in this order and destroyed in reverse, so the store never outlives what it
  // points to.
  testing::TempDir dir;
  EventBus bus;
  WorkspaceStore store{dir.path(), &bus};
  // Answers given to the profile tools collect here, so a second run on the same bench sees those
  // of the first, while a new bench starts with no profile data.
  AssistantProfileSession profile;
  std::vector<std::pair<std::string, Json>> events;

  ToolBench() {
    // The callback holds this, so a bench must not be copied or moved once it is built. It is
    // registered in the constructor, which means that writes made while preparing a test are
    // recorded as well as those of the tool.
    bus.addForwarder([this](const std::string& event, const Json& payload) { events.emplace_back(event, payload); });
  }
  // The context is put together anew for each call, but the store, the bus and the session in it
  // are the bench's own, which is what lets a series of calls build on one another.
  ToolResult run(const std::string& name, const Json& args) {
    return runAssistantTool(AssistantToolContext{store, bus, profile, kYear}, name, args);
  }
  // Gives the payloads in the order they were published, so back() is the latest one. The list is
  // empty when no such event was seen, so a test must check the size before it takes an element.
  std::vector<Json> eventsNamed(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& [event, payload] : events)
      if (event == name) out.push_back(payload);
    return out;
  }
  // A document that does not exist reads as JSON null. Comparing the result with Json() is
  // therefore how the tests below show that a refused call wrote nothing.
  Json document(const std::string& name) const { return store.readDocument(name)->value_or(Json()); }
};

// The names are compared as one list, so a missing, extra or moved declaration fails the test. A
// new tool has to be entered here at its place, and the fixed positions 20 and 14 used further
// down shift if it comes before them.
TEST(AssistantToolDeclarations, TheTwentySixInOrderWithGeminiTypes) {
  const std::vector<std::string> expected = {"update_checklist",
                                             "get_checklist_status",
                                             "explain_tax_item",
                                             "render_view",
                                             "dismiss_view",
                                             "navigate_to",
                                             "open_item_detail",
                                             "fill_field",
                                             "get_field_value",
                                             "calculate_summary",
                                             "go_to_section",
                                             "mark_section_complete",
                                             "get_section_status",
                                             "open_export",
                                             "review_return",
                                             "compute_and_explain",
                                             "get_tax_profile_status",
                                             "answer_tax_question",
                                             "explain_tax_concept",
                                             "get_form_recommendation",
                                             "add_w2",
                                             "add_1099",
                                             "add_dependent",
                                             "add_property",
                                             "add_dependent_care_provider",
                                             "add_education_student"};
  std::vector<std::string> names;
  const std::set<std::string> geminiTypes = {"STRING", "NUMBER", "BOOLEAN", "ARRAY", "OBJECT"};
  // The lambda is a std::function because it calls itself by name, which an auto variable could
  // not do inside its own initializer. It goes down through properties and array items, so a wrong
  // type deep inside a nested object is found too.
  std::function<void(const Json&)> checkSchema = [&](const Json& schema) {
    EXPECT_TRUE(geminiTypes.count(schema["type"].get<std::string>())) << schema.dump();
    // Each name in a required list must also be declared as a property, or the model would be
    // asked for an argument it knows nothing about. A schema without the list falls back to an
    // empty one and passes.
    for (const Json& key : schema.value("required", Json::array())) EXPECT_TRUE(schema["properties"].contains(key)) << key;
    if (schema.contains("properties"))
      for (const auto& [_, property] : schema["properties"].items()) checkSchema(property);
    if (schema.contains("items")) checkSchema(schema["items"]);
  };
  for (const Json& declaration : assistantToolDeclarations()) {
    names.push_back(declaration["name"]);
    EXPECT_FALSE(declaration["description"].get<std::string>().empty());
    EXPECT_EQ(declaration["parameters"]["type"], "OBJECT");
    checkSchema(declaration["parameters"]);
  }
  EXPECT_EQ(names, expected);
  // Counting from zero, position 20 is add_w2. Its required list is compared in order, and the
  // wages box stands for the descriptions, which must keep the long dash as written.
  const Json& w2 = assistantToolDeclarations()[20];
  EXPECT_EQ(w2["parameters"]["required"], Json::parse(R"(["employer","box1","box2","box3","box4","box5","box6"])"));
  EXPECT_EQ(w2["parameters"]["properties"]["box1"]["description"], "Box 1 — Wages, tips, other compensation");
  // Position 14 is review_return, which takes no required arguments. Its list must still be
  // present and empty, not left out.
  EXPECT_EQ(assistantToolDeclarations()[14]["parameters"]["required"], Json::array());
}

// One row per situation: a tool, its arguments, and the result the model gets back.
struct DispatchCase {
  // Becomes the last part of the test's name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  std::string situation;
  std::string tool;
  // JSON text, parsed in the test body. It must be valid JSON even in the rows that expect a
  // refusal, since those are about wrong arguments and not about broken syntax.
  std::string args;
  bool success;
  std::string message;
  std::string event;  // the event published, or "" for none
};

class ToolDispatch : public ::testing::TestWithParam<DispatchCase> {};

// All rows share one starting state: a checklist with a single open item and a taxpayer who files
// jointly and has a first name. That is why the status row expects 0/1 complete, the section row
// finds data under Personal only, and the field row can read Ann.
TEST_P(ToolDispatch, AnswersAsTheModelExpects) {
  const DispatchCase& c = GetParam();
  ToolBench bench;
  bench.dir.write("data/2025-checklist.md", "## W-2 Employment Income\n- [ ] W-2 from Acme Corp\n");
  ASSERT_TRUE(bench.store.writeDocument("taxpayer", Json{{"filingStatus", "mfj"}, {"firstName", "Ann"}}).ok());
  // Writing the taxpayer goes through the store, which has the bus. Whatever it published is
  // dropped here, so that a row expecting no event judges the tool alone.
  bench.events.clear();
  const ToolResult result = bench.run(c.tool, Json::parse(c.args));
  EXPECT_EQ(result.success, c.success);
  EXPECT_EQ(result.message, c.message);
  // An empty name demands complete silence on the bus. A given name demands exactly one such event
  // but tolerates others beside it. The front() in the failure text is evaluated only when the
  // check fails, so it is not reached with an empty list.
  if (c.event.empty()) {
    EXPECT_TRUE(bench.events.empty()) << bench.events.front().first;
  } else {
    EXPECT_EQ(bench.eventsNamed(c.event).size(), 1u);
  }
}

// The rows fix the exact wording per tool. A missing argument is reported with "Error: " in front
// by update_checklist but without it by navigate_to. Both "../secrets" and "__proto__" are refused
// as names, while "a:b" gets past that check and is refused as a data path. A number given for a
// text field is taken as text, so 42 is set as "42", but a list or an object is refused. With no
// income the summary still shows the joint deduction of $31,500, and taxable income stops at $0
// instead of going negative.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolDispatch,
    ::testing::Values(
        DispatchCase{"UnknownTool", "file_return", "{}", false, "Unknown tool: file_return", ""},
        DispatchCase{"ChecklistCheck", "update_checklist", R"({"action":"check","item":"W-2 from Acme Corp"})", true,
                     "Checklist updated: check \"W-2 from Acme Corp\"", ""},
        DispatchCase{"ChecklistMissingItem", "update_checklist", R"({"action":"check"})", false,
                     "Error: Missing required argument: item", ""},
        DispatchCase{"ChecklistItemNotText", "update_checklist", R"({"action":"add","item":["W-2"]})", false,
                     "Error: item must be a text", ""},
        DispatchCase{"ChecklistStatus", "get_checklist_status", "{}", true, "Overall: 0/1 complete (0%)", ""},
        DispatchCase{"RenderView", "render_view", R"({"layout":"grid","components":[]})", true, "Rendered view: grid",
                     "render:view"},
        DispatchCase{"RenderViewWithoutComponents", "render_view", R"({"layout":"stack"})", false,
                     "Missing required argument: components", ""},
        DispatchCase{"RenderViewComponentsNotAList", "render_view", R"({"layout":"stack","components":"FormCard"})", false,
                     "components must be a list", ""},
        DispatchCase{"Dismiss", "dismiss_view", "{}", true, "View dismissed", "render:dismiss"},
        DispatchCase{"Navigate", "navigate_to", R"({"page":"review"})", true, "Navigated to review", "navigate:to"},
        DispatchCase{"NavigateWithoutPage", "navigate_to", "{}", false, "Missing required argument: page", ""},
        DispatchCase{"Section", "go_to_section", R"({"section":"income"})", true, "Navigated to income section", "navigate:to"},
        DispatchCase{"ItemDetail", "open_item_detail", R"({"item":"Form 1098"})", true, "Opened detail for \"Form 1098\"",
                     "item:selected"},
        DispatchCase{"SectionComplete", "mark_section_complete", R"({"section":"income"})", true, "Marked income as complete",
                     "section:complete"},
        DispatchCase{"Export", "open_export", "{}", true, "Export dialog opened", "export:open"},
        DispatchCase{"ExplainItem", "explain_tax_item", R"({"item":"Schedule E"})", true,
                     "Please explain \"Schedule E\" to the user in detail — what this document is, why it's needed for their "
                     "tax return, where to find it, and any common issues to watch for.",
                     "render:view"},
        DispatchCase{"FillField", "fill_field", R"({"form":"income/w2s","field":"wages","value":"5000"})", true,
                     "Set wages = 5000", "field:fill"},
        DispatchCase{"FillFieldNumberTakenAsText", "fill_field", R"({"form":"taxpayer","field":"age","value":42})", true,
                     "Set age = 42", "field:fill"},
        DispatchCase{"FillFieldTraversal", "fill_field", R"({"form":"../secrets","field":"x","value":"1"})", false,
                     "Invalid form or field name", ""},
        DispatchCase{"FieldValuePrototype", "get_field_value", R"({"form":"taxpayer","field":"__proto__"})", false,
                     "Invalid form or field name", ""},
        DispatchCase{"FieldValue", "get_field_value", R"({"form":"taxpayer","field":"firstName"})", true, "firstName = Ann", ""},
        DispatchCase{"FieldValueAbsent", "get_field_value", R"({"form":"taxpayer","field":"ssn"})", true, "ssn = not set", ""},
        DispatchCase{"FieldValueBadKey", "get_field_value", R"({"form":"a:b","field":"x"})", false,
                     "Invalid data path: path traversal is not permitted", ""},
        DispatchCase{"FieldWithoutForm", "get_field_value", R"({"field":"x"})", false, "Missing required argument: form", ""},
        DispatchCase{"Summary", "calculate_summary", "{}", true, "Income: $0, Deduction: $31,500, Taxable: $0, Withholding: $0",
                     ""},
        DispatchCase{"SectionStatus", "get_section_status", "{}", true,
                     "Personal: has data, Income: not started, Adjustments: not started, Deductions: not started, Credits: not "
                     "started, Payments: not started",
                     ""},
        DispatchCase{"ExplainLineWithoutLine", "compute_and_explain", "{}", false, "Missing required argument: line", ""},
        DispatchCase{"ProfileAnswerNotText", "answer_tax_question", R"({"questionId":"dependents","answer":{"n":2}})", false,
                     "answer must be a text", ""},
        DispatchCase{"FormRecommendation", "get_form_recommendation", R"({"form":"ScheduleC"})", true,
                     "Form ScheduleC is may apply for this taxpayer. Profile context: no profile data yet. Please explain to "
                     "the user why ScheduleC is needed for their situation, what information goes on it, and what they need "
                     "to prepare. Use their actual numbers where available.",
                     ""},
        DispatchCase{"W2MissingBox", "add_w2", R"({"employer":"Acme","box1":1,"box2":1,"box3":1,"box4":1,"box5":1})", false,
                     "Missing required field: box6", ""},
        DispatchCase{"W2BoxAsText", "add_w2", R"({"employer":"Acme","box1":1,"box2":"900","box3":1,"box4":1,"box5":1,"box6":1})",
                     false, "box2 must be a non-negative number (USD)", ""}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return info.param.situation; });

// The checklist tools against a file on disk.
struct ChecklistCase {
  std::string situation;
  // The whole file as it is before the call. Rows that expect a refusal or only a report repeat it
  // as the text afterwards, which shows that the tool left the file alone.
  std::string before;
  std::string tool;
  std::string args;
  bool success;
  std::string message;
  std::string after;  // the file afterwards
};

class ChecklistTools : public ::testing::TestWithParam<ChecklistCase> {};

// Unlike the dispatch test, this one starts without a taxpayer document: the checklist tools need
// nothing but the file for the year.
TEST_P(ChecklistTools, EditAndReport) {
  const ChecklistCase& c = GetParam();
  ToolBench bench;
  bench.dir.write("data/2025-checklist.md", c.before);
  const ToolResult result = bench.run(c.tool, Json::parse(c.args));
  EXPECT_EQ(result.success, c.success);
  EXPECT_EQ(result.message, c.message);
  // The file is compared whole, not just the edited line, so a lost blank line, a changed tick
  // elsewhere or a missing final line end fails the row as well.
  EXPECT_EQ(testing::readFile(bench.dir.file("data/2025-checklist.md")), c.after);
}

// Five items, one of them ticked, give the overall 1/5 or 20%, and the first section alone gives
// 1/3. The two Blue employers make similar lines to choose between, the blank line and the ---
// rule test where a section ends, and the IRA line is there for the two-letter search "IR" to
// miss.
const std::string kChecklist =
    "# 2025 Tax Checklist\n"
    "## W-2 Employment Income\n"
    "- [x] W-2 from Blue River Labs\n"
    "- [ ] W-2 from Blue Harbor Inc\n"
    "- [ ] W-2 from Acme Corp\n"
    "\n"
    "## Deductions\n"
    "- [ ] Form 1098 mortgage interest\n"
    "---\n"
    "## Other\n"
    "- [ ] IRA contribution record\n";

// Checking looks at open lines only: "W-2 from Blue Harbor" skips the ticked Blue River line and
// takes the next one that shares enough words. Removing looks at ticked lines too: "W-2 from Blue"
// fits both Blue lines equally well and the earlier one goes. A section is found by a word of its
// heading in any case, so "employment" finds "W-2 Employment Income". An added line goes after
// that section's blank line but before a --- rule, and at the end of the file if no heading fits.
// An unknown action changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Checklist, ChecklistTools,
    ::testing::Values(
        ChecklistCase{"CheckTicksFirstOpenLineWithHalfTheWords", kChecklist, "update_checklist",
                      R"({"action":"check","item":"W-2 from Blue Harbor"})", true,
                      "Checklist updated: check \"W-2 from Blue Harbor\"",
                      "# 2025 Tax Checklist\n## W-2 Employment Income\n- [x] W-2 from Blue River Labs\n"
                      "- [x] W-2 from Blue Harbor Inc\n- [ ] W-2 from Acme Corp\n\n## Deductions\n"
                      "- [ ] Form 1098 mortgage interest\n---\n## Other\n- [ ] IRA contribution record\n"},
        ChecklistCase{"CheckTwoLetterWordNeverMatches", kChecklist, "update_checklist", R"({"action":"check","item":"IR"})",
                      false, "Could not find item to check: \"IR\"", kChecklist},
        ChecklistCase{"UncheckCapitalX", "## A\n- [X] Form 1098 mortgage\n", "update_checklist",
                      R"({"action":"uncheck","item":"Form 1098"})", true, "Checklist updated: uncheck \"Form 1098\"",
                      "## A\n- [ ] Form 1098 mortgage\n"},
        ChecklistCase{"AddGoesAfterTheSectionsBlankLines", kChecklist, "update_checklist",
                      R"({"action":"add","section":"employment","item":"W-2 from Zed LLC"})", true,
                      "Checklist updated: add \"W-2 from Zed LLC\"",
                      "# 2025 Tax Checklist\n## W-2 Employment Income\n- [x] W-2 from Blue River Labs\n"
                      "- [ ] W-2 from Blue Harbor Inc\n- [ ] W-2 from Acme Corp\n\n- [ ] W-2 from Zed LLC\n## Deductions\n"
                      "- [ ] Form 1098 mortgage interest\n---\n## Other\n- [ ] IRA contribution record\n"},
        ChecklistCase{
            "AddStopsAtRule", kChecklist, "update_checklist",
            R"({"action":"add","section":"Deductions","item":"Property tax bill"})", true,
            "Checklist updated: add \"Property tax bill\"",
            "# 2025 Tax Checklist\n## W-2 Employment Income\n- [x] W-2 from Blue River Labs\n"
            "- [ ] W-2 from Blue Harbor Inc\n- [ ] W-2 from Acme Corp\n\n## Deductions\n"
            "- [ ] Form 1098 mortgage interest\n- [ ] Property tax bill\n---\n## Other\n- [ ] IRA contribution record\n"},
        ChecklistCase{"AddUnknownSectionGoesLast", "## A\n- [ ] one\n", "update_checklist",
                      R"({"action":"add","section":"Nowhere","item":"two"})", true, "Checklist updated: add \"two\"",
                      "## A\n- [ ] one\n- [ ] two\n"},
        ChecklistCase{"RemoveTieTakesEarlierLine", kChecklist, "update_checklist",
                      R"({"action":"remove","item":"W-2 from Blue"})", true, "Removed: \"W-2 from Blue River Labs\"",
                      "# 2025 Tax Checklist\n## W-2 Employment Income\n"
                      "- [ ] W-2 from Blue Harbor Inc\n- [ ] W-2 from Acme Corp\n\n## Deductions\n"
                      "- [ ] Form 1098 mortgage interest\n---\n## Other\n- [ ] IRA contribution record\n"},
        ChecklistCase{"UnknownActionFindsNothing", kChecklist, "update_checklist", R"({"action":"toggle","item":"W-2 Acme"})",
                      false, "Could not find item to toggle: \"W-2 Acme\"", kChecklist},
        ChecklistCase{"StatusOfSectionByWord", kChecklist, "get_checklist_status", R"({"section":"income"})", true,
                      "W-2 Employment Income: 1/3 complete", kChecklist},
        ChecklistCase{"StatusOverall", kChecklist, "get_checklist_status", "{}", true, "Overall: 1/5 complete (20%)", kChecklist},
        ChecklistCase{"StatusUnknownSection", kChecklist, "get_checklist_status", R"({"section":"crypto"})", false,
                      "Section not found: crypto", kChecklist}),
    [](const ::testing::TestParamInfo<ChecklistCase>& info) { return info.param.situation; });

// The bench gets no checklist here, and the tool answers with an error that names the year instead
// of counting zero items. A plain TEST can share this suite name because the table's tests run
// under Checklist/ChecklistTools.
TEST(ChecklistTools, MissingFileIsAnError) {
  ToolBench bench;
  const ToolResult result = bench.run("get_checklist_status", Json::object());
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "Error: No checklist file found for 2025");
}

// The record tools end to end: the document written, the record, the events and the count.
struct RecordCase {
  std::string situation;
  std::string tool;
  // Earlier calls only build up the list for the last one. The two 1099-B calls, for example, lead
  // to a count of 2 in the final message.
  std::vector<std::string> calls;  // argument objects, run in order; the last one is checked
  bool success;
  std::string message;
  // In a row that expects a refusal, a name given here is the document that must still be missing
  // afterwards. It stays empty where the arguments do not lead to a document, as with an unknown
  // form.
  std::string document;  // "" when nothing may be written
  std::string record;    // the last record as written
  // The kind carried by the record:added event. It does not always match the document's name: a
  // rental is stored in income/schedule-e but announced as rental-property. Refused rows leave it
  // empty, as they announce nothing.
  std::string kind;
};

class RecordTools : public ::testing::TestWithParam<RecordCase> {};

// Follows one record through the four places where it shows up: the message, the stored document,
// the data returned to the model and the events on the bus. These must agree, since a screen that
// listens to the events would otherwise show something other than what is on disk.
TEST_P(RecordTools, AppendAndAnnounce) {
  const RecordCase& c = GetParam();
  ToolBench bench;
  ToolResult result;
  // Each call overwrites the result, so only the last one's success and message are compared
  // directly. A failure in an earlier call still shows later, because the number of events would
  // fall short.
  for (const std::string& args : c.calls) result = bench.run(c.tool, Json::parse(args));
  EXPECT_EQ(result.success, c.success);
  EXPECT_EQ(result.message, c.message);
  // A refused call must leave no trace: no announcement and no document, not even an empty list.
  // The test then returns, because there is no record to compare.
  if (!c.success) {
    EXPECT_TRUE(bench.eventsNamed("record:added").empty());
    if (!c.document.empty()) {
      EXPECT_EQ(bench.document(c.document), Json());
    }
    return;
  }
  const Json written = bench.document(c.document);
  // Dependents are kept in a list inside the taxpayer document, while for the other tools the
  // document itself is the list.
  const Json& list = c.document == "taxpayer" ? written["dependents"] : written;
  // This must stop the test on failure, because back() is valid only on a list that has elements.
  ASSERT_TRUE(list.is_array());
  EXPECT_EQ(list.back(), Json::parse(c.record));
  EXPECT_EQ(*result.data, Json::parse(c.record));
  const auto added = bench.eventsNamed("record:added");
  // One announcement per call, so all calls in the row must have succeeded, not just the last.
  ASSERT_EQ(added.size(), c.calls.size());
  // The count is the length of the list after the append, so the second rental is announced with
  // 2.
  EXPECT_EQ(added.back(), (Json{{"kind", c.kind}, {"record", Json::parse(c.record)}, {"count", list.size()}}));
  // The payload of data:saved is the bare document name. For a dependent that is the taxpayer
  // document, as the whole of it is saved again.
  EXPECT_EQ(bench.eventsNamed("data:saved").back(), c.document);
}

// Required values of the wrong kind refuse the call, while unusable optional ones are left out
// without a word: the text "52000" in box16 gives no state wages, and an empty ssn is not stored.
// Boxes are stored under field names, state codes in capitals, and some gaps are filled: a sale
// without box2 counts as short-term, missing qualified dividends become 0, and a rental starts
// with rent and expenses of 0. Zero months is a valid answer and not a missing one, but 13 is out
// of range. Dates must exist, so 2015-02-30 is refused.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordTools,
    ::testing::Values(
        RecordCase{"W2WithOptionalFields",
                   "add_w2",
                   {R"({"employer":"Acme Corp","ein":"12-3456789","box1":52000,"box2":6100.5,"box3":52000,"box4":3224,
                       "box5":52000,"box6":754,"box12":[{"code":"D","amount":5000}],"box13":{"retirementPlan":true},
                       "box16":"52000","box17":2100,"state":"sc"})"},
                   true,
                   "Added W-2 from \"Acme Corp\" with $52,000 wages. You now have 1 W-2 record(s) on file.",
                   "income/w2s",
                   R"({"employer":"Acme Corp","ein":"12-3456789","wages":52000,"fedWithholding":6100.5,"ssWages":52000,
                       "ssTax":3224,"medicareWages":52000,"medicareTax":754,"box12":[{"code":"D","amount":5000}],
                       "box13":{"retirementPlan":true},"stateTax":2100,"state":"SC"})",
                   "w2"},
        RecordCase{"W2NegativeWages",
                   "add_w2",
                   {R"({"employer":"Acme","box1":-5,"box2":0,"box3":0,"box4":0,"box5":0,"box6":0})"},
                   false,
                   "box1 must be a non-negative number (USD)",
                   "income/w2s",
                   "",
                   ""},
        RecordCase{"W2BlankEmployer",
                   "add_w2",
                   {R"({"employer":"  ","box1":1,"box2":0,"box3":0,"box4":0,"box5":0,"box6":0})"},
                   false,
                   "employer must be a non-empty string",
                   "income/w2s",
                   "",
                   ""},
        RecordCase{"Interest1099LowerCaseForm",
                   "add_1099",
                   {R"({"form":"1099-int","payload":{"payer":"First Bank","box1":1234.5,"box4":"12"}})"},
                   true,
                   "Added 1099-INT from \"First Bank\". You now have 1 1099-INT record(s) on file.",
                   "income/1099-int",
                   R"({"payer":"First Bank","interest":1234.5})",
                   "1099-int"},
        RecordCase{"DividendsWithoutQualified",
                   "add_1099",
                   {R"({"form":"1099-DIV","payload":{"payer":"Fund","box1a":300,"box7":4}})"},
                   true,
                   "Added 1099-DIV from \"Fund\". You now have 1 1099-DIV record(s) on file.",
                   "income/1099-div",
                   R"({"payer":"Fund","ordinaryDividends":300,"qualifiedDividends":0,"foreignTaxPaid":4})",
                   "1099-div"},
        RecordCase{
            "BrokerLongTermAndShortByDefault",
            "add_1099",
            {R"({"form":"1099-B","payload":{"payer":"Broker","box1a":"10 XYZ","box1d":900,"box1e":1000,"box2":"Ord"}})",
             R"({"form":"1099-B","payload":{"payer":"Broker","box1a":"5 ABC","box1c":"2025-03-01","box1d":500,"box1e":100}})"},
            true,
            "Added 1099-B from \"Broker\". You now have 2 1099-B record(s) on file.",
            "income/1099-b",
            R"({"payer":"Broker","description":"5 ABC","dateSold":"2025-03-01","proceeds":500,"costBasis":100,"isShortTerm":true})",
            "1099-b"},
        RecordCase{
            "RetirementStateFromBox12",
            "add_1099",
            {R"({"form":"1099-R","payload":{"payer":"Plan","box1":8000,"box2b":true,"box7":"7","box12":"ca"}})"},
            true,
            "Added 1099-R from \"Plan\". You now have 1 1099-R record(s) on file.",
            "income/1099-r",
            R"({"payer":"Plan","grossDistribution":8000,"taxableAmountNotDetermined":true,"distributionCode":"7","state":"CA"})",
            "1099-r"},
        RecordCase{"RetirementWithoutCode",
                   "add_1099",
                   {R"({"form":"1099-R","payload":{"payer":"Plan","box1":8000}})"},
                   false,
                   "1099-R requires box7 (distribution code)",
                   "income/1099-r",
                   "",
                   ""},
        RecordCase{"UnknownForm",
                   "add_1099",
                   {R"({"form":"1099-G","payload":{}})"},
                   false,
                   "form must be one of 1099-INT, 1099-DIV, 1099-MISC, 1099-NEC, 1099-R, 1099-B, 1099-K",
                   "",
                   "",
                   ""},
        RecordCase{"PayloadNotObject",
                   "add_1099",
                   {R"({"form":"1099-NEC","payload":"x"})"},
                   false,
                   "payload object is required",
                   "",
                   "",
                   ""},
        RecordCase{"DependentLivedNoMonths",
                   "add_dependent",
                   {R"({"firstName":"Mia","lastName":"Lee","relationship":"daughter","dateOfBirth":"2015-06-30",
                       "monthsLivedWithYou":0,"ssn":"","qualifiesForCTC":"yes","isFullTimeStudent":false})"},
                   true,
                   "Added dependent Mia Lee (daughter). You now have 1 dependent(s) on file.",
                   "taxpayer",
                   R"({"firstName":"Mia","lastName":"Lee","relationship":"daughter","dateOfBirth":"2015-06-30","monthsLived":0,
                       "isFullTimeStudent":false})",
                   "dependent"},
        RecordCase{
            "DependentThirteenMonths",
            "add_dependent",
            {R"({"firstName":"Mia","lastName":"Lee","relationship":"daughter","dateOfBirth":"2015-06-30","monthsLivedWithYou":13})"},
            false,
            "monthsLivedWithYou must be between 0 and 12",
            "taxpayer",
            "",
            ""},
        RecordCase{
            "DependentImpossibleBirthDate",
            "add_dependent",
            {R"({"firstName":"Mia","lastName":"Lee","relationship":"daughter","dateOfBirth":"2015-02-30","monthsLivedWithYou":12})"},
            false,
            "dateOfBirth must be a date written YYYY-MM-DD",
            "taxpayer",
            "",
            ""},
        RecordCase{
            "DependentWithoutBirthDate",
            "add_dependent",
            {R"({"firstName":"Mia","lastName":"Lee","relationship":"daughter","dateOfBirth":null,"monthsLivedWithYou":12})"},
            false,
            "Missing required field: dateOfBirth",
            "taxpayer",
            "",
            ""},
        RecordCase{
            "TwoRentals",
            "add_property",
            {R"({"address":"1 Oak St","type":"rental","fairRentalDays":365,"personalUseDays":0})",
             R"({"address":"2 Elm St","type":"rental","fairRentalDays":200,"personalUseDays":14,"basis":"x"})"},
            true,
            "Added rental property at 2 Elm St. 2 properties now on Schedule E. Next, ask the taxpayer for total rent "
            "received and total expenses for this property.",
            "income/schedule-e",
            R"({"address":"2 Elm St","type":"rental","fairRentalDays":200,"personalUseDays":14,"rentReceived":0,"totalExpenses":0})",
            "rental-property"},
        RecordCase{"RentalWithoutDays",
                   "add_property",
                   {R"({"address":"1 Oak St","type":"rental","fairRentalDays":365})"},
                   false,
                   "rental properties require personalUseDays",
                   "income/schedule-e",
                   "",
                   ""},
        RecordCase{"PrimaryHome",
                   "add_property",
                   {R"({"address":"9 Pine Rd","type":"primary","purchaseDate":"2019-04-01","basis":350000})"},
                   true,
                   "Added primary property at 9 Pine Rd. (1 non-rental property on file.)",
                   "properties/non-rental",
                   R"({"address":"9 Pine Rd","type":"primary","purchaseDate":"2019-04-01","basis":350000})",
                   "primary-property"},
        RecordCase{"PropertyBadPurchaseDate",
                   "add_property",
                   {R"({"address":"9 Pine Rd","type":"investment","purchaseDate":"04/01/2019"})"},
                   false,
                   "purchaseDate must be a date written YYYY-MM-DD",
                   "properties/non-rental",
                   "",
                   ""},
        RecordCase{"CareProvider",
                   "add_dependent_care_provider",
                   {R"({"name":"Little Steps","einOrSsn":"98-7654321","amountPaid":4800})"},
                   true,
                   "Added dependent-care provider \"Little Steps\" with $4,800 paid. 1 provider(s) on file for Form 2441.",
                   "credits/dependent-care-providers",
                   R"({"name":"Little Steps","einOrSsn":"98-7654321","amountPaid":4800})",
                   "dependent-care-provider"},
        RecordCase{"CareProviderNegative",
                   "add_dependent_care_provider",
                   {R"({"name":"Little Steps","amountPaid":-1})"},
                   false,
                   "amountPaid must be a non-negative number",
                   "credits/dependent-care-providers",
                   "",
                   ""},
        RecordCase{"StudentLowerCaseChoice",
                   "add_education_student",
                   {R"({"name":"Sam Lee","school":"State U","qualifiedExpenses":4000,"creditChoice":"aotc"})"},
                   true,
                   "Added education student Sam Lee at State U, claiming AOTC on $4,000 of qualified expenses. 1 student(s) on "
                   "file for Form 8863.",
                   "credits/education-students",
                   R"({"name":"Sam Lee","school":"State U","qualifiedExpenses":4000,"isAOCEligible":true,"yearsClaimedAOC":0,
                       "creditChoice":"AOTC"})",
                   "education-student"},
        RecordCase{"StudentUnknownCredit",
                   "add_education_student",
                   {R"({"name":"Sam Lee","school":"State U","qualifiedExpenses":4000,"creditChoice":"HOPE"})"},
                   false,
                   "creditChoice must be AOTC or LLC",
                   "credits/education-students",
                   "",
                   ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.situation; });

// A document can hold an object where the tool expects a list, here one with a transactions field.
// There is no place to append to, so the tool must report a failure; starting a new list would
// wipe out the entries already there.
TEST(RecordTools, ADocumentKeptAsAnObjectIsNeverReplaced) {
  ToolBench bench;
  const Json screen = Json::parse(R"({"transactions":[{"description":"1 XYZ","proceeds":10,"costBasis":5}]})");
  ASSERT_TRUE(bench.store.writeDocument("income/1099-b", screen).ok());
  const ToolResult result =
      bench.run("add_1099", Json::parse(R"({"form":"1099-B","payload":{"payer":"B","box1a":"2 ABC","box1d":1,"box1e":1}})"));
  EXPECT_FALSE(result.success);
  // A search with rfind from position 0 matches only at the very start, so this is a prefix test.
  // The reason after the colon is left open.
  EXPECT_EQ(result.message.rfind("Failed to save 1099-B: ", 0), 0u) << result.message;
  EXPECT_EQ(bench.document("income/1099-b"), screen);
}

// The append has to change the dependents list inside a document that holds other data. Writing
// back only the list, or starting a new one, would lose the taxpayer's name or the first
// dependent, so both are checked after the call.
TEST(RecordTools, DependentKeepsTheTaxpayersOtherFields) {
  ToolBench bench;
  ASSERT_TRUE(
      bench.store.writeDocument("taxpayer", Json{{"firstName", "Ann"}, {"dependents", Json::array({Json{{"firstName", "Bo"}}})}})
          .ok());
  const ToolResult result = bench.run(
      "add_dependent",
      Json::parse(
          R"({"firstName":"Cy","lastName":"Lee","relationship":"son","dateOfBirth":"2020-01-01","monthsLivedWithYou":12})"));
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, "Added dependent Cy Lee (son). You now have 2 dependent(s) on file.");
  const Json taxpayer = bench.document("taxpayer");
  EXPECT_EQ(taxpayer["firstName"], "Ann");
  // The earlier dependent is still at position 0, so the new one was put at the end.
  EXPECT_EQ(taxpayer["dependents"][0]["firstName"], "Bo");
}

// An append reads the list, adds to it and writes it back. If two threads read the same list, the
// later write would drop the other's record, so the whole sequence has to run under the document's
// lock. Two threads use the tool and a third uses the store directly, which shows that both ways
// in share that lock.
TEST(RecordTools, ConcurrentAppendsAllSurvive) {
  ToolBench bench;
  constexpr int kPerWriter = 25;
  const auto writer = [&](const std::string& employer) {
    for (int i = 0; i < kPerWriter; ++i) {
      // The prefix and the counter make each employer unique, from A0 to A24 and B0 to B24, so
      // that a lost record can be told from a repeated one at the end.
      const ToolResult result = bench.run("add_w2", Json{{"employer", employer + std::to_string(i)},
                                                         {"box1", i},
                                                         {"box2", 0},
                                                         {"box3", 0},
                                                         {"box4", 0},
                                                         {"box5", 0},
                                                         {"box6", 0}});
      // An ASSERT returns only from the lambda it stands in, so a failure ends this writer while
      // the others run on. It also needs a function that returns void, which the lambda does.
      ASSERT_TRUE(result.success) << result.message;
    }
  };
  // A screen saving the same document through the document's lock at the same time.
  const auto screen = [&] {
    for (int i = 0; i < kPerWriter; ++i) {
      ASSERT_TRUE(bench.store
                      .updateDocument("income/w2s",
                                      [&](const std::optional<Json>& current) {
                                        // Either side may come first, so the document may not
                                        // exist yet and the list then starts empty. The new list
                                        // must be built from the value passed in, as one read
                                        // before the call could already be out of date.
                                        Json list = current.value_or(Json::array());
                                        list.push_back(Json{{"employer", "Screen" + std::to_string(i)}, {"wages", 1}});
                                        return Result<Json>::success(list);
                                      })
                      .ok());
    }
  };
  // The lambdas refer to the bench and to each other's surroundings by reference, so all three
  // threads must be joined before the test reads the document or returns.
  std::thread a(writer, "A"), b(writer, "B"), c(screen);
  a.join();
  b.join();
  c.join();
  const Json list = bench.document("income/w2s");
  // Three writers with 25 records each make 75. Fewer would mean that one write covered another.
  ASSERT_EQ(list.size(), 3u * kPerWriter);
  // The count alone would not notice one record lost and another stored twice. The set drops
  // duplicates, so it reaches 75 only if all the names are different.
  std::set<std::string> employers;
  for (const Json& record : list) employers.insert(record["employer"].get<std::string>());
  EXPECT_EQ(employers.size(), 3u * kPerWriter);
}

// The fixture is copied into the temporary workspace, so the tools work on a copy. The bench
// exists before the files do, which works only because the store finds the documents when a tool
// asks for them.
TEST(ComputationTools, ComputeAndExplainAFixtureReturn) {
  ToolBench bench;
  std::filesystem::copy(testing::fixturePath("returns/student-loan/data"), bench.dir.file("data"),
                        std::filesystem::copy_options::recursive);
  const ToolResult agi = bench.run("compute_and_explain", Json{{"line", "11"}});
  ASSERT_TRUE(agi.success) << agi.message;
  // The message is checked in two pieces around the label in parentheses, whose wording is left
  // open. The amount and the text after it are matched exactly.
  EXPECT_EQ(agi.message.rfind("Line 11 (", 0), 0u) << agi.message;
  EXPECT_NE(agi.message.find("): $85,416.67. Please explain this line item"), std::string::npos) << agi.message;
  // The data carries plain numbers for further use, while the message shows the same amount as
  // text, $85,416.67.
  EXPECT_EQ((*agi.data)["summary"]["agi"], 85416.67);
  EXPECT_EQ((*agi.data)["summary"]["totalTax"], 10243);

  // An unknown line is not a failure: the model gets the lines it can ask for and the main totals,
  // so it can go on without another call. The refund figure is withholding less total tax, 9,000 -
  // 10,243 = -1,243, and the minus sign comes after the dollar sign.
  const ToolResult summary = bench.run("compute_and_explain", Json{{"line", "summary"}});
  ASSERT_TRUE(summary.success);
  EXPECT_EQ(summary.message.rfind("No line item \"summary\" found. Available lines: ", 0), 0u) << summary.message;
  // The commas on both sides make sure that this is a whole entry in the list and not part of a
  // longer name.
  EXPECT_NE(summary.message.find(", 10-SL, "), std::string::npos);
  EXPECT_NE(summary.message.find(". AGI: $85,416.67, Total tax: $10,243, Refund/owed: $-1,243."), std::string::npos)
      << summary.message;
  EXPECT_FALSE((*summary.data)["lineItems"].empty());

  // The quick estimate takes the deduction straight from income: 87,500 - 15,750 = 71,750. It does
  // not start from the AGI of 85,416.67 found above, so the two tools give different bases for the
  // same return.
  const ToolResult estimate = bench.run("calculate_summary", Json::object());
  EXPECT_EQ(estimate.message, "Income: $87,500, Deduction: $15,750, Taxable: $71,750, Withholding: $9,000");

  const ToolResult review = bench.run("review_return", Json::object());
  ASSERT_TRUE(review.success);
  // Only the start of the message and the presence of findings are fixed, so the score itself can
  // change without breaking this test.
  EXPECT_EQ(review.message.rfind("Audit risk score: ", 0), 0u) << review.message;
  EXPECT_TRUE((*review.data).contains("findings"));
}

// Both tools need a taxpayer document, and this bench has none. They must say so in the same words
// rather than compute a return from nothing.
TEST(ComputationTools, RefuseWithoutATaxpayer) {
  ToolBench bench;
  for (const char* tool : {"review_return", "compute_and_explain"}) {
    // The line is supplied so that compute_and_explain has no missing argument to complain about
    // and the absent taxpayer is the one reason left to refuse.
    const ToolResult result = bench.run(tool, Json{{"line", "11"}});
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "No taxpayer data found — please complete the taxpayer profile first.");
  }
}

// The calls build on one another through the bench's session, so their order matters: the
// self-employment answer has to come before the status and the form recommendation that depend on
// it.
TEST(ProfileTools, AnswersAreConvertedAndTheSessionAdvances) {
  ToolBench bench;
  const ToolResult yes = bench.run("answer_tax_question", Json{{"questionId", "self-employment"}, {"answer", "Yes"}});
  ASSERT_TRUE(yes.success);
  EXPECT_EQ(yes.message.rfind("Answer recorded for \"self-employment\".", 0), 0u) << yes.message;
  // The model sends its answers as text. "Yes" has to arrive in the profile as a boolean, and "2"
  // below as a number, or later comparisons with the profile would not hold.
  EXPECT_TRUE((*yes.data)["updatedProfile"]["hasScheduleCBusiness"].get<bool>()) << yes.data->dump();
  const ToolResult two = bench.run("answer_tax_question", Json{{"questionId", "dependents"}, {"answer", "2"}});
  EXPECT_EQ((*two.data)["updatedProfile"]["dependents"], 2);
  const ToolResult status = bench.run("get_tax_profile_status", Json::object());
  EXPECT_EQ(status.message.rfind("Profile ", 0), 0u);
  EXPECT_NE(status.message.find("Required forms: "), std::string::npos);
  EXPECT_NE(status.message.find("ScheduleC"), std::string::npos) << status.message;
  // With the business on record the form is now required. The same question on a new session, in
  // the dispatch table above, gets only that it may apply.
  const ToolResult form = bench.run("get_form_recommendation", Json{{"form", "ScheduleC"}});
  EXPECT_EQ(form.message.rfind("Form ScheduleC is required for this taxpayer. Profile context: ", 0), 0u) << form.message;

  const ToolResult explained = bench.run("explain_tax_concept", Json{{"concept", "self-employment tax"}});
  ASSERT_TRUE(explained.success);
  const auto views = bench.eventsNamed("render:view");
  // This counts over the whole test, so it also shows that answering questions and asking for the
  // status opened no view.
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]["title"], "About: self-employment tax");
  EXPECT_EQ(views[0]["components"][0]["type"], "ExplanationCard");
  // The view is shown with a placeholder until the explanation is there. The prefix stops at the
  // dollar sign, which leaves the amount open.
  EXPECT_EQ(
      views[0]["components"][0]["props"]["body"].get<std::string>().rfind("Explanation loading... Profile context: AGI $", 0),
      0u);
}

TEST(ToolNumbers, GroupedWithAtMostThreeDecimals) {
  EXPECT_EQ(formatToolNumber(50000), "50,000");
  EXPECT_EQ(formatToolNumber(1234.5), "1,234.5");
  EXPECT_EQ(formatToolNumber(0.1 + 0.2), "0.3");
  EXPECT_EQ(formatToolNumber(-1234567.891), "-1,234,567.891");
  EXPECT_EQ(formatToolNumber(-0.0001), "0");
}

}  // namespace
}  // namespace ombrel
