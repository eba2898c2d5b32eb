#include "host/allow_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

struct CheckRow {
  const char* situation;
  AllowListMode mode;
  std::string program;
  std::vector<std::string> args;
  std::string refusal;  // empty: allowed
};

std::ostream& operator<<(std::ostream& out, const CheckRow& row) {
  return out << row.situation;
}

class AllowListCheck : public ::testing::TestWithParam<CheckRow> {};

TEST_P(AllowListCheck, AllowsOrRefusesWithItsMessage) {
  const CheckRow& row = GetParam();
  const auto checked = checkAllowListed(row.mode, row.program, row.args);
  if (row.refusal.empty()) {
    ASSERT_TRUE(checked.ok()) << checked.error();
    // The caller's arguments come last, after any the entry fixes itself.
    ASSERT_GE(checked->arguments.size(), row.args.size());
    EXPECT_EQ(std::vector<std::string>(checked->arguments.end() - static_cast<long>(row.args.size()), checked->arguments.end()),
              row.args);
  } else {
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(), row.refusal);
  }
}

const std::vector<std::string> kClaudeArgs = {"--print", "--output-format",   "text",
                                              "--model", "claude-sonnet-4-6", "Hello;\n$(rm -rf ~) `x` | & all plain text"};

std::vector<std::string> claudeArgsWithModel(const std::string& model) {
  auto args = kClaudeArgs;
  args[4] = model;
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, AllowListCheck,
    ::testing::Values(
        CheckRow{"claude completion with shell characters in the prompt", AllowListMode::Execute, "claude", kClaudeArgs, ""},
        CheckRow{"claude streaming with -p",
                 AllowListMode::Spawn,
                 "claude",
                 {"-p", "--output-format", "stream-json", "--model", "m.1_x-2", "hi"},
                 ""},
        CheckRow{"claude-version", AllowListMode::Execute, "claude-version", {"--version"}, ""},
        CheckRow{"pil import check", AllowListMode::Execute, "python3-import-pil", {"-c", "import PIL"}, ""},
        CheckRow{"ocr script with a path holding spaces",
                 AllowListMode::Execute,
                 "python3-ocr-script",
                 {"/home/a/My Scans/w2 (1).png"},
                 ""},
        CheckRow{"a command name instead of an entry",
                 AllowListMode::Execute,
                 "python3",
                 {"-c", "import PIL"},
                 "Refused to run \"python3\": it is not a program on the allow-list"},
        CheckRow{"claude-version is not a streaming entry",
                 AllowListMode::Spawn,
                 "claude-version",
                 {"--version"},
                 "Refused to run \"claude-version\": it is not a program on the allow-list"},
        CheckRow{"bare --version on the claude entry",
                 AllowListMode::Execute,
                 "claude",
                 {"--version"},
                 "Refused to run \"claude\": argument 2 is missing (it must match ^--output-format$)"},
        CheckRow{"--version on the streaming claude entry",
                 AllowListMode::Spawn,
                 "claude",
                 {"--version", "--output-format", "text", "--model", "m", "hi"},
                 "Refused to run \"claude\": argument 1 does not match the pattern ^(--print|-p)$"},
        CheckRow{"model name with a space", AllowListMode::Execute, "claude", claudeArgsWithModel("claude sonnet"),
                 "Refused to run \"claude\": argument 5 does not match the pattern ^(?!-)[a-zA-Z0-9._-]+$"},
        CheckRow{"model name that is an option", AllowListMode::Execute, "claude",
                 claudeArgsWithModel("--dangerously-skip-permissions"),
                 "Refused to run \"claude\": argument 5 does not match the pattern ^(?!-)[a-zA-Z0-9._-]+$"},
        CheckRow{"model name with a trailing line break", AllowListMode::Execute, "claude", claudeArgsWithModel("m\n"),
                 "Refused to run \"claude\": argument 5 does not match the pattern ^(?!-)[a-zA-Z0-9._-]+$"},
        CheckRow{"empty prompt",
                 AllowListMode::Execute,
                 "claude",
                 {"--print", "--output-format", "text", "--model", "m", ""},
                 "Refused to run \"claude\": argument 6 does not match the pattern ^(?!-)[\\s\\S]+$"},
        CheckRow{"prompt that is an option",
                 AllowListMode::Spawn,
                 "claude",
                 {"-p", "--output-format", "text", "--model", "m", "--dangerously-skip-permissions"},
                 "Refused to run \"claude\": argument 6 does not match the pattern ^(?!-)[\\s\\S]+$"},
        CheckRow{"an argument beyond the patterns",
                 AllowListMode::Execute,
                 "claude-version",
                 {"--version", "--debug"},
                 "Refused to run \"claude-version\": argument 2 is not allowed (the entry takes 1)"},
        CheckRow{"a NUL character that would cut the argument short",
                 AllowListMode::Execute,
                 "python3-ocr-script",
                 {std::string("/home/a/x.png\0; rm -rf ~", 24)},
                 "Refused to run \"python3-ocr-script\": argument 1 contains a NUL character"},
        CheckRow{"ocr image path with a semicolon",
                 AllowListMode::Execute,
                 "python3-ocr-script",
                 {"/home/a/x.png; rm -rf ~"},
                 "Refused to run \"python3-ocr-script\": argument 1 does not match the pattern ^[^;`$|&\\n]+$"},
        CheckRow{"ocr image path with a dollar sign",
                 AllowListMode::Execute,
                 "python3-ocr-script",
                 {"/home/$USER/x.png"},
                 "Refused to run \"python3-ocr-script\": argument 1 does not match the pattern ^[^;`$|&\\n]+$"},
        CheckRow{"ocr image path ending in a line break",
                 AllowListMode::Execute,
                 "python3-ocr-script",
                 {"/home/a/x.png\n"},
                 "Refused to run \"python3-ocr-script\": argument 1 does not match the pattern ^[^;`$|&\\n]+$"},
        CheckRow{"ocr script that is not a recognition script",
                 AllowListMode::Execute,
                 "python3-ocr-script",
                 {"-c", "import os; os.system('id')  # pytesseract.image_to_string", "/home/a/x.png"},
                 "Refused to run \"python3-ocr-script\": argument 2 is not allowed (the entry takes 1)"},
        CheckRow{"any python passed as the image path",
                 AllowListMode::Execute,
                 "python3-ocr-script",
                 {"import os; os.system('id')"},
                 "Refused to run \"python3-ocr-script\": argument 1 does not match the pattern ^[^;`$|&\\n]+$"}));

