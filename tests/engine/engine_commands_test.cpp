// The engine's commands as the front end calls them through the command table.

#include <gtest/gtest.h>

#include "host/command_table.h"

namespace ombrel {
namespace {

TEST(EngineCommands, RulesThroughTheCommandTable) {
  const CommandTable& table = commandTable();
  const auto rules2024 = table.invoke("tax_rules", Json{{"year", "2024"}});
  ASSERT_TRUE(rules2024.ok()) << rules2024.error();
  EXPECT_EQ((*rules2024)["schemaVersion"], "2024.0.1");
  EXPECT_EQ(table.invoke("tax_rules", Json::object())->at("taxYear"), 2025);
  EXPECT_EQ(table.invoke("tax_rules", Json{{"year", "2023"}}).error(),
            "no rules file for tax year 2023 (supported: 2024, 2025, 2026)");
  EXPECT_FALSE(table.invoke("tax_rules", Json{{"year", "20x5"}}).ok());
  EXPECT_EQ(*table.invoke("supported_tax_years", Json::object()), Json::array({2024, 2025, 2026}));
  EXPECT_EQ(*table.invoke("standard_deduction_for", Json{{"filingStatus", "hoh"}}), 23625);
  EXPECT_EQ(*table.invoke("standard_deduction_for", Json{{"filingStatus", "qss"}}), 15750);
}

}  // namespace
}  // namespace ombrel
