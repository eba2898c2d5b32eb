#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "assistant/anthropic_api_provider.h"
#include "assistant/claude_cli_provider.h"
#include "assistant/openrouter_provider.h"
#include "core/process.h"
#include "fake_ai_server.h"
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

// ---- OpenRouter -------------------------------------------------------------------------

TEST(OpenRouterProvider, SendsTheChatRequestAndReturnsTheFirstChoice) {
  FakeAiServer server;
  server.answerJson(200, openRouterReply("Your refund is $120."));
  const OpenRouterProvider provider("sk-or-test", "openai/gpt-x", server.settings());
  EXPECT_EQ(provider.id(), "openrouter");
  EXPECT_EQ(provider.type(), "api");

  const auto reply = provider.complete("How much is my refund? é");
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value(), "Your refund is $120.");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/v1/chat/completions");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-or-test");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("HTTP-Referer"), "https://ombrel.test");
  EXPECT_EQ(requests[0].header("X-Title"), "Ombrel");
  EXPECT_EQ(
      requests[0].body,
      Json::parse(
          R"({"model":"openai/gpt-x","messages":[{"role":"user","content":"How much is my refund? é"}],"max_tokens":4096})"));
}

TEST(OpenRouterProvider, AReplyWithoutChoicesIsEmptyText) {
  FakeAiServer server;
  server.answerJson(200, Json{{"choices", Json::array()}});
  const auto reply = OpenRouterProvider("k", OpenRouterProvider::kDefaultModel, server.settings()).complete("hi");
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value(), "");
}

TEST(OpenRouterProvider, AFailedStatusCarriesOnlyCodeAndStatusText) {
  FakeAiServer server;
  server.answerJson(401, Json{{"error", Json{{"message", "No auth credentials found"}}}});
  const OpenRouterProvider provider("bad", OpenRouterProvider::kDefaultModel, server.settings());
  EXPECT_EQ(provider.complete("hi").error(), "OpenRouter API error: 401 Unauthorized");
  std::vector<std::string> chunks;
  EXPECT_EQ(provider.stream("hi", [&](const std::string& c) { chunks.push_back(c); }).error(),
            "OpenRouter API error: 401 Unauthorized");
  EXPECT_TRUE(chunks.empty());
}

struct StreamRow {
  const char* situation;
  std::vector<std::string> pieces;  // as the server sends them
  std::vector<std::string> chunks;  // as the callback must see them
};

std::ostream& operator<<(std::ostream& out, const StreamRow& row) {
  return out << row.situation;
}

// Splits `text` at the given byte offsets.
std::vector<std::string> splitAt(const std::string& text, std::vector<std::size_t> cuts) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    pieces.push_back(text.substr(start, cut - start));
    start = cut;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

const std::string kComment = ": OPENROUTER PROCESSING\n\n";  // OpenRouter's keep-alive comment
const std::string kCafe = openRouterEvent("Caf\xC3\xA9 ");   // é is two bytes
const std::string kEuro = openRouterEvent(
    "costs \xE2\x82\xAC"
    "5");  // € is three bytes

class OpenRouterStream : public ::testing::TestWithParam<StreamRow> {};

TEST_P(OpenRouterStream, PassesContentOnAsItArrives) {
  FakeAiServer server;
  server.answerInPieces(GetParam().pieces);
  const OpenRouterProvider provider("k", "m", server.settings());
  std::vector<std::string> chunks;
  const auto reply = provider.stream("hi", [&](const std::string& chunk) { chunks.push_back(chunk); });
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(chunks, GetParam().chunks);
  std::string joined;
  for (const auto& chunk : GetParam().chunks) joined += chunk;
  EXPECT_EQ(reply.value(), joined);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body.value("stream", false), true);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, OpenRouterStream,
    ::testing::Values(StreamRow{"characters split across reads, events split between lines",
                                splitAt(kComment + kCafe + kEuro + "data: [DONE]\n\n" + openRouterEvent("late"),
                                        {kComment.size() + kCafe.find("\xC3\xA9") + 1,
                                         kComment.size() + kCafe.size() + kEuro.find("\xE2\x82\xAC") + 2,
                                         kComment.size() + kCafe.size() + kEuro.size() - 1}),
                                {"Caf\xC3\xA9 ",
                                 "costs \xE2\x82\xAC"
                                 "5"}},
                      StreamRow{"no [DONE]: what arrived is the reply",
                                {kCafe, kEuro},
                                {"Caf\xC3\xA9 ",
                                 "costs \xE2\x82\xAC"
                                 "5"}},
                      StreamRow{"a last event without a line break is dropped",
                                {kCafe, "data: " + toCompactText(Json::parse(R"({"choices":[{"delta":{"content":"lost"}}]})"))},
                                {"Caf\xC3\xA9 "}},
                      StreamRow{"unparseable payloads, empty deltas and CRLF lines are skipped",
                                {"data: {not json\r\n\r\n", "event: ping\r\ndata:{\"choices\":[{\"delta\":{}}]}\r\n",
                                 "data:{\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\r\n\r\n", "data: [DONE]\r\n"},
                                {"ok"}}));

