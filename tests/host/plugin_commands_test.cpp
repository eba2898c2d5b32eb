// The page's operations through the one command table: the file-system scope around every
// path, dialogs without a window, opening addresses, the settings store, the log file, host
// event subscriptions, and the bridge's refusals before a command runs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/event_bus.h"
#include "core/process.h"
#include "host/command_table.h"
#include "host/desktop_services.h"
#include "host/fs_scope.h"
#include "host/plugin_support.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

class PluginCommandsTest : public ::testing::Test {
 protected:
  Result<Json> call(const std::string& name, const Json& args = Json::object()) { return commandTable().invoke(name, args); }

  TempDir m_home;
  TempDir m_outside;  // a folder that is not under HOME
  ScopedEnv m_homeEnv{"HOME", m_home.path()};
  ScopedEnv m_dataEnv{"XDG_DATA_HOME", m_home.file(".local/share")};
  ScopedEnv m_desktopEnv{"XDG_DESKTOP_DIR", std::nullopt};
};

struct ScopeRow {
  const char* name;
  std::string path;  // "~/" stands for HOME
  bool allowed;
};

TEST_F(PluginCommandsTest, ScopeAllowsTheHomeFolderAndResolvesLinksBeforeChecking) {
  m_home.write("Taxes/w2.pdf", "pdf");
  m_outside.write("secret.txt", "secret");
  fs::create_directory_symlink(m_outside.path(), m_home.file("escape"));
  fs::create_symlink(m_outside.file("not-yet.txt"), m_home.file("dangling"));
  fs::create_symlink(m_home.file("Taxes/w2.pdf"), m_home.file("inside-link"));

  const std::vector<ScopeRow> rows = {
      {"a file under the home folder", "~/Taxes/w2.pdf", true},
      {"the home folder itself", m_home.path(), true},
      {"a file that does not exist yet", "~/Taxes/new.json", true},
      {"the configuration folder", "~/.ombrel", true},
      {"the desktop", "~/Desktop/scan.png", true},
      {"a link that stays inside", "~/inside-link", true},
      {"the hosts file", "/etc/hosts", false},
      {"a folder outside the home folder", m_outside.file("secret.txt"), false},
      {"a link into a folder outside", "~/escape/secret.txt", false},
      {"a dangling link whose target lies outside", "~/dangling", false},
      {"dot-dot climbing out", "~/Taxes/../../../etc/passwd", false},
      {"a relative path", "Taxes/w2.pdf", false},
  };
  const FsScope scope = applicationFsScope();
  for (const auto& row : rows) {
    const std::string path = row.path.rfind("~/", 0) == 0 ? m_home.file(row.path.substr(2)) : row.path;
    EXPECT_EQ(scope.allows(path), row.allowed) << row.name << ": " << path;
  }
}

TEST_F(PluginCommandsTest, FileOperationsWorkInsideTheScopeAndAreRefusedOutside) {
  const std::string folder = m_home.file("Taxes/data/income");
  ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", folder}, {"options", {{"recursive", true}}}}));
  const std::string file = folder + "/w2.json";
  ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", file}, {"data", "{\"wages\": 1}"}}));
  EXPECT_EQ(call("plugin:fs|exists", {{"path", file}}).value(), true);
  EXPECT_EQ(call("plugin:fs|read_text_file", {{"path", file}}).value(), "{\"wages\": 1}");
  ASSERT_TRUE(call("plugin:fs|copy_file", {{"fromPath", file}, {"toPath", folder + "/copy.json"}}));
  EXPECT_EQ(call("plugin:fs|read_file", {{"path", folder + "/copy.json"}}).value(), "eyJ3YWdlcyI6IDF9");

  fs::create_directory(folder + "/nested");
  const Json entries = call("plugin:fs|read_dir", {{"path", folder}}).value();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (Json{{"name", "copy.json"}, {"isFile", true}, {"isDirectory", false}, {"isSymlink", false}}));
  EXPECT_EQ(entries[1]["name"], "nested");
  EXPECT_EQ(entries[1]["isDirectory"], true);

  // Outside the scope nothing is read, written or even confirmed to exist.
  m_outside.write("hosts", "127.0.0.1 localhost");
  for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
           {"plugin:fs|read_text_file", {{"path", "/etc/hosts"}}},
           {"plugin:fs|exists", {{"path", "/etc/hosts"}}},
           {"plugin:fs|write_text_file", {{"path", m_outside.file("x.txt")}, {"data", "x"}}},
           {"plugin:fs|copy_file", {{"fromPath", m_outside.file("hosts")}, {"toPath", m_home.file("hosts")}}},
           {"plugin:fs|read_dir", {{"path", m_outside.path()}}},
           {"plugin:fs|mkdir", {{"path", m_outside.file("new")}}},
       }) {
    const auto refused = call(name, args);
    ASSERT_FALSE(refused) << name;
    EXPECT_NE(refused.error().find("forbidden path"), std::string::npos) << name << ": " << refused.error();
  }
  EXPECT_FALSE(fs::exists(m_outside.file("x.txt")));
  EXPECT_FALSE(fs::exists(m_home.file("hosts")));
}

