// A chat turn end to end: the application's AI service talking to a fake OpenRouter over
// loopback, the real tools on a temporary workspace, and the reply the panel shows.

#include "assistant/chat_turn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assistant/ai_service.h"
#include "assistant/checklist_file.h"
#include "core/event_bus.h"
#include "core/process.h"
#include "fake_ai_server.h"
#include "frame/workspace_store.h"
#include "host/application_ai.h"
#include "stand_in_claude.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::FakeAiServer;
using testing::openRouterReply;
using testing::StandInClaude;
using testing::TempDir;

constexpr int kYear = 2025;
const std::string kChecklist =
    "# 2025 Tax Checklist\n\n## Income Documents\n- [ ] W-2 from each employer\n- [ ] 1099-INT (interest)\n";

Json openRouterConfig() {
  return Json{{"aiProvider", "openrouter"}, {"openrouterApiKey", "sk-or-test"}, {"aiConsentGiven", true}};
}

// A workspace with the checklist, a service pointed at the fake server, and the events the tools
// published.
struct ChatBench {
  TempDir folder;
  EventBus bus;
  WorkspaceStore workspace{folder.path(), &bus};
  AssistantProfileSession profile;
  FakeAiServer server;
  AiService service{[] { return openRouterConfig(); }, server.settings(), allowListProgramRunner()};
  std::vector<Json> saved;
  std::function<void()> unsubscribe = bus.on(events::kDataSaved, [this](const Json& payload) {
    if (payload.is_object() && payload.contains("tool")) saved.push_back(payload);
  });

  ChatBench() { EXPECT_TRUE(writeChecklist(workspace, kYear, kChecklist)); }
  ~ChatBench() { unsubscribe(); }

  Result<std::string> turn(const std::string& reply, const std::vector<ChatMessage>& conversation = {{"user", "hi"}}) {
    server.answerJson(200, openRouterReply(reply));
    const AssistantToolContext context{workspace, bus, profile, kYear};
    return runChatTurn(service, context, conversation);
  }
  std::string checklist() const { return readChecklist(workspace, kYear).value(); }
};

struct ReplyRow {
  const char* situation;
  std::string reply;
  std::string shown;
  std::vector<std::string> toolsSaved;  // the "data:saved" events' tools, in order
  bool w2Checked;
  Json taxpayer = nullptr;  // written to the workspace first when given
};

std::ostream& operator<<(std::ostream& out, const ReplyRow& row) {
  return out << row.situation;
}

class ChatReplies : public ::testing::TestWithParam<ReplyRow> {};

TEST_P(ChatReplies, RunTheToolBlocksAndShowTheirResultsInPlace) {
  const ReplyRow& row = GetParam();
  ChatBench bench;
  if (!row.taxpayer.is_null()) {
    ASSERT_TRUE(bench.workspace.writeDocument("taxpayer", row.taxpayer));
  }
  bench.saved.clear();
  const auto shown = bench.turn(row.reply);
  ASSERT_TRUE(shown) << shown.error();
  EXPECT_EQ(*shown, row.shown);
  std::vector<std::string> tools;
  for (const Json& event : bench.saved) tools.push_back(event.at("tool").get<std::string>());
  EXPECT_EQ(tools, row.toolsSaved);
  EXPECT_EQ(bench.checklist().find("- [x] W-2 from each employer") != std::string::npos, row.w2Checked);
}

const std::string kCheckW2 =
    R"(<tool_call>{"name": "update_checklist", "args": {"action": "check", "item": "W-2 from each employer"}}</tool_call>)";
const std::string kStatus = R"(<tool_call>{"name": "get_checklist_status"}</tool_call>)";
const std::string kCheckedLine = "[update_checklist] Checklist updated: check \"W-2 from each employer\"";

INSTANTIATE_TEST_SUITE_P(
    Replies, ChatReplies,
    ::testing::Values(
        ReplyRow{"plain prose is shown trimmed", "  Gather your W-2s first.\n\n", "Gather your W-2s first.", {}, false},
        ReplyRow{"two blocks run in order, each seeing the one before, prose after an empty line",
                 "Done! " + kCheckW2 + "\n" + kStatus + "\nAnything else?",
                 kCheckedLine + "\n[get_checklist_status] Overall: 1/2 complete (50%)\n\nDone! \n\nAnything else?",
                 {"update_checklist", "get_checklist_status"},
                 true},
        ReplyRow{"a reply made only of one block shows only the tool's line", kCheckW2, kCheckedLine, {"update_checklist"}, true},
        ReplyRow{"a malformed second block becomes a tool error line, the prose stays",
                 kCheckW2 + "<tool_call>{\"name\": \"get_checklist_status\",</tool_call>OK.",
                 kCheckedLine + "\n[tool error] parse error at line 1, column 33: syntax error while parsing object key - "
                                "unexpected end of input; expected string "
                                "literal\n\nOK.",
                 {"update_checklist"},
                 true},
        ReplyRow{"a block without a tool name is removed without a line",
                 "Sure.<tool_call>{\"args\": {\"item\": \"W-2\"}}</tool_call>",
                 "Sure.",
                 {},
                 false},
        ReplyRow{"a block spanning lines with white space around the JSON is recognised",
                 "<tool_call>\n  {\"name\": \"update_checklist\",\n   \"args\": {\"action\": \"check\", \"item\": \"W-2 from "
                 "each employer\"}}\n</tool_call>\nChecked it.",
                 kCheckedLine + "\n\nChecked it.",
                 {"update_checklist"},
                 true},
        ReplyRow{"a tool that answers with a failure shows its message under its name",
                 R"(<tool_call>{"name": "launch_rocket", "args": {}}</tool_call>)",
                 "[launch_rocket] Unknown tool: launch_rocket",
                 {"launch_rocket"},
                 false},
        ReplyRow{"a tool that throws becomes a tool error line and publishes nothing",
                 R"(<tool_call>{"name": "compute_and_explain", "args": {"line": "11"}}</tool_call> Here is line 11.)",
                 "[tool error] filingStatus: must be one of single, mfj, mfs, hoh\n\nHere is line 11.",
                 {},
                 false,
                 Json{{"taxYear", 2025}, {"filingStatus", "married"}}},
        ReplyRow{"an opening tag without its closing tag is left as prose",
                 "<tool_call>{\"name\": \"x\"}",
                 "<tool_call>{\"name\": \"x\"}",
                 {},
                 false}));