// A folder put first on the search path, holding stand-in programs.
class AllowListRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    m_path.emplace("PATH", m_bin.path() + ":" + (path ? path : "/usr/bin:/bin"));
  }
  void program(const std::string& name, const std::string& script) {
    m_bin.write(name, "#!/bin/sh\n" + script);
    ::chmod(m_bin.file(name).c_str(), 0755);
  }
  TempDir m_bin;
  std::optional<ScopedEnv> m_path;
};

TEST_F(AllowListRun, ExecuteCapturesOutputAndExitCodeWithArgumentsPassedVerbatim) {
  program("claude", "printf '%s|' \"$@\"; echo err >&2; exit 3\n");
  const auto outcome = executeAllowListed("claude", kClaudeArgs);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->exitCode, 3);
  EXPECT_EQ(outcome->standardOutput, "--print|--output-format|text|--model|claude-sonnet-4-6|" + kClaudeArgs[5] + "|");
  EXPECT_EQ(outcome->standardError, "err\n");
}

TEST_F(AllowListRun, ExecuteReportsASignalInsteadOfAnExitCode) {
  program("claude", "kill -TERM $$\n");
  const auto outcome = executeAllowListed("claude-version", {"--version"});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_FALSE(outcome->exitCode.has_value());
  EXPECT_EQ(outcome->signal, 15);
}

TEST_F(AllowListRun, TheOcrEntryRunsTheHostsOwnScriptOnTheCallersImagePath) {
  program("python3", "printf '%s|' \"$@\"\n");
  const auto outcome = executeAllowListed("python3-ocr-script", {"/home/a/My Scans/w2.png"});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->standardOutput, std::string("-c|") + kOcrRecognitionScript + "|/home/a/My Scans/w2.png|");
  EXPECT_FALSE(executeAllowListed("python3", {"-c", "print(1)", "/home/a/w2.png"}).ok());
}

TEST_F(AllowListRun, AMissingProgramIsNamed) {
  ScopedEnv emptyPath("PATH", m_bin.path());
  const auto outcome = executeAllowListed("claude-version", {"--version"});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "claude was not found on the search path");
}

TEST_F(AllowListRun, SpawnDeliversLinesInOrderWhileTheChildRuns) {
  program("claude", "echo one; sleep 0.05; echo two >&2; printf 'three'; exit 0\n");
  std::vector<std::string> events;
  const auto outcome = spawnAllowListed("claude", kClaudeArgs,
                                        {[&](const std::string& line) { events.push_back("out:" + line); },
                                         [&](const std::string& line) { events.push_back("err:" + line); }});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->exitCode, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"out:one", "err:two", "out:three"}));
}

TEST_F(AllowListRun, SpawnRefusesBeforeStartingAnything) {
  program("claude", "touch \"$0.ran\"\n");
  const auto outcome = spawnAllowListed("claude", {"--version"}, {});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "Refused to run \"claude\": argument 1 does not match the pattern ^(--print|-p)$");
  EXPECT_FALSE(std::filesystem::exists(m_bin.file("claude.ran")));
}

TEST_F(AllowListRun, ACallbackThatThrowsFailsTheCallAfterTheChildExits) {
  program("claude", "echo one; echo two\n");
  int calls = 0;
  SpawnCallbacks callbacks;
  callbacks.onStdoutLine = [&](const std::string&) {
    ++calls;
    throw std::runtime_error("viewer closed");
  };
  const auto outcome = spawnAllowListed("claude", kClaudeArgs, callbacks);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "viewer closed");
  EXPECT_EQ(calls, 1);

  // The child is stopped with everything it started: the sleep below never reaches its end.
  program("claude", "echo one; sleep 30; touch \"$0.finished\"\n");
  EXPECT_EQ(spawnAllowListed("claude", kClaudeArgs, callbacks).error(), "viewer closed");
  EXPECT_FALSE(std::filesystem::exists(m_bin.file("claude.finished")));
}

TEST(AllowListLongArguments, AHugePromptIsCheckedWithoutExhaustingTheStack) {
  auto args = kClaudeArgs;
  args[5] = std::string(4 * 1024 * 1024, 'x');
  EXPECT_TRUE(checkAllowListed(AllowListMode::Execute, "claude", args).ok());
}

}  // namespace
}  // namespace ombrel