// The page may read the home folder, but writing a shell start-up file or a key into ~/.ssh
// would let it run code at the next login: writes stay out of the home folder's dot-entries.
TEST_F(PluginCommandsTest, WritesNeverReachTheHomeFoldersHiddenFilesExceptOurOwn) {
  m_home.write(".bashrc", "# the user's own");
  const std::vector<ScopeRow> rows = {
      {"a shell start-up file", "~/.bashrc", false},
      {"a new shell start-up file", "~/.profile", false},
      {"a key in ~/.ssh", "~/.ssh/authorized_keys", false},
      {"another program's settings", "~/.config/autostart/x.desktop", false},
      {"the product's configuration folder", "~/.ombrel/notes.txt", true},
      {"the product's data folder", "~/.local/share/com.quillon.desktop/notes.txt", true},
      {"a workspace document", "~/Taxes/data/notes.txt", true},
      {"a hidden file inside a workspace", "~/Taxes/.notes.txt", true},
  };
  for (const auto& row : rows) {
    const std::string path = m_home.file(row.path.substr(2));
    fs::create_directories(fs::path(path).parent_path());
    const auto written = call("plugin:fs|write_text_file", {{"path", path}, {"data", "echo hi"}});
    if (row.allowed) {
      EXPECT_TRUE(written) << row.name << ": " << written.error();
    } else {
      ASSERT_FALSE(written) << row.name;
      EXPECT_NE(written.error().find("forbidden path"), std::string::npos) << row.name;
      EXPECT_FALSE(call("plugin:fs|mkdir", {{"path", path + ".d"}})) << row.name;
      EXPECT_FALSE(call("plugin:fs|copy_file", {{"fromPath", m_home.file(".bashrc")}, {"toPath", path}})) << row.name;
    }
  }
  EXPECT_EQ(testing::readFile(m_home.file(".bashrc")), "# the user's own");
  EXPECT_EQ(call("plugin:fs|read_text_file", {{"path", m_home.file(".bashrc")}}).value(), "# the user's own");
}

TEST_F(PluginCommandsTest, ReadingAFolderOrAFifoIsAnErrorNotAnEmptyText) {
  fs::create_directories(m_home.file("Taxes"));
  ::mkfifo(m_home.file("pipe").c_str(), 0600);
  for (const auto& [path, reason] : std::vector<std::pair<std::string, std::string>>{
           {m_home.file("Taxes"), "it is a folder"}, {m_home.file("pipe"), "it is not a regular file"}}) {
    for (const char* command : {"plugin:fs|read_text_file", "plugin:fs|read_file"}) {
      const auto read = call(command, {{"path", path}});
      ASSERT_FALSE(read) << command << " " << path;
      EXPECT_EQ(read.error(), "Failed to read " + path + ": " + reason);
    }
  }
}

TEST_F(PluginCommandsTest, WatchReportsAChangedFileOnItsChannel) {
  const std::string file = m_home.file("2025-checklist.md");
  m_home.write("2025-checklist.md", "- [ ] W-2");
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Json> events;
  const auto unsubscribe = eventBus().on("watch-test-channel", [&](const Json& payload) {
    std::lock_guard lock(mutex);
    events.push_back(payload);
    arrived.notify_all();
  });
  const auto rid = call("plugin:fs|watch",
                        {{"paths", Json::array({file})}, {"options", {{"delayMs", 50}}}, {"onEvent", "watch-test-channel"}});
  ASSERT_TRUE(rid) << rid.error();
  // Let the watch take its first look, then change the size so even a coarse clock sees it.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  m_home.write("2025-checklist.md", "- [x] W-2\n- [ ] 1099-INT");
  {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !events.empty(); });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["type"], "modify");
    EXPECT_EQ(events.front()["paths"], Json::array({file}));
  }
  EXPECT_TRUE(call("plugin:fs|unwatch", {{"rid", rid.value()}}));
  EXPECT_FALSE(call("plugin:fs|unwatch", {{"rid", rid.value()}}));
  unsubscribe();

  EXPECT_FALSE(call("plugin:fs|watch", {{"paths", Json::array({"/etc"})}, {"onEvent", "x"}}));
}

