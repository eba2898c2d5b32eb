#include "frame/app_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "frame/workspace_store.h"
#include "host/key_store.h"
#include "host/native_config_host.h"
#include "support/secret_service_session.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

testing::SecretServiceSession& session() {
  static testing::SecretServiceSession instance;
  return instance;
}

class AppConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session().started()) << session().failure();
    for (const char* service : {"anthropic", "openrouter", "gemini"}) (void)m_keys.remove(service);
  }
  Json fileContent() const { return Json::parse(testing::readFile(m_home.file(".ombrel/config.json"))); }

  TempDir m_home;
  ScopedEnv m_homeEnv{"HOME", m_home.path()};
  SecretServiceKeyStore m_keys;
  NativeConfigHost m_host{m_keys};
  WorkspaceStore m_workspace{m_home.file("Taxes")};
  AppConfigStore m_config{m_host, m_workspace, 2026};
};

TEST_F(AppConfigTest, FirstRunGivesTheDefaults) {
  const Json record = m_config.load();
  EXPECT_EQ(record, AppConfigStore::defaults(2026));
  EXPECT_EQ(record["taxYear"], 2025);
  EXPECT_FALSE(record.contains("aiConsentGiven"));
  EXPECT_FALSE(m_config.isOnboarded());
  EXPECT_FALSE(std::filesystem::exists(m_home.file(".ombrel/config.json")));
}

TEST_F(AppConfigTest, KeysMoveToTheKeyStoreAndNeverReachTheFile) {
  Json record = m_config.load();
  record["geminiApiKey"] = "g-123";
  record["customSetting"] = "kept";
  ASSERT_TRUE(m_config.save(record).ok());
  EXPECT_EQ(m_keys.get("gemini").value(), std::optional<std::string>("g-123"));
  const Json file = fileContent();
  EXPECT_FALSE(file.contains("geminiApiKey"));
  EXPECT_EQ(file["customSetting"], "kept");
  EXPECT_EQ(testing::permissionBits(m_home.file(".ombrel/config.json")), 0600u);
  EXPECT_EQ(m_config.load()["geminiApiKey"], "g-123");  // the in-memory record keeps it

  record["geminiApiKey"] = "";
  ASSERT_TRUE(m_config.save(record).ok());
  EXPECT_EQ(m_keys.get("gemini").value(), std::nullopt);
}

TEST_F(AppConfigTest, AStoredKeyWinsOverOneLeftInAnOldFile) {
  m_home.write(".ombrel/config.json", R"({"anthropicApiKey": "old-file-key", "onboarded": true, "extra": 1})");
  ASSERT_TRUE(m_keys.store("anthropic", "store-key").ok());
  const Json record = m_config.load();
  EXPECT_EQ(record["anthropicApiKey"], "store-key");
  EXPECT_EQ(record["onboarded"], true);
  EXPECT_EQ(record["extra"], 1);
  EXPECT_EQ(record["theme"], "system");
}

TEST_F(AppConfigTest, BothOpenRouterSpellingsMoveTogether) {
  ASSERT_TRUE(m_config.setValue("openRouterApiKey", Json("or-1")).ok());
  const Json record = m_config.load();
  EXPECT_EQ(record["openrouterApiKey"], "or-1");
  EXPECT_EQ(record["openRouterApiKey"], "or-1");
  EXPECT_EQ(m_keys.get("openrouter").value(), std::optional<std::string>("or-1"));
  EXPECT_FALSE(fileContent().contains("openrouterApiKey"));

  ASSERT_TRUE(m_config.setValue("theme", Json("dark")).ok());
  ASSERT_TRUE(m_config.setValue("aiModel", Json("claude-x")).ok());
  ASSERT_TRUE(m_config.setValue("aiModel", std::nullopt).ok());
  EXPECT_EQ(fileContent()["theme"], "dark");
  EXPECT_FALSE(fileContent().contains("aiModel"));
}

TEST_F(AppConfigTest, ACorruptFileGivesDefaultsUntilTheNextSaveReplacesIt) {
  m_home.write(".ombrel/config.json", "{broken");
  EXPECT_EQ(m_config.load()["onboarded"], false);
  ASSERT_TRUE(m_config.setValue("theme", Json("light")).ok());
  EXPECT_EQ(fileContent()["theme"], "light");
  EXPECT_EQ(fileContent()["mode"], "document-prep");
}