TEST(OpenRouterProvider, ADeadConnectionEndsAfterTheIdleTimeOut) {
  FakeAiServer server;
  server.answerThenHang(openRouterEvent("partial"));
  const OpenRouterProvider provider("k", "m", server.settings(std::chrono::seconds(1)));
  std::vector<std::string> chunks;
  const auto reply = provider.stream("hi", [&](const std::string& chunk) { chunks.push_back(chunk); });
  EXPECT_EQ(reply.error(), "OpenRouter request failed: no data received for 1 seconds");
  EXPECT_EQ(chunks, std::vector<std::string>{"partial"});
}

TEST(OpenRouterProvider, NoServerIsAFailureNamingTheCause) {
  AiEndpointSettings settings = builtInAiEndpointSettings();
  settings.openRouterBaseUrl = "http://127.0.0.1:1";
  const auto reply = OpenRouterProvider("k", "m", settings).complete("hi");
  ASSERT_FALSE(reply.ok());
  EXPECT_TRUE(reply.error().starts_with("OpenRouter request failed: ")) << reply.error();
  EXPECT_NE(reply.error().find("127.0.0.1"), std::string::npos) << reply.error();
}

// ---- Anthropic --------------------------------------------------------------------------

TEST(AnthropicApiProvider, SendsTheMessagesRequestAndStreamsTheWholeReplyOnce) {
  FakeAiServer server;
  server.answerJson(200, anthropicReply("Schedule C it is."));
  const AnthropicApiProvider provider("sk-ant-test", AnthropicApiProvider::kDefaultModel, server.settings());
  EXPECT_EQ(provider.id(), "anthropic");

  std::vector<std::string> chunks;
  const auto reply = provider.stream("Which schedule?", [&](const std::string& chunk) { chunks.push_back(chunk); });
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value(), "Schedule C it is.");
  EXPECT_EQ(chunks, std::vector<std::string>{"Schedule C it is."});

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/messages");
  EXPECT_EQ(requests[0].header("x-api-key"), "sk-ant-test");
  EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(
      requests[0].body,
      Json::parse(
          R"({"model":"claude-sonnet-4-6-20250514","max_tokens":4096,"messages":[{"role":"user","content":"Which schedule?"}]})"));
}

TEST(AnthropicApiProvider, FailedStatusAndOddReplies) {
  FakeAiServer server;
  const AnthropicApiProvider provider("k", "m", server.settings());
  server.answerJson(429, Json{{"type", "error"}});
  EXPECT_EQ(provider.complete("hi").error(), "Anthropic API error: 429 Too Many Requests");
  server.answerJson(200, Json{{"content", Json::array({Json{{"type", "tool_use"}}})}});
  EXPECT_EQ(provider.complete("hi").value(), "");
  server.answer([](const httplib::Request&, httplib::Response& response) { response.set_content("<html>", "text/html"); });
  EXPECT_EQ(provider.complete("hi").error(), "Anthropic API error: the reply is not JSON (line 1: invalid literal)");
}

// ---- Claude CLI -------------------------------------------------------------------------

TEST(ClaudeCliProvider, CompletesThroughTheAllowListWithThePromptAsOneArgument) {
  StandInClaude claude(StandInClaude::replying());
  const ClaudeCliProvider provider(allowListProgramRunner());
  EXPECT_EQ(provider.model(), "claude-sonnet-4-6");
  EXPECT_TRUE(provider.isAvailable());
  const std::string prompt = "Line one\n'quoted' \"double\" $(not run) `nor this`";
  const auto reply = provider.complete(prompt);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value(), "reply: " + prompt);
  EXPECT_EQ(readFile(claude.file("prompt")), prompt);
}

