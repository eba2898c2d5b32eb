/*
 * Tests how findings from the review agents are merged, ordered, scored and written as JSON. The
 * first tests feed hand-made findings to the collector and to the severity and refund helpers; the
 * next two check the audit risk score factor by factor. The last two run the full review on a
 * household and compare its summary and score with values recomputed from the merged findings.
 * Agents and risk factors are read by position, so their order is part of what is tested.
 */
#include "agents/review.h"

#include <gtest/gtest.h>

#include <set>

#include "agent_test_support.h"

namespace ombrel::testing {
namespace {

// Title and code share one string. Initializers run in the order written, so the title is copied
// before the code is moved from; swapping them would leave the title with a moved-from string. The
// agent is the same for every finding made here.
Finding finding(std::string code, Severity severity, double impact, FindingCategory category = FindingCategory::Compliance,
                double confidence = 1) {
  return {.agent = kAccuracyAgent,
          .severity = severity,
          .category = category,
          .title = code,
          .impact = impact,
          .confidence = confidence,
          .code = std::move(code)};
}

std::vector<std::string> codes(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.code);
  return out;
}

// Severity outweighs impact: a critical finding of 0 comes first and an info finding of 5,000
// last. S-SMALL, S-TIE-A and S-TIE-B all have an impact of 100 and must keep the order in which
// they were added.
TEST(FindingCollector, KeepsTheFirstFindingPerCodeAndOrdersBySeverityThenImpact) {
  FindingCollector collector;
  collector.addMany({
      finding("S-SMALL", Severity::Suggestion, 100),
      finding("W-ZERO", Severity::Warning, 0),
      finding("S-BIG", Severity::Suggestion, 1000),
      finding("I-ONE", Severity::Info, 5000),
      finding("S-TIE-A", Severity::Suggestion, 100),
      finding("C-ONE", Severity::Critical, 0),
  });
  // A later finding with a stored code is dropped, even when it is more severe.
  collector.add(finding("S-BIG", Severity::Critical, 99999));
  // Added in a separate call, so insertion order has to hold across calls and not just within one
  // batch.
  collector.add(finding("S-TIE-B", Severity::Suggestion, 100));

  const auto ordered = collector.getFindings();
  EXPECT_EQ(codes(ordered), (std::vector<std::string>{"C-ONE", "W-ZERO", "S-BIG", "S-SMALL", "S-TIE-A", "S-TIE-B", "I-ONE"}));
  // Index 2 is S-BIG. Its severity shows that the first finding was kept whole and not merged with
  // the later critical one.
  EXPECT_EQ(ordered[2].severity, Severity::Suggestion);
  EXPECT_EQ(FindingCollector::key(ordered[0]), "C-ONE");
}

// A lower rank is more severe. An unknown severity gets 99 and so sorts behind the known ones
// instead of failing.
TEST(Review, SeverityRankAndSeverityForImpact) {
  EXPECT_EQ(severityRank("critical"), 0);
  EXPECT_EQ(severityRank("info"), 3);
  EXPECT_EQ(severityRank("urgent"), 99);

  // Warning starts above 5,000, while 500 itself already counts as a suggestion. The sign matters:
  // -8,000 is Info, not judged by its size.
  const std::pair<double, Severity> rows[] = {
      {5000.01, Severity::Warning}, {5000, Severity::Suggestion}, {500, Severity::Suggestion},
      {499.99, Severity::Info},     {0, Severity::Info},          {-8000, Severity::Info},
  };
  for (const auto& [dollars, expected] : rows) {
    SCOPED_TRACE(dollars);
    EXPECT_EQ(severityForImpact(dollars), expected);
  }
}

// The estimate is impact times confidence with a sign and weight per category. Compliance and math
// problems count against the refund, but only as warning or critical: 500 x 0.8 gives -400.
// Optimization and credit add the full 400, strategy adds half of it, 200, and audit risk adds
// nothing.
TEST(Review, EstimatedRefundImpactSignsEachCategory) {
  struct Row {
    const char* name;
    Finding finding;
    double expected;
  };
  const Row rows[] = {
      {"compliance warning", finding("A", Severity::Warning, 500, FindingCategory::Compliance, 0.8), -400},
      {"math critical", finding("A", Severity::Critical, 100, FindingCategory::Math, 0.5), -50},
      {"compliance suggestion", finding("A", Severity::Suggestion, 500, FindingCategory::Compliance, 0.8), 0},
      {"math info", finding("A", Severity::Info, 500, FindingCategory::Math, 0.8), 0},
      {"optimization", finding("A", Severity::Warning, 500, FindingCategory::Optimization, 0.8), 400},
      {"credit info", finding("A", Severity::Info, 500, FindingCategory::Credit, 0.8), 400},
      {"strategy", finding("A", Severity::Warning, 500, FindingCategory::Strategy, 0.8), 200},
      {"audit risk", finding("A", Severity::Warning, 500, FindingCategory::AuditRisk, 0.8), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each finding is passed as a list of one, so no other finding can offset its sign.
    EXPECT_DOUBLE_EQ(estimateRefundImpact({row.finding}), row.expected);
  }
  EXPECT_EQ(estimateRefundImpact({}), 0);
}

TEST(Review, AuditRiskOfAQuietReturnIsOne) {
  for (const double agi : {0.0, -5000.0, 80000.0}) {
    SCOPED_TRACE(agi);
    Household h = household();
    h.result.agi = agi;
    // With AGI at zero or below, the ratio factors must report 0.0 % instead of dividing by it.
    // The positive case gets a gift of 1,000, which is 1.25 % of 80,000 and well under the 20 %
    // threshold.
    h.input.cashContributions = 30000;  // a ratio that would score, were AGI positive
    if (agi > 0) h.input.cashContributions = 1000;
    const AuditRiskScore score = computeAuditRisk(h.input, h.result);
    EXPECT_EQ(score.overall, 1);
    // Later checks index the factors by position, so a wrong count has to stop the test here.
    ASSERT_EQ(score.factors.size(), 8u);
    std::vector<std::string> names;
    for (const auto& factor : score.factors) names.push_back(factor.name);
    EXPECT_EQ(names, (std::vector<std::string>{"deduction-to-income", "schedule-c-loss", "round-numbers", "home-office",
                                               "charity-ratio", "schedule-c-expenses", "rental-losses", "year-over-year"}));
    EXPECT_EQ(score.factors[7].score, 0);
    EXPECT_EQ(score.factors[7].description, "Year-over-year comparison not available");
    if (agi <= 0) {
      EXPECT_EQ(score.factors[0].description, "Itemized deductions are 0.0% of AGI (threshold: 35%)");
      EXPECT_EQ(score.factors[4].description, "Charitable contributions are 0.0% of AGI (threshold: 20%)");
    }
  }
}

TEST(Review, AuditRiskWeighsEveryFactor) {
  Household h = household();
  h.result.agi = 100000;
  // These four amounts make up the itemized 65,000: 30,000 + 5,000 + 5,000 + 25,000.
  h.input.mortgageInterest = 30000;
  h.input.propertyTaxes = 5000;
  h.input.stateTaxesPaid = 5000;
  h.input.cashContributions = 25000;
  // One business triggers three factors: it loses 2,000, its expenses are 120 % of receipts, and
  // the office area makes it a home-office claim.
  auto losing = business("Studio", 10000, 12000);
  losing.homeOfficeSqFt = 120;
  h.input.scheduleCBusinesses = {losing};
  h.result.scheduleE = scheduleETotal(-40000);

  const AuditRiskScore score = computeAuditRisk(h.input, h.result);
  // Itemized 65,000 is 65 % of AGI; charity 25 %; three of three round fields;
  // one loss with expenses above 60 %; a home office; a 40,000 rental loss.
  const std::vector<std::pair<double, std::string>> expected = {
      {10, "Itemized deductions are 65.0% of AGI (threshold: 35%)"},
      {8, "Schedule C shows net loss — potential hobby loss risk"},
      {9, "3/3 deduction fields use round dollar amounts"},
      {5, "Home office claimed with Schedule C"},
      {2.25, "Charitable contributions are 25.0% of AGI (threshold: 20%)"},
      {4, "1 Schedule C business(es) have expenses >60% of receipts"},
      {9, "Rental losses of $40,000 exceed $25,000 threshold"},
      {0, "Year-over-year comparison not available"},
  };
  // The loop indexes both lists with one counter, so their lengths must match first.
  ASSERT_EQ(score.factors.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(score.factors[i].name);
    EXPECT_DOUBLE_EQ(score.factors[i].score, expected[i].first);
    EXPECT_EQ(score.factors[i].description, expected[i].second);
  }
  // (10 x 0.2 + 8 x 0.15 + 9 x 0.1 + 5 x 0.1 + 2.25 x 0.15 + 4 x 0.1 + 9 x 0.1)
  // / 0.9 = 6.93
  EXPECT_EQ(score.overall, 7);
}

// A joint return without a spouse, two students who both qualify for the AOC
// and two businesses with home offices: the rules that repeat per person or
// business and the rules that two agents share.
TEST(Review, MergesDeduplicatesOrdersAndScoresAMixedReturn) {
  Household h = household();
  h.input.filingStatus = FilingStatus::Mfj;
  EducationStudent first;
  first.name = "Jamie Rivera";
  first.qualifiedExpenses = 4000;
  // A copy of the first student, so everything not reassigned below is equal and both qualify
  // alike. Expenses of 4,000 and 6,000 both reach the full credit of 2,500.
  EducationStudent second = first;
  second.name = "Ana Rivera";
  second.qualifiedExpenses = 6000;
  h.input.educationStudents = {first, second};
  auto studio = business("Studio", 40000, 10000);
  studio.homeOfficeSqFt = 200;
  auto shop = business("Shop", 30000, 5000);
  shop.homeOfficeSqFt = 150;
  h.input.scheduleCBusinesses = {studio, shop};
  h.input.w2s = {w2(60000)};
  // The net of both businesses: 30,000 from Studio plus 25,000 from Shop. The result is filled by
  // hand, so it has to be kept in step with the input.
  h.result.scheduleC = scheduleCTotal(55000);
  h.result.scheduleSE.emplace();
  h.result.agi = 110000;
  h.result.taxableIncome = 80000;
  h.result.totalPayments = 9000;
  h.result.totalTax = 12000;
  // Payments of 9,000 less tax of 12,000; a negative figure is an amount owed.
  h.result.refundOrOwed = -3000;

  const ReviewResult review = runReview(h.input, h.result);

  // Registry order, each agent's own list before de-duplication.
  ASSERT_EQ(review.agentResults.size(), 7u);
  // The same list is checked against the results and the registry, so adding, removing or moving
  // an agent means changing it, the count above and the index used for the credit agent below.
  const std::vector<std::string> registry = {"accuracy", "deduction",          "credit", "auditRisk", "compliance",
                                             "strategy", "retirement-strategy"};
  for (std::size_t i = 0; i < registry.size(); ++i) {
    EXPECT_EQ(review.agentResults[i].agent, registry[i]);
    EXPECT_EQ(agentRegistry()[i].name, registry[i]);
    EXPECT_TRUE(review.timing.agentTimings.contains(registry[i]));
    EXPECT_GE(review.agentResults[i].durationMs, 0);
  }
  EXPECT_GE(review.timing.totalMs, 0);
  // Index 2 is the credit agent. Both students' findings are still in its own list, because
  // duplicates are dropped only from the merged one.
  const auto& creditOwn = review.agentResults[2].findings;
  EXPECT_EQ(std::count_if(creditOwn.begin(), creditOwn.end(), [](const Finding& f) { return f.code == "AOC-ELIGIBLE-001"; }), 2);

  // One finding per code; the first student's and the first business's survive.
  std::set<std::string> seen;
  // insert reports false for a code already seen, which makes a duplicate fail with its code as
  // the message.
  for (const auto& f : review.findings) EXPECT_TRUE(seen.insert(f.code).second) << f.code;
  const Finding* aoc = findCode(review.findings, "AOC-ELIGIBLE-001");
  ASSERT_NE(aoc, nullptr);
  EXPECT_EQ(aoc->title, "American Opportunity Credit available for Jamie Rivera");
  const Finding* office = findCode(review.findings, "AUDIT-HOME-OFFICE-001");
  ASSERT_NE(office, nullptr);
  EXPECT_NE(office->description.find("\"Studio\""), std::string::npos);
  // Each pair covers one situation under two codes. Duplicates are recognized by code alone, so
  // both findings of a pair must survive.
  for (const char* code :
       {"ACC-MFJ-SPOUSE-001", "MFJ-SPOUSE-001", "AUDIT-HOME-OFFICE-SHARED-001", "COMPLIANCE-HOME-OFFICE-SHARED-001"}) {
    EXPECT_NE(findCode(review.findings, code), nullptr) << code;
  }

  // Ordered by severity, then by impact.
  for (std::size_t i = 1; i < review.findings.size(); ++i) {
    const Finding& a = review.findings[i - 1];
    const Finding& b = review.findings[i];
    ASSERT_LE(severityRank(a.severity), severityRank(b.severity)) << a.code << " before " << b.code;
    // Impact is compared only within one severity; across severities a smaller impact may come
    // first.
    if (a.severity == b.severity) {
      EXPECT_GE(a.impact, b.impact) << a.code << " before " << b.code;
    }
  }
  // The list cannot be empty here, since the lookups above have already asserted two of its
  // findings.
  EXPECT_EQ(review.findings.front().code, "MFJ-SPOUSE-001");

  // Counted from the merged list, so the summary must leave out duplicates that remain in the
  // agents' own lists.
  int critical = 0, warning = 0, suggestion = 0;
  for (const auto& f : review.findings) {
    critical += f.severity == Severity::Critical;
    warning += f.severity == Severity::Warning;
    suggestion += f.severity == Severity::Suggestion;
  }
  EXPECT_EQ(review.summary.criticalCount, critical);
  EXPECT_EQ(review.summary.warningCount, warning);
  EXPECT_EQ(review.summary.suggestionCount, suggestion);
  EXPECT_DOUBLE_EQ(review.summary.estimatedRefundImpact, estimateRefundImpact(review.findings));
  EXPECT_EQ(review.auditRisk.overall, computeAuditRisk(h.input, h.result).overall);
}

TEST(Review, JsonUsesTheRecordKeyNames) {
  Household h = household();
  // The Form 4797 part is absent until emplaced. Its gain of 50,000 is what brings out the
  // STRAT-1031 finding examined below.
  h.result.form4797.emplace();
  h.result.form4797->section1231Gain = 50000;
  const Json json = toJson(runReview(h.input, h.result));

  std::vector<std::string> keys;
  // The expected order is not alphabetical, so this test also relies on Json keeping keys in the
  // order they were inserted.
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"findings", "auditRisk", "summary", "agentResults", "timing"}));
  EXPECT_EQ(json["summary"].size(), 4u);
  EXPECT_TRUE(json["summary"].contains("estimatedRefundImpact"));
  EXPECT_TRUE(json["timing"]["agentTimings"].contains("retirement-strategy"));
  EXPECT_EQ(json["agentResults"][0]["agent"], "accuracy");
  EXPECT_TRUE(json["agentResults"][0].contains("durationMs"));
  EXPECT_EQ(json["auditRisk"]["factors"][0]["name"], "deduction-to-income");

  // Points into json, which must stay alive and unchanged while it is used. The loop needs no
  // break because a code occurs once at most in the merged findings.
  const Json* exchange = nullptr;
  for (const auto& f : json["findings"]) {
    if (f["code"] == "STRAT-1031") exchange = &f;
  }
  ASSERT_NE(exchange, nullptr);
  keys.clear();
  for (const auto& [key, value] : exchange->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"agent", "severity", "category", "title", "description", "impact", "estimatedImpact",
                                            "confidence", "code", "recommendation", "irsReference", "autoFixable"}));
  EXPECT_EQ((*exchange)["severity"], "warning");
  EXPECT_EQ((*exchange)["category"], "strategy");
  // The expected dollars are 20 % of the 50,000 gain. The nested braces build an object, because
  // each inner pair starts with a string.
  EXPECT_EQ((*exchange)["estimatedImpact"], (Json{{"dollars", 10000.0}, {"kind", "income-deferred"}}));
}

}  // namespace
}  // namespace ombrel::testing
