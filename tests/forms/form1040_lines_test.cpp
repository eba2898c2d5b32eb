#include "forms/form1040_lines.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

struct LocationCase {
  const char* line;
  const char* fed;
  const char* where;
};

class LineLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(LineLocation, NamesWhereALineSitsAndWhichForm1040LineItFeeds) {
  EXPECT_EQ(form1040LineFed(GetParam().line), GetParam().fed);
  EXPECT_EQ(lineLocation(GetParam().line), GetParam().where);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineLocation,
    ::testing::Values(LocationCase{"1a", "1a", "Form 1040, line 1a"}, LocationCase{"16", "16", "Form 1040, line 16"},
                      LocationCase{"SE-12", "23", "Schedule SE, line 12"}, LocationCase{"C-31", "8", "Schedule C, line 31"},
                      LocationCase{"8812-total", "19", "Schedule 8812"}, LocationCase{"8995-16", "13", "Form 8995, line 16"},
                      LocationCase{"5695-II", "20", "Form 5695, Part II"}, LocationCase{"5695", "20", "Form 5695"},
                      LocationCase{"10-HSA", "10", "Form 1040, part of line 10"},
                      LocationCase{"25b-1099B", "25b", "Form 1040, part of line 25b"},
                      LocationCase{"D-21", "7", "Schedule D, line 21"},
                      LocationCase{"4b/5b", "4b/5b", "Form 1040, lines 4b and 5b"},
                      LocationCase{"1099R-dist", "4b/5b", "Form 1099-R"}, LocationCase{"B-1", "2b", "Schedule B, line 1"},
                      LocationCase{"B-5", "3b", "Schedule B, line 5"}, LocationCase{"A-17", "12", "Schedule A, line 17"},
                      LocationCase{"C-total", "8", "Schedule C"}),
    [](const auto& info) {
      std::string name = info.param.line;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return "line_" + name;
    });

// Schedule C and SE come before line 1a in the computation's list; on screen they sit under the
// Form 1040 lines they feed, and the Form 1040 lines keep the form's order.
TEST(Form1040Lines, SupportingLinesGoUnderTheLineTheyFeedInFormOrder) {
  const LineItems items = {{"C-31", "Net profit (Schedule C)", 30000},
                           {"SE-12", "Self-employment tax", 4239},
                           {"SE-12", "Self-employment tax", 4239},
                           {"1a", "Wages, salaries, tips (W-2)", 50000},
                           {"8", "Other income (Schedule 1)", 30000},
                           {"9", "Total income", 80000},
                           {"10-SE", "Deductible part of self-employment tax", 2119.5},
                           {"10", "Total adjustments to income", 2119.5},
                           {"16", "Tax (from tax table/brackets)", 8000},
                           {"23", "Other taxes", 4239},
                           {"24", "Total tax", 12239}};
  const auto lines = presentForm1040Lines(items);
  std::vector<std::string> order;
  for (const auto& line : lines) order.push_back(line.line);
  EXPECT_EQ(order, (std::vector<std::string>{"1a", "8", "9", "10", "16", "23", "24"}));
  ASSERT_EQ(lines[1].supporting.size(), 1u);
  EXPECT_EQ(lines[1].supporting[0].line, "C-31");
  EXPECT_EQ(lines[3].supporting[0].line, "10-SE");
  ASSERT_EQ(lines[5].supporting.size(), 1u);
  EXPECT_EQ(lines[5].supporting[0].where, "Schedule SE, line 12");
  EXPECT_EQ(lines[0].where, "Form 1040, line 1a");
}

TEST(Form1040Lines, ALineWhoseForm1040LineIsMissingStandsInItsPlace) {
  const LineItems items = {{"1a", "Wages", 1}, {"SE-12", "Self-employment tax", 2}, {"24", "Total tax", 3}};
  const auto lines = presentForm1040Lines(items);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].line, "SE-12");  // in line 23's place, between 1a and 24
  EXPECT_TRUE(lines[1].supporting.empty());
}

}  // namespace
}  // namespace ombrel
