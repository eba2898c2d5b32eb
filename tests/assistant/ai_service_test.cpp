#include "assistant/ai_service.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "assistant/redact_pii.h"
#include "core/process.h"
#include "fake_ai_server.h"
#include "frame/app_config.h"
#include "frame/config_host.h"
#include "frame/workspace_store.h"
#include "host/application_ai.h"
#include "stand_in_claude.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::anthropicReply;
using testing::FakeAiServer;
using testing::openRouterEvent;
using testing::openRouterReply;
using testing::readFile;
using testing::StandInClaude;

const std::string kPrompt = "SSN 123 45 6789, Routing #: 021000021, DOB: 1/2/1980, {\"ssn\": \"12\"}";
const std::string kMaskedPrompt = "SSN XXX-XX-6789, Routing #: XXXXXXXXX, DOB: XXXX-XX-XX, {\"ssn\": \"XXX-XX-XXXX\"}";

std::string sentText(const std::string& masked) {
  return std::string(kSecurityPreamble) + "\n\n" + masked;
}

// ---- selection --------------------------------------------------------------------------

struct SelectionRow {
  const char* situation;
  Json config;
  bool cliAvailable;
  std::string id;
  std::string model;
  std::string logLine;
};

std::ostream& operator<<(std::ostream& out, const SelectionRow& row) {
  return out << row.situation;
}

class ProviderSelection : public ::testing::TestWithParam<SelectionRow> {};