TEST(ClaudeCliProvider, FailuresCarryTheCliText) {
  StandInClaude claude;
  // 600 two-byte characters on standard error: the message keeps the first 500, whole.
  std::string longError;
  for (int i = 0; i < 600; ++i) longError += "\xC3\xA9";
  claude.write("printf '" + longError + "' >&2; exit 2\n");
  const ClaudeCliProvider provider(allowListProgramRunner());
  EXPECT_EQ(provider.complete("hi").error(), "Claude CLI exited with code 2: " + longError.substr(0, 1000));
  EXPECT_EQ(provider.stream("hi", nullptr).error(), "Claude CLI exited with code 2: " + longError.substr(0, 1000));
  EXPECT_FALSE(provider.isAvailable());

  claude.write("echo 'half a reply'; echo 'Killed' >&2; kill -KILL $$\n");
  EXPECT_EQ(provider.complete("hi").error(), "Claude CLI was stopped by signal 9: Killed\n");
  EXPECT_FALSE(provider.isAvailable());
}

TEST(ClaudeCliProvider, AModelNameTheAllowListRefusesFailsEveryCall) {
  StandInClaude claude(StandInClaude::replying());
  const ClaudeCliProvider provider(allowListProgramRunner(), "claude sonnet");
  const std::string refusal = "Refused to run \"claude\": argument 5 does not match the pattern ^(?!-)[a-zA-Z0-9._-]+$";
  EXPECT_EQ(provider.complete("hi").error(), refusal);
  EXPECT_EQ(provider.stream("hi", nullptr).error(), "Failed to spawn Claude CLI: " + refusal);
  EXPECT_FALSE(std::filesystem::exists(claude.file("prompt")));
}

TEST(ClaudeCliProvider, WithoutTheProgramNothingIsAvailable) {
  StandInClaude claude;
  if (findOnSearchPath("claude")) GTEST_SKIP() << "a real claude is installed in /usr/bin";
  const ClaudeCliProvider provider(allowListProgramRunner());
  EXPECT_FALSE(provider.isAvailable());
  EXPECT_EQ(provider.complete("hi").error(), "claude was not found on the search path");
  EXPECT_EQ(provider.stream("hi", nullptr).error(), "Failed to spawn Claude CLI: claude was not found on the search path");
}

TEST(ClaudeCliProvider, StreamsEachLineAsTheCliWritesIt) {
  StandInClaude claude("echo 'Looking at your W-2'; sleep 0.1; echo; echo 'Box 1 is wages.'; printf 'Done'\n");
  std::vector<std::string> chunks;
  const auto reply =
      ClaudeCliProvider(allowListProgramRunner()).stream("hi", [&](const std::string& chunk) { chunks.push_back(chunk); });
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value(), "Looking at your W-2\n\nBox 1 is wages.\nDone");
  EXPECT_EQ(chunks, (std::vector<std::string>{"Looking at your W-2\n", "\n", "Box 1 is wages.\n", "Done\n"}));
}

TEST(ClaudeCliProvider, AChunkCallbackThatThrowsFailsTheStreamOnce) {
  StandInClaude claude("echo one; echo two\n");
  int calls = 0;
  const auto reply = ClaudeCliProvider(allowListProgramRunner()).stream("hi", [&](const std::string&) {
    ++calls;
    throw std::runtime_error("panel closed");
  });
  EXPECT_EQ(reply.error(), "Claude CLI error: panel closed");
  EXPECT_EQ(calls, 1);

  // A stopped request stops the CLI and what it started, instead of waiting for its answer.
  claude.write("echo one; sleep 30; touch \"$0.finished\"; echo two\n");
  const auto stopped =
      ClaudeCliProvider(allowListProgramRunner()).stream("hi", [](const std::string&) { throw std::runtime_error("stopped"); });
  EXPECT_EQ(stopped.error(), "Claude CLI error: stopped");
  EXPECT_FALSE(std::filesystem::exists(claude.file("claude.finished")));
}

}  // namespace
}  // namespace ombrel
