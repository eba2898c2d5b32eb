#include "engine/calculators/schedule_k1.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

ScheduleK1 k1(const char* type, double ordinary, double guaranteed = 0) {
  ScheduleK1 entry;
  entry.entityType = type;
  if (ordinary != 0) entry.ordinaryBusinessIncome = ordinary;
  if (guaranteed != 0) entry.guaranteedPayments = guaranteed;
  return entry;
}

TEST(K1Summary, SelfEmploymentEarningsAndQbiPerEntity) {
  ScheduleK1 limited = k1("partnership", 50'000, 10'000);
  limited.isLimitedPartner = true;
  ScheduleK1 reported = k1("partnership", 30'000);
  reported.selfEmploymentEarnings = 12'345;
  ScheduleK1 section199A = k1("s-corp", 40'000);
  section199A.section199AIncome = 38'000;
  ScheduleK1 reportedSCorp = k1("s-corp", 40'000);
  reportedSCorp.selfEmploymentEarnings = 40'000;  // S-corporation income is never SE income

  const struct {
    const char* name;
    ScheduleK1 entry;
    double earnings;
    double qbi;
  } cases[] = {
      {"limited partner: guaranteed payments only", limited, 10'000, 50'000},
      {"general partner: ordinary income and guaranteed payments", k1("partnership", 30'000, 5'000), 35'000, 30'000},
      {"a partnership loss reduces earnings", k1("partnership", -8'000, 2'000), -6'000, -8'000},
      {"reported box 14 code A wins", reported, 12'345, 30'000},
      {"S corporation", k1("s-corp", 40'000), 0, 40'000},
      {"S corporation with an earnings figure", reportedSCorp, 0, 40'000},
      {"trust", k1("trust", 5'000), 0, 5'000},
      {"section 199A amount wins over ordinary income", section199A, 0, 38'000},
  };
  for (const auto& c : cases) {
    const K1SummaryResult r = computeK1Summary({c.entry});
    ASSERT_EQ(r.output.entities.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(r.output.entities[0].selfEmploymentEarnings, c.earnings) << c.name;
    EXPECT_DOUBLE_EQ(r.output.selfEmploymentEarnings, c.earnings) << c.name;
    EXPECT_DOUBLE_EQ(r.output.entities[0].qualifiedBusinessIncome, c.qbi) << c.name;
    EXPECT_DOUBLE_EQ(r.output.qualifiedBusinessIncome, c.qbi) << c.name;
  }
}

TEST(K1Summary, TotalsOwnersAndLines) {
  ScheduleK1 named = k1("partnership", 20'000, 6'000);
  named.entityName = "Maple Partners LP";
  named.w2WagesPaid = 12'000.004;
  named.ubiaQualifiedProperty = 80'000;
  ScheduleK1 spouse = k1("partnership", 10'000);
  spouse.isSpouse = true;
  spouse.netRentalRealEstateIncome = -4'000;
  ScheduleK1 scorp = k1("s-corp", 15'000.25);

  const K1SummaryResult r = computeK1Summary({named, spouse, scorp});
  const K1SummaryOutput& o = r.output;
  EXPECT_DOUBLE_EQ(o.ordinaryBusinessIncome, 45'000.25);
  EXPECT_DOUBLE_EQ(o.guaranteedPayments, 6'000);
  EXPECT_DOUBLE_EQ(o.netRentalRealEstateIncome, -4'000);
  EXPECT_DOUBLE_EQ(o.nonRentalScheduleEIncome, 51'000.25);
  EXPECT_DOUBLE_EQ(o.selfEmploymentEarnings, 36'000);
  EXPECT_DOUBLE_EQ(o.primarySelfEmploymentEarnings, 26'000);
  EXPECT_DOUBLE_EQ(o.spouseSelfEmploymentEarnings, 10'000);
  EXPECT_DOUBLE_EQ(o.qualifiedBusinessIncome, 45'000.25);
  ASSERT_EQ(o.entities.size(), 3u);
  EXPECT_EQ(o.entities[0].entityName, "Maple Partners LP");
  EXPECT_EQ(o.entities[1].entityName, "K-1 #2");
  EXPECT_EQ(o.entities[2].entityName, "K-1 #3");
  EXPECT_TRUE(o.entities[1].isSpouse);
  EXPECT_EQ(o.entities[2].entityType, "s-corp");
  EXPECT_DOUBLE_EQ(o.entities[0].w2WagesPaid, 12'000);
  EXPECT_DOUBLE_EQ(o.entities[0].ubiaQualifiedProperty, 80'000);

  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"K1-1", "Schedule K-1 box 1: ordinary business income (Schedule E line 28)", 45'000.25},
      {"K1-4c", "Schedule K-1 box 4c: guaranteed payments (Schedule E line 28)", 6'000},
      {"K1-2", "Schedule K-1 box 2: net rental real estate income — passive (IRC §469)", -4'000},
      {"K1-14A", "Schedule K-1 box 14 code A: net earnings from self-employment", 36'000},
      {"K1-20Z", "Schedule K-1 section 199A qualified business income (Form 8995)", 45'000.25},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line);
    EXPECT_EQ(r.lineItems[i].description, expected[i].description);
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << expected[i].line;
  }
}

TEST(K1Summary, LinesOnlyForNonZeroAmounts) {
  const K1SummaryResult trust = computeK1Summary({k1("trust", 5'000)});
  ASSERT_EQ(trust.lineItems.size(), 2u);
  EXPECT_EQ(trust.lineItems[0].line, "K1-1");
  EXPECT_EQ(trust.lineItems[1].line, "K1-20Z");

  const K1SummaryResult none = computeK1Summary({});
  EXPECT_TRUE(none.lineItems.empty());
  EXPECT_DOUBLE_EQ(none.output.selfEmploymentEarnings, 0);
  EXPECT_TRUE(none.output.entities.empty());
}

}  // namespace
}  // namespace ombrel