TEST_P(ProviderSelection, FollowsTheConfigurationThenAutoDetects) {
  const SelectionRow& row = GetParam();
  StandInClaude claude(row.cliAvailable ? std::optional<std::string>(StandInClaude::replying()) : std::nullopt);
  if (!row.cliAvailable && findOnSearchPath("claude")) GTEST_SKIP() << "a real claude is installed in /usr/bin";
  AiService service([&] { return row.config; }, builtInAiEndpointSettings(), allowListProgramRunner());

  ::testing::internal::CaptureStderr();
  const auto provider = service.provider();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(provider->id(), row.id);
  EXPECT_EQ(provider->model(), row.model);
  EXPECT_NE(log.find(row.logLine), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, ProviderSelection,
    ::testing::Values(
        SelectionRow{"cli chosen, with a model override", Json{{"aiProvider", "claude-cli"}, {"aiModel", "claude-opus-4"}}, false,
                     "claude-cli", "claude-opus-4", "[ai] Using Claude Code CLI provider (from config)"},
        SelectionRow{"openrouter chosen with its key",
                     Json{{"aiProvider", "openrouter"}, {"openrouterApiKey", "or"}, {"aiModel", "x/y"}}, true, "openrouter",
                     "x/y", "[ai] Using OpenRouter provider (from config)"},
        SelectionRow{"anthropic chosen with its key, no override", Json{{"aiProvider", "anthropic"}, {"anthropicApiKey", "an"}},
                     true, "anthropic", "claude-sonnet-4-6-20250514", "[ai] Using Anthropic API provider (from config)"},
        SelectionRow{"openrouter chosen without its key falls back to anthropic",
                     Json{{"aiProvider", "openrouter"}, {"anthropicApiKey", "an"}, {"aiModel", "ignored"}}, false, "anthropic",
                     "claude-sonnet-4-6-20250514",
                     "[ai] Configured provider \"openrouter\" is missing required credentials; falling back to auto-detect"},
        SelectionRow{"the cli comes first in auto-detection", Json{{"openrouterApiKey", "or"}, {"aiModel", "ignored"}}, true,
                     "claude-cli", "claude-sonnet-4-6", "[ai] Using Claude Code CLI provider"},
        SelectionRow{"openrouter before anthropic",
                     Json{{"aiProvider", ""}, {"openrouterApiKey", "or"}, {"anthropicApiKey", "an"}}, false, "openrouter",
                     "anthropic/claude-sonnet-4-6", "[ai] Using OpenRouter provider"},
        SelectionRow{"nothing found still gives the cli", Json::object(), false, "claude-cli", "claude-sonnet-4-6",
                     "[ai] No AI provider detected"}));

TEST(AiService, ConcurrentCallersShareOneSelectionUntilReset) {
  // The version check is slow and counts its runs, so overlapping callers would show.
  StandInClaude claude("echo run >> \"$(dirname \"$0\")/version-checks\"; sleep 0.3; exit 0\n");
  Json config = Json::object();
  std::mutex configMutex;
  AiService service(
      [&] {
        std::lock_guard lock(configMutex);
        return config;
      },
      builtInAiEndpointSettings(), allowListProgramRunner());

  std::vector<std::future<std::shared_ptr<const AiProvider>>> callers;
  for (int i = 0; i < 4; ++i) callers.push_back(std::async(std::launch::async, [&] { return service.provider(); }));
  const auto first = callers[0].get();
  for (std::size_t i = 1; i < callers.size(); ++i) EXPECT_EQ(callers[i].get(), first);
  EXPECT_EQ(readFile(claude.file("version-checks")), "run\n");

  {
    std::lock_guard lock(configMutex);
    config = Json{{"aiProvider", "anthropic"}, {"anthropicApiKey", "an"}};
  }
  EXPECT_EQ(service.provider(), first);  // a configuration change waits for the reset
  service.reset();
  EXPECT_EQ(service.provider()->id(), "anthropic");
}

// ---- completions ------------------------------------------------------------------------

TEST(AiService, APromptReachesEachProviderPreambledAndMasked) {
  FakeAiServer server;
  StandInClaude claude(StandInClaude::replying());

  server.answerJson(200, openRouterReply("from openrouter"));
  AiService openRouter(
      [] {
        return Json{{"aiProvider", "openrouter"}, {"openrouterApiKey", "or"}};
      },
      server.settings(), allowListProgramRunner());
  const CompletionResult viaOpenRouter = openRouter.complete(kPrompt);
  EXPECT_EQ(viaOpenRouter.toJson(), (Json{{"stdout", "from openrouter"}, {"stderr", ""}, {"code", 0}}));
  EXPECT_EQ(server.requests().back().body["messages"][0]["content"], sentText(kMaskedPrompt));

  server.answerJson(200, anthropicReply("from anthropic"));
  AiService anthropic(
      [] {
        return Json{{"aiProvider", "anthropic"}, {"anthropicApiKey", "an"}};
      },
      server.settings(), allowListProgramRunner());
  EXPECT_EQ(anthropic.complete(kPrompt).standardOutput, "from anthropic");
  EXPECT_EQ(server.requests().back().body["messages"][0]["content"], sentText(kMaskedPrompt));

  AiService cli([] { return Json{{"aiProvider", "claude-cli"}}; }, server.settings(), allowListProgramRunner());
  const CompletionResult viaCli = cli.complete(kPrompt);
  EXPECT_EQ(viaCli.code, 0) << viaCli.standardError;
  EXPECT_EQ(viaCli.standardOutput, "reply: " + sentText(kMaskedPrompt));
  EXPECT_EQ(readFile(claude.file("prompt")), sentText(kMaskedPrompt));
}

TEST(AiService, StreamingPassesPiecesAndReportsFailuresOnce) {
  FakeAiServer server;
  server.answerInPieces({openRouterEvent("Hel"), openRouterEvent("lo"), "data: [DONE]\n\n"});
  AiService service(
      [] {
        return Json{{"aiProvider", "openrouter"}, {"openrouterApiKey", "or"}};
      },
      server.settings(), allowListProgramRunner());
  std::vector<std::string> chunks, errors;
  const auto onChunk = [&](const std::string& chunk) { chunks.push_back(chunk); };
  const auto onError = [&](const std::string& error) { errors.push_back(error); };

  const CompletionResult streamed = service.stream(kPrompt, onChunk, onError);
  EXPECT_EQ(streamed.toJson(), (Json{{"stdout", "Hello"}, {"stderr", ""}, {"code", 0}}));
  EXPECT_EQ(chunks, (std::vector<std::string>{"Hel", "lo"}));
  EXPECT_TRUE(errors.empty());

  server.answerJson(503, Json::object());
  const CompletionResult failed = service.stream(kPrompt, onChunk, onError);
  EXPECT_EQ(failed.toJson(), (Json{{"stdout", ""}, {"stderr", "OpenRouter API error: 503 Service Unavailable"}, {"code", 1}}));
  EXPECT_EQ(errors, std::vector<std::string>{"OpenRouter API error: 503 Service Unavailable"});
}

TEST(AiService, DeclinedConsentSendsNothing) {
  FakeAiServer server;
  server.answerJson(200, openRouterReply("never"));
  AiService service(
      [] {
        return Json{{"aiConsentGiven", false}, {"aiProvider", "openrouter"}, {"openrouterApiKey", "or"}};
      },
      server.settings(), allowListProgramRunner());
  std::vector<std::string> errors;
  const CompletionResult completed = service.complete(kPrompt);
  const CompletionResult streamed = service.stream(kPrompt, nullptr, [&](const std::string& error) { errors.push_back(error); });
  for (const auto& result : {completed, streamed}) {
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.standardError, kAiDeclinedMessage);
  }
  EXPECT_EQ(errors, std::vector<std::string>{kAiDeclinedMessage});
  EXPECT_TRUE(server.requests().empty());

  // An unanswered dialog does not block (the first-run checklist is written before it).
  AiService unanswered(
      [] {
        return Json{{"aiProvider", "openrouter"}, {"openrouterApiKey", "or"}};
      },
      server.settings(), allowListProgramRunner());
  EXPECT_EQ(unanswered.complete("hi").code, 0);
}

