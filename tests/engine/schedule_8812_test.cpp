#include "engine/calculators/schedule_8812.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

struct Case {
  const char* name;
  int year;
  FilingStatus status;
  int children;
  int others;
  double agi;
  double earned;
  double tax;
  double ctc;
  double odc;
  double actc;
  double total;
};

TEST(Schedule8812, CreditsPhaseOutAndRefundablePart) {
  const auto S = FilingStatus::Single;
  const Case cases[] = {
      // ceiling(10,500 / 1,000) = 11 started thousands x 50.
      {"two children, AGI 10,500 over the threshold", 2025, S, 2, 0, 210'500, 210'500, 30'000, 3'850, 0, 0, 3'850},
      {"AGI at the threshold keeps the full credit", 2025, S, 1, 0, 200'000, 200'000, 30'000, 2'200, 0, 0, 2'200},
      {"one dollar over the threshold costs a whole step", 2025, S, 1, 0, 200'001, 200'001, 30'000, 2'150, 0, 0, 2'150},
      {"mfj: reduction of 1,000 leaves the other-dependent credit whole", 2025, FilingStatus::Mfj, 1, 1, 420'000, 420'000, 50'000,
       1'200, 500, 0, 1'700},
      // Reduction 2,500 uses up 2,200 of child credit, then takes 300 of the 500.
      {"reduction spills into the other-dependent credit", 2025, S, 1, 1, 250'000, 250'000, 50'000, 0, 200, 0, 200},
      {"head of household uses the single threshold", 2025, FilingStatus::Hoh, 1, 0, 210'000, 210'000, 30'000, 1'700, 0, 0,
       1'700},
      // min(unused 2,200, 1,700 per child, 15 % of (12,500 - 2,500)).
      {"no tax: refundable part limited by earned income", 2025, S, 1, 0, 12'500, 12'500, 0, 2'200, 0, 1'500, 1'500},
      {"no tax: refundable part capped per child", 2025, S, 1, 0, 50'000, 50'000, 0, 2'200, 0, 1'700, 1'700},
      {"some tax: refundable part limited to the unused credit", 2025, S, 1, 0, 50'000, 50'000, 1'000, 2'200, 0, 1'200, 2'200},
      // The tax absorbs the other-dependent credit first; the 1,700 left is all child credit.
      {"other dependents absorb the tax first", 2025, S, 1, 1, 50'000, 50'000, 1'000, 2'200, 500, 1'700, 2'700},
      {"tax above the child credit leaves the rest refundable", 2025, S, 1, 1, 50'000, 50'000, 2'500, 2'200, 500, 200, 2'700},
      {"earned income at the 2,500 floor refunds nothing", 2025, S, 1, 0, 2'500, 2'500, 0, 2'200, 0, 0, 0},
      {"a negative liability absorbs nothing", 2025, S, 1, 0, 50'000, 50'000, -100, 2'200, 0, 1'700, 1'700},
      {"2024 maximum per child", 2024, S, 1, 0, 60'000, 60'000, 5'000, 2'000, 0, 0, 2'000},
      {"only other dependents", 2025, S, 0, 2, 60'000, 60'000, 5'000, 0, 1'000, 0, 1'000},
  };
  for (const Case& c : cases) {
    const Schedule8812Result r = computeSchedule8812({c.children, c.others, c.agi, c.status, c.earned, c.tax}, rules(c.year));
    EXPECT_DOUBLE_EQ(r.output.ctcAmount, c.ctc) << c.name;
    EXPECT_DOUBLE_EQ(r.output.odcAmount, c.odc) << c.name;
    EXPECT_DOUBLE_EQ(r.output.actcAmount, c.actc) << c.name;
    EXPECT_DOUBLE_EQ(r.output.totalCredit, c.total) << c.name;
  }
}

TEST(Schedule8812, LinesInFormOrder) {
  const auto r = computeSchedule8812({1, 1, 420'000, FilingStatus::Mfj, 420'000, 50'000}, rules(2025));
  ASSERT_EQ(r.lineItems.size(), 5u);
  EXPECT_EQ(r.lineItems[0].line, "8812-1");
  EXPECT_EQ(r.lineItems[0].description, "Schedule 8812: maximum child tax credit before phaseout");
  EXPECT_DOUBLE_EQ(r.lineItems[0].value, 2'200);
  EXPECT_EQ(r.lineItems[1].line, "8812-5");
  EXPECT_DOUBLE_EQ(r.lineItems[1].value, 1'200);
  EXPECT_EQ(r.lineItems[2].line, "8812-6");
  EXPECT_EQ(r.lineItems[2].description, "Schedule 8812: other dependents credit");
  EXPECT_EQ(r.lineItems[3].line, "8812-13");
  EXPECT_EQ(r.lineItems[3].description, "Schedule 8812: additional child tax credit (refundable)");
  EXPECT_EQ(r.lineItems[4].line, "8812-total");
  EXPECT_DOUBLE_EQ(r.lineItems[4].value, 1'700);

  EXPECT_EQ(toCompactText(toJson(r.output)), R"({"ctcAmount":1200.0,"actcAmount":0.0,"odcAmount":500.0,"totalCredit":1700.0})");

  // Without an other-dependent credit there is no "8812-6" line.
  const auto noOdc = computeSchedule8812({1, 0, 50'000, FilingStatus::Single, 50'000, 5'000}, rules(2025));
  for (const LineItem& item : noOdc.lineItems) EXPECT_NE(item.line, "8812-6");
}

}  // namespace
}  // namespace ombrel
