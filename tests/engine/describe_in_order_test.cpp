// Reading a record straight from its text gives the record JsonReader gives, or gives up and
// leaves the text to it: the rules files themselves, and texts changed in the ways that must
// send the reading back to the JSON tree.

#include "engine/describe_in_order.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/atomic_file.h"
#include "core/json_parse.h"
#include "engine/tax_rules.h"
#include "engine/tax_rules_description.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

std::optional<TaxRules> readInOrder(const std::string& text) {
  return described::InOrderTextReader::read<TaxRules>(text);
}

// The record JsonReader reads from the same text, as JSON, or the reason it refuses it.
Result<Json> readByTree(const std::string& text) {
  const auto document = parseJson(text);
  if (!document) return Result<Json>::failure(document.error());
  const auto rules = parseTaxRules(*document);
  if (!rules) return Result<Json>::failure(rules.error());
  return Result<Json>::success(toJson(*rules));
}

TEST(InOrderTextReader, ReadsEveryRulesFileAsTheTreeReaderDoes) {
  for (const int year : supportedTaxYears()) {
    const std::string path = std::string(OMBREL_SOURCE_DIR) + "/src/engine/rules/tax-rules-" + std::to_string(year) + ".json";
    const auto text = readRegularFile(path);
    ASSERT_TRUE(text.ok()) << path;
    const auto fast = readInOrder(*text);
    ASSERT_TRUE(fast.has_value()) << year << ": the file's keys are not in the described order";
    EXPECT_EQ(toJson(*fast), readByTree(*text).value()) << year;
  }
}

TEST(InOrderTextReader, GivesUpOrAgreesWithTheTreeReader) {
  const Json valid = toJson(**rulesForYear(2025));
  struct Case {
    const char* situation;
    std::function<void(Json&)> change;
    bool readInOrder;  // whether the text is still read straight
  };
  const Case cases[] = {
      {"unchanged", [](Json&) {}, true},
      {"keys of a record in another order",
       [](Json& d) {
         Json fica = d["fica"];
         Json reordered = Json::object();
         for (auto it = fica.items().begin(); it != fica.items().end(); ++it) {
           if (it.key() != "socialSecurityRate") reordered[it.key()] = it.value();
         }
         reordered["socialSecurityRate"] = fica["socialSecurityRate"];
         d["fica"] = reordered;
       },
       false},
      {"a key the list does not name", [](Json& d) { d["fica"]["note"] = "dropped"; }, false},
      {"a required value missing", [](Json& d) { d.erase("niit"); }, false},
      {"a required value null", [](Json& d) { d["niit"] = nullptr; }, false},
      {"a number as text", [](Json& d) { d["federalBrackets"]["mfj"][2]["rate"] = "0.22"; }, false},
      {"a fractional year", [](Json& d) { d["taxYear"] = 2025.5; }, false},
      {"a year past any int", [](Json& d) { d["taxYear"] = 1e12; }, false},
      {"South Carolina unknown", [](Json& d) { d["southCarolina"] = nullptr; }, true},
      {"a bound over the sentinel floor", [](Json& d) { d["federalBrackets"]["single"][6]["max"] = 5e307; }, true},
      {"an empty changelog", [](Json& d) { d["changelog"] = Json::array(); }, true},
      {"brackets that are no list", [](Json& d) { d["federalBrackets"]["hoh"] = Json::object(); }, false},
  };
  for (const auto& c : cases) {
    Json document = valid;
    c.change(document);
    const std::string text = toDocumentText(document);
    const auto fast = readInOrder(text);
    EXPECT_EQ(fast.has_value(), c.readInOrder) << c.situation;
    if (fast) {
      EXPECT_EQ(toJson(*fast), readByTree(text).value()) << c.situation;
    }
  }
  // A key given twice: the tree keeps the last value in the first place; reading straight gives up.
  std::string twice = toDocumentText(valid);
  twice.insert(twice.find("\"taxYear\""), "\"taxYear\": 1999,\n  ");
  EXPECT_FALSE(readInOrder(twice).has_value());
  // Texts that are no record at all.
  for (const std::string text : {"", "[]", "{", "{}", "null", "{\"taxYear\": 2025} trailing"}) {
    EXPECT_FALSE(readInOrder(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace ombrel