TEST(AiService, WithNothingInstalledEveryCompletionSaysNoProviderIsConfigured) {
  StandInClaude noClaude;
  if (findOnSearchPath("claude")) GTEST_SKIP() << "a real claude is installed in /usr/bin";
  AiService service([] { return Json::object(); }, builtInAiEndpointSettings(), allowListProgramRunner());
  const CompletionResult result = service.complete("hi");
  EXPECT_EQ(result.toJson(), (Json{{"stdout", ""}, {"stderr", kNoAiProviderMessage}, {"code", 1}}));
}

TEST(AiService, AFailingConfigurationReadIsACode1Result) {
  AiService service([]() -> Json { throw std::runtime_error("config unreadable"); }, builtInAiEndpointSettings(),
                    allowListProgramRunner());
  EXPECT_EQ(service.complete("hi").toJson(), (Json{{"stdout", ""}, {"stderr", "config unreadable"}, {"code", 1}}));
}

// The application's own configuration store as the source, on a temporary HOME.
class MemoryConfigHost : public ConfigHost {
 public:
  explicit MemoryConfigHost(std::string path) : m_path(std::move(path)) {}
  Result<std::string> userConfigPath() override { return Result<std::string>::success(m_path); }
  Status resetUserConfig() override { return okStatus(); }
  Result<std::optional<std::string>> getApiKey(const std::string& service) override {
    return Result<std::optional<std::string>>::success(service == "openrouter" ? std::optional<std::string>("or-from-store")
                                                                               : std::nullopt);
  }
  Status storeApiKey(const std::string&, const std::string&) override { return okStatus(); }
  Status deleteApiKey(const std::string&) override { return okStatus(); }

 private:
  std::string m_path;
};

TEST(AiService, ReadsTheApplicationConfigurationStore) {
  testing::TempDir home;
  home.write("config.json", R"({"aiProvider": "openrouter", "aiModel": "m/x", "aiConsentGiven": true})");
  MemoryConfigHost host(home.file("config.json"));
  WorkspaceStore workspace(home.path());
  AppConfigStore store(host, workspace, 2026);
  FakeAiServer server;
  server.answerJson(200, openRouterReply("ok"));
  AiService service([&] { return store.load(); }, server.settings(), allowListProgramRunner());
  EXPECT_EQ(service.complete("hi").standardOutput, "ok");
  EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer or-from-store");
  EXPECT_EQ(server.requests().back().body["model"], "m/x");
}

}  // namespace
}  // namespace ombrel
