#include "engine/calculators/form1099r.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

Distribution1099R dist(const char* code, double gross, std::optional<double> taxable = std::nullopt) {
  return {"Fidelity", gross, taxable, code, std::nullopt, false, false};
}

TEST(Form1099R, DistributionCodes) {
  const struct {
    const char* name;
    Distribution1099R distribution;
    double taxable;
    double penalty;
  } cases[] = {
      {"7 normal distribution: fully taxable, no penalty", dist("7", 20'000), 20'000, 0},
      {"7 with a taxable amount given", dist("7", 20'000, 15'000.0), 15'000, 0},
      {"G direct rollover", dist("G", 50'000, 50'000.0), 0, 0},
      {"H Roth rollover", dist("H", 10'000), 0, 0},
      {"Q qualified Roth distribution", dist("Q", 10'000), 0, 0},
      {"R recharacterization", dist("R", 6'000), 0, 0},
      {"T Roth with an exception", dist("T", 6'000), 0, 0},
      {"1 early: 10 % of the taxable amount", dist("1", 12'000, 10'000.0), 10'000, 1'000},
      {"J early Roth IRA", dist("J", 5'000, 2'000.0), 2'000, 200},
      {"S early SIMPLE IRA: 25 %", dist("S", 4'000), 4'000, 1'000},
      {"2 early with an exception: no penalty", dist("2", 8'000), 8'000, 0},
      {"4 death: no penalty", dist("4", 8'000), 8'000, 0},
      // Two codes in box 7 each count.
      {"4G rollover after death", dist("4G", 30'000, 30'000.0), 0, 0},
      {"1B early designated Roth", dist("1B", 5'000, 1'000.0), 1'000, 100},
      {"7D annuity", dist("7D", 9'000), 9'000, 0},
      {"lower case and blanks", dist(" g ", 9'000), 0, 0},
  };
  for (const auto& c : cases) {
    const RetirementDistributionsResult r = computeForm1099R({c.distribution});
    EXPECT_DOUBLE_EQ(r.output.totalGross, c.distribution.grossDistribution) << c.name;
    EXPECT_DOUBLE_EQ(r.output.totalTaxable, c.taxable) << c.name;
    EXPECT_DOUBLE_EQ(r.output.totalNontaxable, c.distribution.grossDistribution - c.taxable) << c.name;
    EXPECT_DOUBLE_EQ(r.output.earlyWithdrawalPenalty, c.penalty) << c.name;
  }
}

struct LineFourOrFiveCase {
  const char* situation;
  const char* code;
  bool iraSepSimple;
  bool onLineFour;
};

class RetirementLine : public ::testing::TestWithParam<LineFourOrFiveCase> {};

// Form 1040 line 4 takes IRA, SEP and SIMPLE IRA distributions, line 5 pensions and annuities.
TEST_P(RetirementLine, FollowsTheIraBoxAndTheIraOnlyCodes) {
  const LineFourOrFiveCase& c = GetParam();
  Distribution1099R d = dist(c.code, 8'000, 6'000.0);
  d.iraSepSimple = c.iraSepSimple;
  const RetirementDistributionsOutput out = computeForm1099R({d}).output;
  EXPECT_DOUBLE_EQ(out.iraGross, c.onLineFour ? 8'000 : 0);
  EXPECT_DOUBLE_EQ(out.iraTaxable, c.onLineFour ? 6'000 : 0);
  EXPECT_DOUBLE_EQ(out.pensionGross, c.onLineFour ? 0 : 8'000);
  EXPECT_DOUBLE_EQ(out.pensionTaxable, c.onLineFour ? 0 : 6'000);
}

INSTANTIATE_TEST_SUITE_P(Distributions, RetirementLine,
                         ::testing::Values(LineFourOrFiveCase{"ira_box_checked_normal_distribution", "7", true, true},
                                           LineFourOrFiveCase{"ira_box_checked_early_distribution", "1", true, true},
                                           LineFourOrFiveCase{"pension_normal_distribution", "7", false, false},
                                           LineFourOrFiveCase{"pension_early_distribution", "1", false, false},
                                           LineFourOrFiveCase{"simple_ira_code_without_the_box", "S", false, true},
                                           LineFourOrFiveCase{"early_roth_ira_code_without_the_box", "J", false, true}),
                         [](const auto& info) { return std::string(info.param.situation); });

TEST(Form1099R, TotalsAndLines) {
  Distribution1099R ira = dist("1", 10'000);
  ira.fedWithholding = 1'000;
  Distribution1099R pension = dist("7", 24'000, 20'000.0);
  pension.payer = "State Pension Fund";
  pension.fedWithholding = 2'400;
  const RetirementDistributionsResult r = computeForm1099R({ira, pension, dist("G", 5'000)});
  EXPECT_DOUBLE_EQ(r.output.totalGross, 39'000);
  EXPECT_DOUBLE_EQ(r.output.totalTaxable, 30'000);
  EXPECT_DOUBLE_EQ(r.output.totalNontaxable, 9'000);
  EXPECT_DOUBLE_EQ(r.output.earlyWithdrawalPenalty, 1'000);
  EXPECT_DOUBLE_EQ(r.output.totalWithholding, 3'400);

  EXPECT_EQ(toCompactText(toJson(r.output)),
            R"({"totalTaxable":30000.0,"earlyWithdrawalPenalty":1000.0,"totalWithholding":3400.0})");
  ASSERT_EQ(r.lineItems.size(), 8u);
  EXPECT_EQ(r.lineItems[0].line, "1099R-dist");
  EXPECT_EQ(r.lineItems[0].description, "Form 1099-R: distribution from Fidelity (code 1)");
  EXPECT_DOUBLE_EQ(r.lineItems[0].value, 10'000);
  EXPECT_EQ(r.lineItems[1].description, "Form 1099-R: distribution from State Pension Fund (code 7)");
  EXPECT_DOUBLE_EQ(r.lineItems[1].value, 24'000);
  EXPECT_EQ(r.lineItems[3].line, "1099R-penalty");
  EXPECT_EQ(r.lineItems[3].description, "Form 1099-R: early withdrawal penalty (10% or 25% for SIMPLE IRA)");
  // Form 5329 Part I: the early distribution of 10,000, all of it subject to the tax.
  EXPECT_EQ(r.lineItems[4].line, "5329-1");
  EXPECT_DOUBLE_EQ(r.lineItems[4].value, 10'000);
  EXPECT_EQ(r.lineItems[5].line, "5329-3");
  EXPECT_DOUBLE_EQ(r.lineItems[5].value, 10'000);
  EXPECT_EQ(r.lineItems[6].line, "5329-4");
  EXPECT_DOUBLE_EQ(r.lineItems[6].value, 1'000);
  EXPECT_EQ(r.lineItems[7].line, "1099R-total-taxable");
  EXPECT_EQ(r.lineItems[7].description, "Form 1099-R: total taxable distributions");
  EXPECT_DOUBLE_EQ(r.lineItems[7].value, 30'000);

  // Without a penalty only the total follows the distributions.
  const RetirementDistributionsResult noPenalty = computeForm1099R({pension});
  ASSERT_EQ(noPenalty.lineItems.size(), 2u);
  EXPECT_EQ(noPenalty.lineItems[1].line, "1099R-total-taxable");
}

}  // namespace
}  // namespace ombrel