TEST_F(AppConfigTest, MigratesTheLegacyFileOnce) {
  m_home.write("Taxes/data/app-config.json", R"({"onboarded": true, "workingDirectory": "/w"})");
  EXPECT_TRUE(m_config.isOnboarded());
  EXPECT_EQ(fileContent()["workingDirectory"], "/w");
  EXPECT_TRUE(std::filesystem::exists(m_home.file("Taxes/data/app-config.json")));
}

TEST_F(AppConfigTest, OnboardingAndDrafts) {
  m_config.saveOnboardingDraft(Json(2), Json{{"mode", "full-service"}}, "2026-01-02T03:04:05.000Z");
  EXPECT_EQ(m_config.loadOnboardingDraft(),
            (Json{{"step", 2}, {"data", {{"mode", "full-service"}}}, {"updatedAt", "2026-01-02T03:04:05.000Z"}}));
  m_config.completeOnboarding("/Users/a/Taxes", "full-service", 2025);
  const Json file = fileContent();
  EXPECT_EQ(file["onboarded"], true);
  EXPECT_EQ(file["workingDirectory"], "/Users/a/Taxes");
  EXPECT_EQ(file["onboardingDraft"], nullptr);
  EXPECT_TRUE(m_config.isOnboarded());
}

TEST_F(AppConfigTest, ResetDeletesTheKeysAndTheFile) {
  ASSERT_TRUE(m_config.setValue("anthropicApiKey", Json("a-key")).ok());
  ASSERT_TRUE(m_config.reset().ok());
  EXPECT_EQ(m_keys.get("anthropic").value(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(m_home.file(".ombrel/config.json")));
  EXPECT_FALSE(m_config.load().contains("anthropicApiKey"));
}

TEST(AppConfigWithFailingKeyStore, TheFileStillHasNoKey) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  home.write("security", "#!/bin/sh\nexit 1\n");
  std::filesystem::permissions(home.file("security"), std::filesystem::perms(0755));
  SecurityToolKeyStore keys(home.file("security"));
  NativeConfigHost host(keys);
  WorkspaceStore workspace(home.path());
  AppConfigStore config(host, workspace, 2026);
  Json record = config.load();
  record["geminiApiKey"] = "g-123";
  // The failure is reported, not logged away: the page shows it where the key was typed.
  const Status saved = config.save(record);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().rfind("The API key (geminiApiKey) could not be saved in the system key store: ", 0), 0u)
      << saved.error();
  EXPECT_NE(saved.error().find("Start the keyring"), std::string::npos);
  EXPECT_NE(saved.error().find("keep the key for this session only"), std::string::npos);
  const Json file = Json::parse(testing::readFile(home.file(".ombrel/config.json")));
  EXPECT_FALSE(file.contains("geminiApiKey"));
  EXPECT_EQ(file["geminiVoice"], "Zephyr");
  // Kept for this session; saving something else does not report the same key again.
  EXPECT_EQ(config.load()["geminiApiKey"], "g-123");
  EXPECT_TRUE(config.setValue("theme", Json("dark")).ok());
  EXPECT_EQ(config.load()["geminiApiKey"], "g-123");
  EXPECT_FALSE(config.setValue("anthropicApiKey", Json("a-1")).ok());
  // Saving the kept key again ("Try again") tries the key store again and tells the truth.
  EXPECT_FALSE(config.setValue("geminiApiKey", Json("g-123")).ok());
}

// Two stores stand for the window and a browser-mode server on the same HOME: each has its own
// cache and its own mutex, so only the configuration file's lock keeps their changes apart.
TEST_F(AppConfigTest, ParallelChangesOfDistinctKeysFromTwoStoresAllSurvive) {
  AppConfigStore other{m_host, m_workspace, 2026};
  constexpr int kKeys = 40;
  std::vector<std::thread> writers;
  for (int i = 0; i < kKeys; ++i) {
    AppConfigStore& store = i % 2 == 0 ? m_config : other;
    writers.emplace_back([&store, i] { (void)store.setValue("key" + std::to_string(i), Json(i)); });
  }
  for (auto& writer : writers) writer.join();
  const Json file = fileContent();
  for (int i = 0; i < kKeys; ++i) EXPECT_EQ(file.value("key" + std::to_string(i), -1), i) << i;
}

}  // namespace
}  // namespace ombrel
