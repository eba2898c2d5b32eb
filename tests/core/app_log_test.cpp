/*
 * Checks the log's line format, its folders, the debug switch and file rotation, and then how the
 * event bus calls and removes handlers. The log functions work on state shared by the whole
 * process, so the fixture resets that state around each log test and points HOME at a temporary
 * folder. The switch is saved in the settings file under that home, and lines reach the log file
 * only once it is on. The event bus tests need no fixture, because each builds its own bus.
 */
#include "core/app_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_paths.h"
#include "core/event_bus.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

class AppLogTest : public ::testing::Test {
 protected:
  void SetUp() override { appLog::resetForTesting(); }
  void TearDown() override { appLog::resetForTesting(); }
  // The order of these members matters: m_homeEnv takes its value from m_home, so the folder must
  // be built first, and it is destroyed last.
  TempDir m_home;
  ScopedEnv m_homeEnv{"HOME", m_home.path()};
  ScopedEnv m_dataEnv{"XDG_DATA_HOME", std::nullopt};
};

TEST_F(AppLogTest, FormatsScopeMessageAndData) {
  EXPECT_EQ(appLog::formatLine("appConfig", "Config saved to /x", std::nullopt), "[appConfig] Config saved to /x");
  EXPECT_EQ(appLog::formatLine("engine", "done", Json{{"a", 1}, {"b", "x"}}), "[engine] done {\"a\":1,\"b\":\"x\"}");
}

TEST_F(AppLogTest, FoldersDeriveFromTheBundleIdentifier) {
  EXPECT_EQ(appDataDirectory(), m_home.path() + "/.local/share/com.quillon.desktop");
  EXPECT_EQ(appLog::getLogDirPath(), m_home.path() + "/.local/share/com.quillon.desktop/logs");
  // Replaces the whole .local/share part, and in the middle of the test, so the path has to be
  // worked out when it is asked for and not at process start.
  ScopedEnv xdg("XDG_DATA_HOME", m_home.file("xdg"));
  EXPECT_EQ(settingsStorePath(), m_home.file("xdg") + "/com.quillon.desktop/settings.json");
}

TEST_F(AppLogTest, WritesTheLogFileOnlyWithDebugLoggingOn) {
  appLog::setConsoleEnabled(false);
  EXPECT_FALSE(appLog::isDebugLoggingEnabled());
  appLog::info("test", "not written");
  EXPECT_FALSE(std::filesystem::exists(appLog::logFilePath()));
  EXPECT_EQ(appLog::readRecentLogLines(), "");

  // The call returns an optional error, so an empty result means the switch was saved.
  ASSERT_FALSE(appLog::setDebugLogging(true).has_value());
  EXPECT_NE(testing::readFile(settingsStorePath()).find("\"debugLogging\": true"), std::string::npos);
  for (int i = 1; i <= 5; ++i) appLog::warn("test", "line " + std::to_string(i));
  // Each line starts with its date stamp "[YYYY-MM-DD][HH:MM:SS]".
  const std::string recent = appLog::readRecentLogLines(2);
  // Only the width of this stamp counts. Two stamps of 22 characters, two messages of 20 and one
  // newline between them make 85, so the text has no newline at its end.
  const std::string stamp = "[0000-00-00][00:00:00]";
  ASSERT_EQ(recent.size(), 2 * stamp.size() + std::string("[WARN] [test] line 4\n[WARN] [test] line 5").size()) << recent;
  EXPECT_EQ(recent.substr(stamp.size(), 20), "[WARN] [test] line 4");
  EXPECT_EQ(recent.substr(recent.size() - 20), "[WARN] [test] line 5");
  EXPECT_EQ(recent[0], '[');
  EXPECT_EQ(recent[11], ']');
  EXPECT_EQ(testing::permissionBits(appLog::logFilePath()), 0600u);
  EXPECT_EQ(testing::permissionBits(appLog::getLogDirPath()), 0700u);

  // A new run reads the switch from the store once.
  appLog::resetForTesting();
  EXPECT_TRUE(appLog::isDebugLoggingEnabled());
  appLog::setConsoleEnabled(true);
}

TEST_F(AppLogTest, TheFileIsRotatedPastItsCapKeepingThreeFiles) {
  const std::string line(1000, 'x');
  // Fifty lines of about 1,009 bytes make some 50,000 bytes, enough to pass the 10,000-byte cap
  // several times, so old files must be dropped for three to remain.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(appLog::appendToFile("line " + std::to_string(i) + " " + line, 10'000).ok());
  const std::string file = appLog::logFilePath();
  for (const std::string& name : {file, file + ".1", file + ".2"}) {
    ASSERT_TRUE(std::filesystem::exists(name)) << name;
    // The bound leaves room for one whole line past the cap: the 1,000 filler characters plus the
    // "line N " prefix and a newline.
    EXPECT_LE(std::filesystem::file_size(name), 10'000u + line.size() + 16) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(file + ".3"));
  // The newest lines are in the current file, the ones before them in ".1".
  EXPECT_NE(testing::readFile(file).find("line 49 "), std::string::npos);
  EXPECT_NE(testing::readFile(file + ".1").find("line 39 "), std::string::npos);
}

TEST_F(AppLogTest, ACorruptStoreCountsAsOff) {
  m_home.write(".local/share/com.quillon.desktop/settings.json", "{not json");
  EXPECT_FALSE(appLog::isDebugLoggingEnabled());
}

TEST(EventBusTest, RunsHandlersInOrderAndSurvivesAThrowingOne) {
  EventBus bus;
  std::vector<std::string> calls;
  bus.on("data:saved", [&](const Json& p) { calls.push_back("first " + p.get<std::string>()); });
  // The exception has to stay inside emit, or the third handler would not run and the test itself
  // would end here.
  bus.on("data:saved", [&](const Json&) { throw std::runtime_error("boom"); });
  const auto removeThird = bus.on("data:saved", [&](const Json&) { calls.push_back("third"); });
  bus.on("other", [&](const Json&) { calls.push_back("other"); });

  bus.emit("data:saved", "taxpayer");
  EXPECT_EQ(calls, (std::vector<std::string>{"first taxpayer", "third"}));

  removeThird();
  calls.clear();
  bus.emit("data:saved", "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"first x"}));

  bus.clear();
  calls.clear();
  bus.emit("data:saved", "x");
  bus.emit("other");
  EXPECT_TRUE(calls.empty());
}

TEST(EventBusTest, AHandlerMayUnsubscribeItselfWhileRunning) {
  EventBus bus;
  int count = 0;
  // Declared before the handler is registered, because the lambda captures it by reference and
  // calls it only after the assignment below is done.
  std::function<void()> remove;
  remove = bus.on("e", [&](const Json&) {
    ++count;
    // This changes the bus's handlers while emit is still running one of them, so emit must cope
    // with a handler that disappears under it.
    remove();
  });
  bus.emit("e");
  bus.emit("e");
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace ombrel
