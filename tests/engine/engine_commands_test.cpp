// The engine's commands as the front end calls them through the command table.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/event_bus.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

TEST(EngineCommands, RulesThroughTheCommandTable) {
  const CommandTable& table = commandTable();
  const auto rules2024 = table.invoke("tax_rules", Json{{"year", "2024"}});
  ASSERT_TRUE(rules2024.ok()) << rules2024.error();
  EXPECT_EQ((*rules2024)["schemaVersion"], "2024.1.0");
  EXPECT_EQ(table.invoke("tax_rules", Json::object())->at("taxYear"), 2025);
  EXPECT_EQ(table.invoke("tax_rules", Json{{"year", "2023"}}).error(),
            "no rules file for tax year 2023 (supported: 2024, 2025, 2026)");
  EXPECT_FALSE(table.invoke("tax_rules", Json{{"year", "20x5"}}).ok());
  EXPECT_EQ(*table.invoke("supported_tax_years", Json::object()), Json::array({2024, 2025, 2026}));
  EXPECT_EQ(*table.invoke("standard_deduction_for", Json{{"filingStatus", "hoh"}}), 23625);
  EXPECT_EQ(*table.invoke("standard_deduction_for", Json{{"filingStatus", "qss"}}), 15750);
}

// The summary card recomputes on every "data:saved": computing must not announce one itself.
TEST(EngineCommands, ComputeReturnAnswersWithoutAnnouncingASave) {
  const testing::TempDir workspace;
  std::filesystem::copy(testing::fixturePath("returns/w2-owes/data"), workspace.file("data"),
                        std::filesystem::copy_options::recursive);
  const std::string previousRoot = currentWorkspace().root();
  currentWorkspace().setRoot(workspace.path());
  int saves = 0;
  const auto stop = eventBus().on(events::kDataSaved, [&](const Json&) { ++saves; });

  const auto computed = commandTable().invoke("compute_return", Json::object());
  stop();
  currentWorkspace().setRoot(previousRoot);

  ASSERT_TRUE(computed.ok()) << computed.error();
  EXPECT_EQ(computed->at("federal").at("refundOrOwed"), -75);  // tax 5,075 from the Tax Table
  EXPECT_EQ(computed->at("residentState"), "SC");
  EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace ombrel