TEST_F(PluginCommandsTest, SettingsStoreKeepsValuesInTheApplicationDataFolder) {
  const auto rid = call("plugin:store|load", {{"path", "settings.json"}});
  ASSERT_TRUE(rid) << rid.error();
  EXPECT_EQ(call("plugin:store|get", {{"rid", rid.value()}, {"key", "theme"}}).value(), nullptr);
  ASSERT_TRUE(call("plugin:store|set", {{"rid", rid.value()}, {"key", "theme"}, {"value", "dark"}}));
  ASSERT_TRUE(call("plugin:store|save", {{"rid", rid.value()}}));
  EXPECT_EQ(Json::parse(testing::readFile(m_home.file(".local/share/com.quillon.desktop/settings.json")))["theme"], "dark");
  EXPECT_EQ(call("plugin:store|load", {{"path", "settings.json"}}).value(), rid.value());
  EXPECT_EQ(call("plugin:store|get", {{"rid", rid.value()}, {"key", "theme"}}).value(), "dark");

  for (const char* name : {"../escape.json", "/etc/settings.json", "a/b.json", ".."}) {
    EXPECT_FALSE(call("plugin:store|load", {{"path", name}})) << name;
  }
  EXPECT_FALSE(call("plugin:store|get", {{"rid", 987654}, {"key", "theme"}}));
}

TEST_F(PluginCommandsTest, LogOperationAppendsToTheLogFile) {
  ASSERT_TRUE(call("plugin:log|log", {{"level", 5}, {"message", "[app] could not load"}}));
  ASSERT_TRUE(call("plugin:log|log", {{"level", "info"}, {"message", "second"}, {"location", "settings"}}));
  const std::string text = testing::readFile(m_home.file(".local/share/com.quillon.desktop/logs/ombrel.log"));
  EXPECT_NE(text.find("[ERROR] [app] could not load\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[INFO][settings] second\n"), std::string::npos) << text;
}

TEST_F(PluginCommandsTest, PathsDialogsAndEventsWithoutAWindow) {
  EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", "home"}}).value(), m_home.path());
  EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", "appLog"}}).value(),
            m_home.file(".local/share/com.quillon.desktop/logs"));
  EXPECT_FALSE(call("plugin:path|resolve_directory", {{"directory", "root"}}));

  for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
           {"plugin:dialog|open", {{"options", {{"directory", true}}}}},
           {"plugin:dialog|confirm", {{"message", "Delete?"}}},
       }) {
    const auto refused = call(name, args);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error(), kDialogsUnavailable);
  }

  const auto id = call("plugin:event|listen", {{"event", "ocr-install-log"}, {"handler", 7}});
  ASSERT_TRUE(id);
  EXPECT_TRUE(call("plugin:event|unlisten", {{"event", "ocr-install-log"}, {"eventId", id.value()}}));
}

