// The assistant's commands as the front end calls them: through the application's command table,
// with the application's own configuration (config.json under a temporary HOME).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/event_bus.h"
#include "engine/tax_rules.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "stand_in_claude.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::ScopedEnv;
using testing::StandInClaude;
using testing::TempDir;

// The config file is written before HOME points at its folder, so the first command already finds
// the provider, the model and the consent in place.
TEST(AssistantCommands, ProviderInfoStreamingCompletionAndMaskingForTheFrontEnd) {
  TempDir home;
  home.write(".ombrel/config.json", R"({"aiProvider": "claude-cli", "aiModel": "claude-haiku-4", "aiConsentGiven": true})");
  ScopedEnv homeEnv("HOME", home.path());
  // No key is needed for the CLI; a key store that is not there keeps the test off the desktop's.
  ScopedEnv keyStore("OMBREL_KEY_STORE", "security");
  ScopedEnv securityTool("OMBREL_SECURITY_TOOL", home.file("no-such-tool"));
  // The script answers the --version probe with exit code 0 and otherwise echoes its fifth
  // argument, so the expected text proves that aiModel reached the command line. The short sleep
  // separates the two lines of output, which are expected as two chunks.
  StandInClaude claude("[ \"$1\" = --version ] && exit 0\necho \"model $5\"; sleep 0.05; echo 'second line'\n");

  const CommandTable& table = commandTable();
  const auto info = table.invoke("ai_provider_info", Json::object());
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(
      info.value(),
      (Json{{"id", "claude-cli"}, {"name", "Claude Code CLI"}, {"type", "cli"}, {"model", "claude-haiku-4"}, {"ready", true}}));

  std::vector<Json> events;
  // The bus belongs to the whole application and the callback holds a reference to the local
  // events vector. It is therefore removed straight after the call, before an assertion can leave
  // the test. The prefix check keeps unrelated events out of the exact comparison below.
  const auto forwarder = eventBus().addForwarder([&](const std::string& event, const Json& payload) {
    if (event.starts_with("ai:")) events.push_back(Json{{"event", event}, {"payload", payload}});
  });
  const auto streamed = table.invoke("run_streaming_completion", Json{{"prompt", "hello"}, {"requestId", "r1"}});
  eventBus().removeForwarder(forwarder);
  ASSERT_TRUE(streamed.ok()) << streamed.error();
  // Chunks keep their line ends, while the collected stdout loses the final one: two chunks ending
  // in \n become "model claude-haiku-4\nsecond line".
  EXPECT_EQ(streamed.value(), (Json{{"stdout", "model claude-haiku-4\nsecond line"}, {"stderr", ""}, {"code", 0}}));
  EXPECT_EQ(events, (std::vector<Json>{
                        Json{{"event", "ai:chunk"}, {"payload", Json{{"requestId", "r1"}, {"chunk", "model claude-haiku-4\n"}}}},
                        Json{{"event", "ai:chunk"}, {"payload", Json{{"requestId", "r1"}, {"chunk", "second line\n"}}}}}));

  const auto completed = table.invoke("run_completion", Json{{"prompt", "hello"}});
  ASSERT_TRUE(completed.ok()) << completed.error();
  EXPECT_EQ(completed.value()["code"], 0);
  EXPECT_FALSE(table.invoke("run_completion", Json::object()).ok());  // the table refuses a missing prompt

  EXPECT_TRUE(table.invoke("reset_ai_provider", Json::object()).ok());
  // A reset does not lose the configured choice: the next call reports the provider from the
  // config file again.
  EXPECT_EQ(table.invoke("ai_provider_info", Json::object()).value()["id"], "claude-cli");

  // The two values are masked differently. The number keeps its last four digits, 6789, while the
  // date is hidden whole and takes a fixed shape, so 1/2/1980 becomes XXXX-XX-XX and the label
  // before it stays.
  const auto masked = table.invoke("redact_pii", Json{{"value", Json{{"ssn", "123-45-6789"}, {"note", "DOB: 1/2/1980"}}}});
  ASSERT_TRUE(masked.ok()) << masked.error();
  EXPECT_EQ(masked.value(), (Json{{"ssn", "XXX-XX-6789"}, {"note", "DOB: XXXX-XX-XX"}}));
}

}  // namespace
}  // namespace ombrel

namespace ombrel {
namespace {

// The command works on the application-wide workspace, so the old root is read before it is
// replaced and is put back at the end.
TEST(AssistantCommands, AgentTasksFollowTheReturnsTaxYear) {
  TempDir workspace;
  const std::string previousRoot = currentWorkspace().root();
  currentWorkspace().setRoot(workspace.path());
  const CommandTable& table = commandTable();

  // A taxpayer without a usable year means the default tax year, as for the checklist file.
  for (const auto& [taxpayer, year] : std::vector<std::pair<std::string, int>>{
           {R"({"taxYear": 2024, "filingStatus": "single"})", 2024}, {R"({"taxYear": "soon"})", kDefaultTaxYear}}) {
    // Each pass overwrites the same file and invokes the command again, so the year must come from
    // the file as it stands then: 2024 from the number, kDefaultTaxYear from the text "soon".
    workspace.write("data/taxpayer.json", taxpayer);
    const auto tasks = table.invoke("agent_tasks", Json::object());
    ASSERT_TRUE(tasks.ok()) << tasks.error();
    // The size is asserted because the checks below index entries 0, 1 and 3.
    ASSERT_EQ(tasks.value().size(), 4u);
    const Json& retrieve = tasks.value()[0];
    EXPECT_EQ(retrieve["title"], "Retrieve Tax Documents");
    EXPECT_TRUE(retrieve["disabled"].get<bool>());
    EXPECT_FALSE(tasks.value()[1]["disabled"].get<bool>());  // only "Analyze Document" can run
    EXPECT_FALSE(tasks.value()[1].contains("disabledReason"));
    EXPECT_EQ(retrieve["prompt"], "List any " + std::to_string(year) +
                                      " tax documents (W-2s, 1099s, 1098s) in the current tax working directory without "
                                      "creating or modifying any files or folders.");
    EXPECT_EQ(tasks.value()[3]["prompt"], "Recommend a clean folder structure for " + std::to_string(year) +
                                              " tax documents without creating directories or moving files.");
  }
  currentWorkspace().setRoot(previousRoot);
}

}  // namespace
}  // namespace ombrel
