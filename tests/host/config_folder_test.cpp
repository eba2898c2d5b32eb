#include "host/config_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/command_table.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::permissionBits;
using testing::ScopedEnv;
using testing::TempDir;

TEST(ConfigFolder, CreatesThePrivateFolderButNotTheFile) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  const auto path = commandTable().invoke("get_user_config_path", Json::object());
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(path->get<std::string>(), home.path() + "/.ombrel/config.json");
  EXPECT_EQ(permissionBits(home.file(".ombrel")), 0700u);
  EXPECT_FALSE(std::filesystem::exists(home.file(".ombrel/config.json")));
}

TEST(ConfigFolder, TightensLoosenedBitsOnEveryCall) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  home.write(".ombrel/config.json", "{}");
  std::filesystem::permissions(home.file(".ombrel"), std::filesystem::perms(0755));
  std::filesystem::permissions(home.file(".ombrel/config.json"), std::filesystem::perms(0644));
  const auto dir = commandTable().invoke("get_user_config_dir", Json::object());
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(dir->get<std::string>(), home.path() + "/.ombrel");
  EXPECT_EQ(permissionBits(home.file(".ombrel")), 0700u);
  EXPECT_EQ(permissionBits(home.file(".ombrel/config.json")), 0600u);
}

TEST(ConfigFolder, AFileInPlaceOfTheFolderIsReturnedAsIs) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  home.write(".ombrel", "not a folder");
  const auto path = userConfigFilePath();
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(*path, home.path() + "/.ombrel/config.json");
  EXPECT_EQ(permissionBits(home.file(".ombrel")), 0700u);
}

TEST(ConfigFolder, ReportsAMissingHome) {
  ScopedEnv env("HOME", std::nullopt);
  for (const char* command : {"get_user_config_dir", "get_user_config_path", "reset_user_config"}) {
    const auto result = commandTable().invoke(command, Json::object());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().rfind("HOME not set: ", 0), 0u) << command;
  }
}

TEST(ConfigFolder, ResetDeletesOnlyTheFile) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  EXPECT_TRUE(commandTable().invoke("reset_user_config", Json::object()).ok());  // nothing to delete
  EXPECT_FALSE(std::filesystem::exists(home.file(".ombrel")));
  home.write(".ombrel/config.json", "{}");
  EXPECT_TRUE(commandTable().invoke("reset_user_config", Json::object()).ok());
  EXPECT_FALSE(std::filesystem::exists(home.file(".ombrel/config.json")));
  EXPECT_TRUE(std::filesystem::exists(home.file(".ombrel")));
}

TEST(ConfigFolder, ReportsAFileThatCannotBeRemoved) {
  TempDir home;
  ScopedEnv env("HOME", home.path());
  home.write(".ombrel/config.json/inner", "a folder named like the file");
  const auto result = commandTable().invoke("reset_user_config", Json::object());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("Failed to remove \"" + home.path() + "/.ombrel/config.json\": ", 0), 0u);
}

TEST(CommandTable, ProjectRootFallsBackToDotWhenTheFolderIsGone) {
  const auto here = commandTable().invoke("get_project_root", Json::object());
  EXPECT_EQ(here->get<std::string>(), std::filesystem::current_path().string());

  const auto previous = std::filesystem::current_path();
  {
    TempDir doomed;
    std::filesystem::current_path(doomed.path());
  }
  const auto gone = commandTable().invoke("get_project_root", Json::object());
  std::filesystem::current_path(previous);
  EXPECT_EQ(gone->get<std::string>(), ".");
}

}  // namespace
}  // namespace ombrel
