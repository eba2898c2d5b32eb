#include "engine/calculators/form8949.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

TEST(Form8949, HoldingPeriod) {
  const struct {
    const char* name;
    const char* acquired;
    const char* sold;
    bool longTerm;
  } cases[] = {
      {"sold on the anniversary is short-term", "2024-03-15", "2025-03-15", false},
      {"sold the day after the anniversary is long-term", "2024-03-15", "2025-03-16", true},
      {"held a few months", "2025-01-10", "2025-06-30", false},
      {"held several years", "2019-07-01", "2025-02-01", true},
      {"VARIOUS is long-term", "VARIOUS", "2025-01-02", true},
      {"Various in any case is long-term", "Various", "2025-01-02", true},
      // February 29 reaches its anniversary on March 1 of the next year.
      {"leap day acquisition sold on March 1", "2024-02-29", "2025-03-01", false},
      {"leap day acquisition sold on March 2", "2024-02-29", "2025-03-02", true},
      {"leap day acquisition sold on February 28", "2024-02-29", "2025-02-28", false},
      {"an unreadable acquisition date proves no long holding", "last spring", "2025-06-01", false},
      {"an impossible date", "2023-02-30", "2025-06-01", false},
      {"an empty sale date", "2020-01-01", "", false},
      {"a time after the date is ignored", "2023-01-01T10:00:00", "2025-06-01", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isLongTermHolding(c.acquired, c.sold), c.longTerm) << c.name;
}

TEST(Form8949, SplitKeepsOrder) {
  const auto sale = [](const char* description, const char* acquired, const char* sold) {
    Form8949Sale s;
    s.description = description;
    s.dateAcquired = acquired;
    s.dateSold = sold;
    return s;
  };
  const Form8949Split split = splitForm8949Sales({sale("A", "2024-03-15", "2025-03-15"), sale("B", "VARIOUS", "2025-05-01"),
                                                  sale("C", "2025-01-02", "2025-02-02"), sale("D", "2020-01-01", "2025-01-01")});
  ASSERT_EQ(split.shortTerm.size(), 2u);
  ASSERT_EQ(split.longTerm.size(), 2u);
  EXPECT_EQ(split.shortTerm[0].description, "A");
  EXPECT_EQ(split.shortTerm[1].description, "C");
  EXPECT_EQ(split.longTerm[0].description, "B");
  EXPECT_EQ(split.longTerm[1].description, "D");
  EXPECT_TRUE(splitForm8949Sales({}).shortTerm.empty());
}

// Which box a broker's sale goes under, and the adjustment its column (g) shows.
struct BoxCase {
  const char* situation;
  std::string term;
  bool covered;
  double wash;
  double discount;
  char box;
  const char* code;
  double adjustment;
  double gain;  // proceeds 1,000, basis 1,200
};

class BrokerSaleBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BrokerSaleBox, GoesUnderItsBoxWithItsAdjustment) {
  const BoxCase& c = GetParam();
  Form1099BTransaction t;
  t.description = "10 sh XYZ";
  t.dateSold = "2025-06-01";
  t.proceeds = 1'000;
  t.costBasis = 1'200;
  t.term = c.term;
  t.covered = c.covered;
  if (c.wash != 0) t.washSaleLossDisallowed = c.wash;
  if (c.discount != 0) t.accruedMarketDiscount = c.discount;
  const std::vector<Form8949Row> rows = form8949Rows({}, {t});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].box, c.box);
  EXPECT_EQ(rows[0].code, c.code);
  EXPECT_DOUBLE_EQ(rows[0].adjustment, c.adjustment);
  EXPECT_DOUBLE_EQ(rows[0].gain, c.gain);
}

INSTANTIATE_TEST_SUITE_P(Boxes, BrokerSaleBox,
                         ::testing::Values(BoxCase{"short_term_basis_reported", "short", true, 0, 0, 'A', "", 0, -200},
                                           BoxCase{"short_term_noncovered", "short", false, 0, 0, 'B', "", 0, -200},
                                           BoxCase{"ordinary_is_listed_short_term", "ordinary", true, 0, 0, 'A', "", 0, -200},
                                           BoxCase{"long_term_basis_reported", "long", true, 0, 0, 'D', "", 0, -200},
                                           BoxCase{"long_term_noncovered", "long", false, 0, 0, 'E', "", 0, -200},
                                           // A disallowed wash-sale loss is added back (IRC §1091); the loss shrinks.
                                           BoxCase{"wash_sale_code_W", "short", true, 150, 0, 'A', "W", 150, -50},
                                           // Accrued market discount is interest (IRC §1276), taken out of the gain.
                                           BoxCase{"market_discount_code_D", "long", true, 0, 40, 'D', "D", -40, -240},
                                           BoxCase{"both_codes_in_alphabetical_order", "long", false, 150, 40, 'E', "DW", 110,
                                                   -90}),
                         [](const auto& info) { return std::string(info.param.situation); });

// A sale entered from Form 8949 keeps its own code and adjustment; its holding period picks the
// part and `basisReportedToIRS` the box.
TEST(Form8949, EnteredSalesComeFirstShortTermBeforeLongTerm) {
  Form8949Sale longSale;
  longSale.description = "Fund";
  longSale.dateAcquired = "2020-01-01";
  longSale.dateSold = "2025-01-02";
  longSale.proceeds = 500;
  longSale.costBasis = 800;
  longSale.adjustmentCode = "W";
  longSale.adjustmentAmount = 100;
  longSale.basisReportedToIRS = true;
  Form8949Sale shortSale = longSale;
  shortSale.description = "Stock";
  shortSale.dateAcquired = "2025-01-01";
  shortSale.adjustmentAmount.reset();
  shortSale.basisReportedToIRS = false;
  Form1099BTransaction broker;
  broker.description = "Broker lot";
  broker.proceeds = 10;
  const std::vector<Form8949Row> rows = form8949Rows({longSale, shortSale}, {broker});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].description, "Stock");
  EXPECT_EQ(rows[0].box, 'B');
  EXPECT_EQ(rows[0].code, "");  // no adjustment, no code
  EXPECT_EQ(rows[1].box, 'D');
  EXPECT_EQ(rows[1].code, "W");
  EXPECT_DOUBLE_EQ(rows[1].gain, -200);
  EXPECT_EQ(rows[2].description, "Broker lot");
  EXPECT_EQ(scheduleDLineOfBox(rows[0].box), "2");
  EXPECT_EQ(scheduleDLineOfBox(rows[1].box), "8b");
}

}  // namespace
}  // namespace ombrel
