#include "assistant/checklist_document.h"

#include <gtest/gtest.h>

#include <functional>

namespace ombrel {
namespace {

const std::string kChecklist =
    "# 2025 Tax Checklist\n"
    "\n"
    "## W-2 Employment Income\n"
    "- [ ] W-2 from Acme Corp\n"
    "  - [X] W-2 from Blue River Labs\n"
    "\n"
    "## 1099 Income Forms\n"
    "- [ ] 1099-INT from First Bank\n"
    "\n"
    "| Form | Where |\n"
    "|---|:---:|\n"
    "| 1099-INT | bank \\| mail |\n"
    "---\n"
    "Bring last year's return.\n";

TEST(ChecklistParse, SectionsItemsTablesAndProgress) {
  const ParsedChecklist parsed = parseChecklist(kChecklist);
  EXPECT_EQ(parsed.title, "2025 Tax Checklist");
  ASSERT_EQ(parsed.sections.size(), 2u);
  EXPECT_EQ(parsed.sections[0].name, "W-2 Employment Income");
  EXPECT_EQ(parsed.sections[0].stats.checked, 1);
  EXPECT_EQ(parsed.sections[0].stats.percent, 50);
  ASSERT_EQ(parsed.items.size(), 3u);
  EXPECT_EQ(parsed.items[1].line, 4);
  EXPECT_TRUE(parsed.items[1].checked);
  EXPECT_EQ(parsed.items[1].text, "W-2 from Blue River Labs");
  EXPECT_EQ(parsed.items[2].section, "1099 Income Forms");
  ASSERT_EQ(parsed.tables.size(), 1u);
  const std::vector<std::vector<std::string>> rows = {{"Form", "Where"}, {"1099-INT", "bank | mail"}};
  EXPECT_EQ(parsed.tables[0].rows, rows);
  // 1 of 3 is 33.3...%: rounded.
  EXPECT_EQ(toJson(parsed.stats), (Json{{"total", 3}, {"checked", 1}, {"percent", 33}}));
  EXPECT_EQ(toJson(checklistStats("# Nothing to gather\n")), (Json{{"total", 0}, {"checked", 0}, {"percent", 0}}));
}

using Edit = std::function<Result<std::string>(const std::string&)>;

struct EditCase {
  std::string situation;
  std::string before;
  Edit edit;
  std::string after;  // empty when the edit fails
  std::string error;
};

class ChecklistEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(ChecklistEdits, GiveTheExpectedText) {
  const EditCase& c = GetParam();
  const auto result = c.edit(c.before);
  if (c.error.empty()) {
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, c.after);
  } else {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
  }
}

Edit toggle(int line, std::string item) {
  return [=](const std::string& text) { return toggleChecklistItem(text, line, item); };
}

INSTANTIATE_TEST_SUITE_P(
    Checklist, ChecklistEdits,
    ::testing::Values(
        EditCase{"ToggleOpensToChecked", "## A\n- [ ] W-2\n", toggle(1, "W-2"), "## A\n- [x] W-2\n", ""},
        EditCase{"ToggleCapitalXClears", "## A\n- [X] W-2\n", toggle(1, "W-2"), "## A\n- [ ] W-2\n", ""},
        EditCase{"ToggleKeepsIndentationAndTrailingText", "  -  [ ] W-2 [draft]", toggle(0, "W-2 [draft]"),
                 "  -  [x] W-2 [draft]", ""},
        EditCase{"ToggleKeepsWindowsLineEnds", "## A\r\n- [ ] W-2\r\n", toggle(1, "W-2"), "## A\r\n- [x] W-2\r\n", ""},
        // The page read the file, then an outside editor inserted a line above the item: the
        // toggle still lands on the item and the inserted line stays.
        EditCase{"OutsideEditMovedTheItem", "## A\n- [ ] Added elsewhere\n- [ ] W-2\n", toggle(1, "W-2"),
                 "## A\n- [ ] Added elsewhere\n- [x] W-2\n", ""},
        EditCase{"OutsideEditRemovedTheItem", "## A\n- [ ] 1098\n", toggle(1, "W-2"), "",
                 "This item is no longer in the checklist: \"W-2\""},
        EditCase{"ToggleOfAHeaderLineIsRefused", "## W-2\n", toggle(0, "W-2"), "",
                 "This item is no longer in the checklist: \"W-2\""},
        EditCase{"AddGoesAtTheSectionsEndBeforeItsBlankLine", "## A\n- [ ] one\n\n## B\n- [ ] two\n",
                 [](const std::string& t) { return addChecklistItem(t, "A", " three "); },
                 "## A\n- [ ] one\n- [ ] three\n\n## B\n- [ ] two\n", ""},
        EditCase{"AddToANewSectionAppendsIt", "## A\n- [ ] one",
                 [](const std::string& t) { return addChecklistItem(t, "Credits", "Form 1098-T"); },
                 "## A\n- [ ] one\n\n## Credits\n- [ ] Form 1098-T\n", ""},
        EditCase{"AddRefusesSeveralLines", "## A\n", [](const std::string& t) { return addChecklistItem(t, "A", "a\n## B"); }, "",
                 "A checklist item is one line of text."},
        EditCase{"RemoveTakesTheLine", "## A\n- [ ] one\n- [x] two\n",
                 [](const std::string& t) { return removeChecklistItem(t, 2, "two"); }, "## A\n- [ ] one\n", ""},
        EditCase{"CheckSectionTicksOnlyItsOwnItems", "## A\n- [ ] one\n- [x] two\n## B\n- [ ] three\n",
                 [](const std::string& t) { return checkChecklistSection(t, "A", true); },
                 "## A\n- [x] one\n- [x] two\n## B\n- [ ] three\n", ""},
        EditCase{"CheckUnknownSection", "## A\n", [](const std::string& t) { return checkChecklistSection(t, "Z", true); }, "",
                 "No section named \"Z\" in the checklist"},
        EditCase{"MoveDownLandsWhereDropped", "- [ ] a\n- [ ] b\n- [ ] c\n",
                 [](const std::string& t) { return moveChecklistItem(t, 0, 2); }, "- [ ] b\n- [ ] a\n- [ ] c\n", ""},
        EditCase{"MoveUp", "- [ ] a\n- [ ] b\n- [ ] c\n", [](const std::string& t) { return moveChecklistItem(t, 2, 0); },
                 "- [ ] c\n- [ ] a\n- [ ] b\n", ""},
        EditCase{"MoveOutOfRangeChangesNothing", "- [ ] a\n", [](const std::string& t) { return moveChecklistItem(t, 0, 9); },
                 "- [ ] a\n", ""}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.situation; });

}  // namespace
}  // namespace ombrel