TEST(ChatTurn, SendsTheWholeConversationAndChecklistInOnePrompt) {
  ChatBench bench;
  const std::vector<ChatMessage> conversation{
      {"user", "What do I need?"}, {"assistant", "[update_checklist] done\n\nYour W-2."}, {"user", "And my SSN 123-45-6789?"}};
  ASSERT_TRUE(bench.turn("Noted.", conversation));

  const auto requests = bench.server.requests();
  ASSERT_EQ(requests.size(), 1u);  // one completion per turn, whatever the reply holds
  const std::string sent = requests[0].body.at("messages").at(0).at("content").get<std::string>();
  EXPECT_TRUE(sent.starts_with(std::string(kSecurityPreamble) + "\n\nYou are Zeru, a professional tax document advisor."))
      << sent;
  // Each tool in declaration order, then the exact call syntax.
  const auto first = sent.find("\n- update_checklist: Add, remove, check, or uncheck an item in the tax document checklist\n");
  const auto second = sent.find("\n- get_checklist_status: ");
  EXPECT_NE(first, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(sent.find("\n<tool_call>{\"name\": \"tool_name\", \"args\": {\"key\": \"value\"}}</tool_call>\n"
                      "Followed by your helpful natural-language confirmation.\n\nCurrent checklist state:\n" +
                      kChecklist +
                      "\n\nConversation so far:\nUser: What do I need?\n\nAssistant: [update_checklist] "
                      "done\n\nYour W-2.\n\nUser: And my SSN XXX-XX-6789?\n\nRespond to the user's latest "
                      "message helpfully and specifically."),
            std::string::npos)
      << sent;
  EXPECT_TRUE(sent.ends_with("Respond to the user's latest message helpfully and specifically."));
}

TEST(ChatTurn, FailsWithTheTextThePanelShows) {
  {
    ChatBench bench;
    ASSERT_EQ(::remove(bench.workspace.checklistPath(kYear).c_str()), 0);
    const auto turn = bench.turn("never sent");
    ASSERT_FALSE(turn);
    EXPECT_EQ(turn.error(), readChecklist(bench.workspace, kYear).error());
    EXPECT_TRUE(bench.server.requests().empty());
  }
  {
    ChatBench bench;
    bench.server.answerJson(500, Json{{"error", "down"}});
    const AssistantToolContext context{bench.workspace, bench.bus, bench.profile, kYear};
    const auto turn = runChatTurn(bench.service, context, {{"user", "hi"}});
    ASSERT_FALSE(turn);
    EXPECT_EQ(turn.error(), "OpenRouter API error: 500 Internal Server Error");
  }
  {
    // Stopped while the model was answering: the reply's tools do not run.
    ChatBench bench;
    bench.server.answerJson(200, openRouterReply(kCheckW2));
    const AssistantToolContext context{bench.workspace, bench.bus, bench.profile, kYear};
    const auto turn = runChatTurn(bench.service, context, {{"user", "tick my W-2"}}, [] { return true; });
    ASSERT_FALSE(turn);
    EXPECT_EQ(turn.error(), kChatTurnStopped);
    EXPECT_EQ(bench.checklist(), kChecklist);
    EXPECT_TRUE(bench.saved.empty());
  }
}

TEST(ChatTurn, SaysSoAtOnceWhenNoProviderCanAnswer) {
  StandInClaude noClaude;  // nothing called claude on the search path
  if (findOnSearchPath("claude")) GTEST_SKIP() << "a real claude is installed in /usr/bin";
  for (const Json& config : {Json::object(), Json{{"aiProvider", "claude-cli"}}, Json{{"aiProvider", "anthropic"}}}) {
    AiService service([&] { return config; }, builtInAiEndpointSettings(), allowListProgramRunner());
    EXPECT_FALSE(service.providerReady()) << config;
    const CompletionResult result = service.complete("hello");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.standardError, kNoAiProviderMessage);
  }
  AiService withKey([] { return Json{{"anthropicApiKey", "sk-ant"}}; }, builtInAiEndpointSettings(), allowListProgramRunner());
  EXPECT_TRUE(withKey.providerReady());
  EXPECT_EQ(withKey.provider()->id(), "anthropic");
}

}  // namespace
}  // namespace ombrel
