#include "engine/calculators/form8889.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

HsaInput coverage(HsaCoverage type, double months, bool over55 = false) {
  HsaInput in;
  in.coverageType = type;
  in.monthsCovered = months;
  in.age55OrOlder = over55;
  return in;
}

TEST(Form8889, ContributionLimitByCoverageMonthsAndAge) {
  const auto Self = HsaCoverage::SelfOnly;
  const auto Family = HsaCoverage::Family;
  const struct {
    const char* name;
    int year;
    HsaInput input;
    double limit;
  } cases[] = {
      // 4,300 x 7/12 = 2,508.33 -> 2,508 and 1,000 x 7/12 = 583.33 -> 583, each to whole dollars.
      {"self-only, 7 months, age 56", 2025, coverage(Self, 7, true), 3'091},
      {"self-only, full year", 2025, coverage(Self, 12), 4'300},
      {"family, full year", 2025, coverage(Family, 12), 8'550},
      {"family with the catch-up", 2025, coverage(Family, 12, true), 9'550},
      // 8,550 x 5/12 = 3,562.50 rounds up to 3,563.
      {"family, 5 months: half a dollar rounds up", 2025, coverage(Family, 5), 3'563},
      {"2024 self-only", 2024, coverage(Self, 12), 4'150},
      {"2026 family", 2026, coverage(Family, 12), 8'750},
      {"no months covered", 2025, coverage(Family, 0, true), 0},
      {"more than 12 months counts as 12", 2025, coverage(Self, 15), 4'300},
  };
  for (const auto& c : cases) {
    const HsaResult r = computeForm8889(c.input, rules(c.year));
    EXPECT_DOUBLE_EQ(r.output.contributionLimit, c.limit) << c.name;
    EXPECT_EQ(r.lineItems.at(0).line, "8889-3") << c.name;
    EXPECT_DOUBLE_EQ(r.lineItems.at(0).value, c.limit) << c.name;
  }
}

TEST(Form8889, DeductionExcessAndDistributions) {
  const struct {
    const char* name;
    HsaInput input;
    double deductible;
    double excess;
    double excise;
    double taxableDistribution;
    double penalty;
  } cases[] = {
      {"within the limit", {HsaCoverage::Family, 12, 3'000, 4'000, 0, 0, false, false}, 4'000, 0, 0, 0, 0},
      // 4,300 limit: 2,000 from the employer leaves 2,300 deductible; 700 over the limit.
      {"excess contribution", {HsaCoverage::SelfOnly, 12, 2'000, 3'000, 0, 0, false, false}, 2'300, 700, 42, 0, 0},
      {"employer alone over the limit", {HsaCoverage::SelfOnly, 12, 5'000, 1'000, 0, 0, false, false}, 0, 1'700, 102, 0, 0},
      {"non-qualified distribution", {HsaCoverage::Family, 12, 0, 0, 5'000, 3'000, false, false}, 0, 0, 0, 2'000, 400},
      {"non-qualified distribution at 65: no additional tax",
       {HsaCoverage::Family, 12, 0, 0, 5'000, 3'000, false, true},
       0,
       0,
       0,
       2'000,
       0},
      {"expenses cover the distribution", {HsaCoverage::Family, 12, 0, 0, 2'000, 3'000, false, false}, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const HsaResult r = computeForm8889(c.input, rules(2025));
    EXPECT_DOUBLE_EQ(r.output.deductibleContribution, c.deductible) << c.name;
    EXPECT_DOUBLE_EQ(r.output.excessContribution, c.excess) << c.name;
    EXPECT_DOUBLE_EQ(r.output.excessContributionPenalty, c.excise) << c.name;
    EXPECT_DOUBLE_EQ(r.output.taxableDistribution, c.taxableDistribution) << c.name;
    EXPECT_DOUBLE_EQ(r.output.distributionPenalty, c.penalty) << c.name;
  }
}

TEST(Form8889, LinesAppearOnlyWhenTheyApply) {
  const auto lineIds = [](const HsaResult& r) {
    std::vector<std::string> ids;
    for (const LineItem& item : r.lineItems) ids.push_back(item.line);
    return ids;
  };
  const HsaResult plain = computeForm8889({HsaCoverage::Family, 12, 1'000, 2'000, 0, 0, false, false}, rules(2025));
  EXPECT_EQ(lineIds(plain), (std::vector<std::string>{"8889-3", "8889-9", "8889-13"}));
  EXPECT_EQ(plain.lineItems[1].description, "Form 8889: employer contributions");
  EXPECT_EQ(plain.lineItems[2].description, "Form 8889: deductible HSA contribution");

  const HsaResult all = computeForm8889({HsaCoverage::SelfOnly, 12, 2'000, 3'000, 5'000, 3'000, false, false}, rules(2025));
  EXPECT_EQ(lineIds(all), (std::vector<std::string>{"8889-3", "8889-9", "8889-13", "8889-excess", "8889-excess-penalty",
                                                    "8889-16", "8889-17b"}));
  EXPECT_EQ(all.lineItems[3].description, "Form 8889: excess HSA contribution (subject to 6% excise tax)");
  EXPECT_EQ(all.lineItems[4].description, "Form 8889: 6% excise tax on excess HSA contributions");
  EXPECT_EQ(all.lineItems[5].description, "Form 8889: taxable (non-qualified) distribution");
  EXPECT_EQ(all.lineItems[6].description, "Form 8889: 20% penalty on non-qualified distributions");

  EXPECT_EQ(toCompactText(toJson(all.output)), R"({"deductibleContribution":2300.0,"excessContribution":700.0})");

  const HsaResult at65 = computeForm8889({HsaCoverage::Family, 12, 0, 0, 5'000, 3'000, false, true}, rules(2025));
  EXPECT_EQ(lineIds(at65), (std::vector<std::string>{"8889-3", "8889-9", "8889-13", "8889-16"}));
}

TEST(Form8889, CoverageTypeOfTheInputRecord) {
  EXPECT_EQ(hsaCoverageFrom(std::string("self")), HsaCoverage::SelfOnly);
  EXPECT_EQ(hsaCoverageFrom(std::string("family")), HsaCoverage::Family);
  EXPECT_EQ(hsaCoverageFrom(std::nullopt), HsaCoverage::Unknown);
  EXPECT_EQ(hsaCoverageFrom(std::string("other")), HsaCoverage::Unknown);
}

// Form 8889 line 1 unknown: the deduction stays within the self-only limit (2025: 4,300), and
// only what exceeds the family limit (8,550) is an excess subject to the 6 % excise tax.
TEST(Form8889, CoverageNotRecorded) {
  const struct {
    const char* name;
    double personal;
    double deductible, excess;
  } cases[] = {
      {"within self-only", 4'000, 4'000, 0},
      {"above self-only, within family", 6'000, 4'300, 0},
      {"above family", 9'000, 4'300, 450},
  };
  for (const auto& c : cases) {
    const HsaResult r = computeForm8889({HsaCoverage::Unknown, 12, 0, c.personal, 0, 0, false, false}, rules(2025));
    EXPECT_DOUBLE_EQ(r.output.deductibleContribution, c.deductible) << c.name;
    EXPECT_DOUBLE_EQ(r.output.excessContribution, c.excess) << c.name;
    EXPECT_EQ(r.lineItems.front().description,
              "Form 8889: HSA contribution limit (self-only until the coverage type is recorded)");
  }
}

}  // namespace
}  // namespace ombrel
