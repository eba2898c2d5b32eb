#include "host/key_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/command_table.h"
#include "support/secret_service_session.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// A stand-in for the macOS `security` tool: it keeps items as files, records every call's
// arguments and standard input, and fails with STANDIN_EXIT when that is set.
constexpr const char* kSecurityStandIn = R"SH(#!/bin/sh
dir="$(dirname "$0")"
printf '%s\n' "$*" >> "$dir/calls.log"
[ -n "$STANDIN_EXIT" ] && exit "$STANDIN_EXIT"
service=""
prev=""
for a in "$@"; do [ "$prev" = "-s" ] && service="$a"; prev="$a"; done
case "$1" in
  add-generic-password)
    IFS= read -r first; IFS= read -r second
    printf '%s' "$first" > "$dir/item-$service"
    printf '%s|%s\n' "$first" "$second" >> "$dir/stdin.log" ;;
  find-generic-password)
    [ -f "$dir/item-$service" ] || exit 44
    cat "$dir/item-$service"; echo ;;
  delete-generic-password)
    [ -f "$dir/item-$service" ] || exit 44
    rm "$dir/item-$service" ;;
esac
)SH";

class SecurityToolKeyStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir.write("security", kSecurityStandIn);
    std::filesystem::permissions(m_dir.file("security"), std::filesystem::perms(0755));
  }
  TempDir m_dir;
};

TEST_F(SecurityToolKeyStoreTest, HandsTheKeyOverOnStandardInputNeverAsAnArgument) {
  SecurityToolKeyStore store(m_dir.file("security"));
  ASSERT_TRUE(store.store("anthropic", "sk-secret  ").ok());
  const std::string calls = testing::readFile(m_dir.file("calls.log"));
  EXPECT_EQ(calls, "add-generic-password -U -a ombrel -s anthropic -w\n");
  EXPECT_EQ(calls.find("sk-secret"), std::string::npos);
  EXPECT_EQ(testing::readFile(m_dir.file("stdin.log")), "sk-secret  |sk-secret  \n");

  // Read back trimmed; a missing item is nothing, not an error.
  EXPECT_EQ(store.get("anthropic").value(), std::optional<std::string>("sk-secret"));
  EXPECT_EQ(store.get("gemini").value(), std::nullopt);

  // An empty key deletes the item, and deleting a missing item succeeds.
  ASSERT_TRUE(store.store("anthropic", "").ok());
  EXPECT_EQ(store.get("anthropic").value(), std::nullopt);
  EXPECT_TRUE(store.remove("anthropic").ok());
}

TEST_F(SecurityToolKeyStoreTest, ReportsARefusalAndAMissingTool) {
  SecurityToolKeyStore store(m_dir.file("security"));
  {
    ScopedEnv fail("STANDIN_EXIT", "1");
    EXPECT_EQ(store.store("gemini", "k").error(), "Keychain store failed with exit code Some(1)");
    EXPECT_EQ(store.get("gemini").value(), std::nullopt);
    EXPECT_TRUE(store.remove("gemini").ok());
  }
  SecurityToolKeyStore missing(m_dir.file("no-such-tool"));
  EXPECT_EQ(missing.store("gemini", "k").error(), "Failed to run " + m_dir.file("no-such-tool") + ": No such file or directory");
  EXPECT_EQ(missing.get("gemini").error(), "Failed to run " + m_dir.file("no-such-tool") + ": No such file or directory");
  EXPECT_TRUE(missing.remove("gemini").ok());
}

TEST(ServiceIdentifier, AcceptsOnlyAsciiLettersDigitsDotUnderscoreDash) {
  const std::pair<const char*, bool> cases[] = {
      {"anthropic", true}, {"open-router_2.x", true}, {"", false},    {"open router", false},
      {"a/b", false},      {"caf\xC3\xA9", false},    {"a;b", false}, {"$(id)", false},
  };
  SecurityToolKeyStore store("/nonexistent/security");
  for (const auto& [service, valid] : cases) {
    EXPECT_EQ(isValidServiceIdentifier(service), valid) << service;
    if (!valid) {
      EXPECT_EQ(store.store(service, "k").error(), kInvalidServiceMessage);
      EXPECT_EQ(store.get(service).error(), kInvalidServiceMessage);
      EXPECT_EQ(store.remove(service).error(), kInvalidServiceMessage);
    }
  }
}

testing::SecretServiceSession& session() {
  static testing::SecretServiceSession instance;
  return instance;
}

class SecretServiceKeyStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session().started()) << session().failure();
  }
};

TEST_F(SecretServiceKeyStoreTest, StoresReadsAndDeletesInARealSecretService) {
  SecretServiceKeyStore store;
  EXPECT_EQ(store.get("openrouter").value(), std::nullopt);
  ASSERT_TRUE(store.store("openrouter", "or-key-1 ").ok());
  EXPECT_EQ(store.get("openrouter").value(), std::optional<std::string>("or-key-1"));
  ASSERT_TRUE(store.store("openrouter", "or-key-2").ok());  // replaces, not duplicates
  EXPECT_EQ(store.get("openrouter").value(), std::optional<std::string>("or-key-2"));
  EXPECT_EQ(store.get("gemini").value(), std::nullopt);

  ASSERT_TRUE(store.store("openrouter", "").ok());
  EXPECT_EQ(store.get("openrouter").value(), std::nullopt);
  EXPECT_TRUE(store.remove("openrouter").ok());
}

TEST_F(SecretServiceKeyStoreTest, CommandsReachTheKeyStoreOnlyWithValidArguments) {
  const auto& table = commandTable();
  const auto missingKey = table.invoke("store_api_key", Json{{"service", "gemini"}});
  ASSERT_FALSE(missingKey.ok());
  EXPECT_EQ(missingKey.error(), "invalid args `key` for command `store_api_key`: command store_api_key missing required key key");
  const auto numericKey = table.invoke("store_api_key", Json{{"service", "gemini"}, {"key", 42}});
  EXPECT_EQ(numericKey.error(), "invalid args `key` for command `store_api_key`: invalid type: expected a string");
  EXPECT_EQ(table.invoke("get_api_key", Json{{"service", "bad service"}}).error(), kInvalidServiceMessage);
  EXPECT_EQ(table.invoke("no_such_command", Json::object()).error(), "command no_such_command not found");

  ASSERT_TRUE(table.invoke("store_api_key", Json{{"service", "gemini"}, {"key", "g-key"}}).ok());
  EXPECT_EQ(table.invoke("get_api_key", Json{{"service", "gemini"}}).value(), Json("g-key"));
  ASSERT_TRUE(table.invoke("store_api_key", Json{{"service", "gemini"}, {"key", ""}}).ok());
  EXPECT_EQ(table.invoke("get_api_key", Json{{"service", "gemini"}}).value(), Json(nullptr));
  EXPECT_TRUE(table.invoke("delete_api_key", Json{{"service", "gemini"}}).ok());
}

}  // namespace
}  // namespace ombrel