TEST_F(PluginCommandsTest, ThePagePublishesScreenRequestsButNotCoreAnnouncements) {
  std::vector<Json> navigations;
  const auto stop = eventBus().on(events::kNavigateTo, [&](const Json& payload) { navigations.push_back(payload); });
  bool saved = false;
  const auto stopSaved = eventBus().on(events::kDataSaved, [&](const Json&) { saved = true; });

  EXPECT_TRUE(call("plugin:event|emit", {{"event", "navigate:to"}, {"payload", "review:credits"}}));
  EXPECT_TRUE(call("plugin:event|emit", {{"event", "export:open"}}));
  const auto refused = call("plugin:event|emit", {{"event", "data:saved"}, {"payload", {{"name", "taxpayer"}}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "event `data:saved` cannot be emitted by the page");
  stop();
  stopSaved();

  EXPECT_EQ(navigations, std::vector<Json>{"review:credits"});
  EXPECT_FALSE(saved);
}

TEST_F(PluginCommandsTest, OnlyAddressesAndScopedFilesCanBeOpened) {
  m_home.write("Ombrel-2025-Return/README.txt", "x");
  const FsScope scope = applicationFsScope();
  const std::vector<std::pair<std::string, bool>> rows = {
      {"https://www.irs.gov/forms", true},
      {"mailto:help@example.com", true},
      {"tel:+18005551212", true},
      {m_home.file("Ombrel-2025-Return"), true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/etc/hosts", false},
      {m_home.file("missing.pdf"), false},
      {"Ombrel-2025-Return", false},
      {"https://", false},
      {"https://example.com/\nsecond", false},
  };
  for (const auto& [target, allowed] : rows) EXPECT_EQ(checkOpenTarget(target, scope).ok(), allowed) << target;
}

TEST_F(PluginCommandsTest, BridgeRefusesBadRequestsBeforeTheCommandRuns) {
  const auto missingKey = call("store_api_key", {{"service", "anthropic"}});
  ASSERT_FALSE(missingKey);
  EXPECT_NE(missingKey.error().find("store_api_key"), std::string::npos);
  EXPECT_NE(missingKey.error().find("key"), std::string::npos);
  EXPECT_FALSE(call("plugin:fs|read_text_file", {{"path", 42}}));
  EXPECT_FALSE(call("no_such_command"));
}

TEST_F(PluginCommandsTest, ProjectRootIsTheCurrentFolderOrADotWhenItIsGone) {
  const fs::path before = fs::current_path();
  {
    TempDir doomed;
    fs::current_path(doomed.path());
    EXPECT_EQ(call("get_project_root").value(), fs::current_path().string());
    fs::remove_all(doomed.path());
    EXPECT_EQ(call("get_project_root").value(), ".");
  }
  fs::current_path(before);
}

}  // namespace
}  // namespace ombrel

namespace ombrel {
namespace {

// Programs are reached only by allow-list entry; a stand-in `claude` sits first on PATH.
class ShellCommandsTest : public PluginCommandsTest {
 protected:
  void SetUp() override {
    m_tools.write("claude",
                  "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'claude 9.9'; exit 0; fi\n"
                  "echo \"model $5\"\necho 'thinking' >&2\necho \"prompt $6\"\nexit 3\n");
    fs::permissions(m_tools.file("claude"), fs::perms::owner_all);
    // Prints the image path it was given, as the recognition script prints the page's text.
    m_tools.write("python3", "#!/bin/sh\nprintf '%s\\n' \"$3\"\n");
    fs::permissions(m_tools.file("python3"), fs::perms::owner_all);
  }
  TempDir m_tools;
  ScopedEnv m_path{"PATH", m_tools.path() + ":" + std::string(std::getenv("PATH"))};
};

TEST_F(ShellCommandsTest, ExecuteRunsOnlyAllowListedEntriesWithMatchingArguments) {
  const std::string script = "import sys\n# pytesseract.image_to_string is what the real script calls\nprint(sys.argv[1])";
  const std::string image = m_home.file("Scans/w2 page 1.png");
  struct Row {
    const char* name;
    std::string program;
    Json args;
    bool runs;
  };
  const std::vector<Row> rows = {
      {"a command name instead of an entry", "python3", Json::array({"-c", script, image}), false},
      {"the recognition script on a home image", "python3-ocr-script", Json::array({image}), true},
      {"a script of the page's own", "python3-ocr-script", Json::array({"-c", script, image}), false},
      {"an image path with a semicolon", "python3-ocr-script", Json::array({image + ";rm -rf ~"}), false},
      {"an image path with a dollar sign", "python3-ocr-script", Json::array({m_home.file("$HOME.png")}), false},
      {"claude with only --version", "claude", Json::array({"--version"}), false},
      {"the version entry", "claude-version", Json::array({"--version"}), true},
  };
  for (const auto& row : rows) {
    const auto result = call("plugin:shell|execute", {{"program", row.program}, {"args", row.args}});
    EXPECT_EQ(result.ok(), row.runs) << row.name << ": " << result.error();
  }
  const Json version = call("plugin:shell|execute", {{"program", "claude-version"}, {"args", {"--version"}}}).value();
  EXPECT_EQ(version, (Json{{"code", 0}, {"signal", nullptr}, {"stdout", "claude 9.9\n"}, {"stderr", ""}}));
  const Json ocr = call("plugin:shell|execute", {{"program", "python3-ocr-script"}, {"args", rows[1].args}}).value();
  EXPECT_EQ(ocr["stdout"], image + "\n");
}

TEST_F(ShellCommandsTest, SpawnStreamsLinesThenTheExitOnTheCallersChannel) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Json> events;
  const auto unsubscribe = eventBus().on("spawn-test-channel", [&](const Json& payload) {
    std::lock_guard lock(mutex);
    events.push_back(payload);
    arrived.notify_all();
  });
  const Json args = Json::array({"--print", "--output-format", "text", "--model", "claude-sonnet-4", "What is a W-2?"});
  const auto run = call("plugin:shell|spawn", {{"program", "claude"}, {"args", args}, {"onEvent", "spawn-test-channel"}});
  ASSERT_TRUE(run) << run.error();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return !events.empty() && events.back()["event"] == "Terminated"; }));
  }
  unsubscribe();
  std::vector<Json> stdoutLines;
  for (const auto& event : events) {
    if (event["event"] == "Stdout") stdoutLines.push_back(event["payload"]);
  }
  EXPECT_EQ(stdoutLines, (std::vector<Json>{"model claude-sonnet-4", "prompt What is a W-2?"}));
  EXPECT_EQ(events.back()["payload"], (Json{{"code", 3}, {"signal", nullptr}}));

  // "--version" is not a streaming argument: refused before anything starts.
  EXPECT_FALSE(call("plugin:shell|spawn", {{"program", "claude"}, {"args", {"--version"}}, {"onEvent", "x"}}));
}

}  // namespace
}  // namespace ombrel
