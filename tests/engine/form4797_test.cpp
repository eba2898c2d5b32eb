#include "engine/calculators/form4797.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

BusinessPropertySale sale(const char* type, double proceeds, double cost, double depreciation,
                          const char* description = "Equipment") {
  BusinessPropertySale s;
  s.description = description;
  s.dateAcquired = "2018-01-01";
  s.dateSold = "2025-06-01";
  s.proceeds = proceeds;
  s.costBasis = cost;
  s.accumulatedDepreciation = depreciation;
  s.propertyType = type;
  return s;
}

TEST(Form4797, OneSale) {
  const struct {
    const char* name;
    BusinessPropertySale sale;
    double gain;
    double recapture;
    double section1231;
    double unrecaptured;
    double loss;
  } cases[] = {
      // Adjusted basis 25,000: 15,000 of the gain repays depreciation as ordinary income.
      {"§1245 gain above the depreciation", sale("1245", 50'000, 40'000, 15'000), 25'000, 15'000, 10'000, 0, 0},
      {"§1245 gain within the depreciation", sale("1245", 30'000, 40'000, 15'000), 5'000, 5'000, 0, 0, 0},
      {"§1250 gain: unrecaptured up to the depreciation", sale("1250", 300'000, 250'000, 50'000), 100'000, 0, 100'000, 50'000, 0},
      {"§1250 gain below the depreciation", sale("1250", 220'000, 250'000, 50'000), 20'000, 0, 20'000, 20'000, 0},
      {"§1231 land", sale("1231", 80'000, 60'000, 0), 20'000, 0, 20'000, 0, 0},
      {"a loss is ordinary", sale("1245", 5'000, 20'000, 5'000), -10'000, 0, 0, 0, 10'000},
  };
  for (const auto& c : cases) {
    const Form4797Result r = computeForm4797({c.sale});
    ASSERT_EQ(r.output.saleResults.size(), 1u) << c.name;
    const BusinessPropertySaleResult& s = r.output.saleResults[0];
    EXPECT_DOUBLE_EQ(s.gainOrLoss, c.gain) << c.name;
    EXPECT_DOUBLE_EQ(s.ordinaryIncomeRecapture, c.recapture) << c.name;
    EXPECT_DOUBLE_EQ(s.section1231Gain, c.section1231) << c.name;
    EXPECT_DOUBLE_EQ(s.unrecaptured1250Gain, c.unrecaptured) << c.name;
    EXPECT_DOUBLE_EQ(s.ordinaryLoss, c.loss) << c.name;
    EXPECT_DOUBLE_EQ(r.output.totalGainLoss, c.gain) << c.name;
  }
}

TEST(Form4797, NettingAndLookback) {
  const struct {
    const char* name;
    std::vector<BusinessPropertySale> sales;
    std::optional<double> priorLosses;
    double recapture;
    double netGain;
    double lookback;
    double unrecaptured;
    double ordinaryLoss;
    double remaining;
  } cases[] = {
      {"prior losses turn part of the gain ordinary", {sale("1231", 80'000, 60'000, 0)}, 8'000, 0, 12'000, 8'000, 0, 0, 0},
      {"prior losses larger than the gain", {sale("1231", 65'000, 60'000, 0)}, 8'000, 0, 0, 5'000, 0, 0, 3'000},
      {"no prior losses", {sale("1231", 80'000, 60'000, 0)}, std::nullopt, 0, 20'000, 0, 0, 0, 0},
      // The recharacterised 30,000 comes out of the 50,000 unrecaptured §1250 gain first.
      {"lookback reduces unrecaptured §1250 gain",
       {sale("1250", 300'000, 250'000, 50'000)},
       30'000,
       0,
       70'000,
       30'000,
       20'000,
       0,
       0},
      {"lookback larger than the §1250 part", {sale("1250", 300'000, 250'000, 50'000)}, 60'000, 0, 40'000, 60'000, 0, 0, 0},
      // §1231(a): gains and losses of the year are combined before anything else.
      {"a loss nets against another sale's §1231 gain",
       {sale("1231", 80'000, 60'000, 0), sale("1245", 5'000, 20'000, 10'000)},
       std::nullopt,
       0,
       15'000,
       0,
       0,
       0,
       0},
      {"a net §1231 loss is ordinary and joins the lookback losses",
       {sale("1231", 65'000, 60'000, 0), sale("1231", 40'000, 52'000, 0)},
       1'000,
       0,
       0,
       0,
       0,
       7'000,
       8'000},
      {"recapture is not netted with §1231 losses",
       {sale("1245", 50'000, 40'000, 15'000), sale("1231", 40'000, 52'000, 0)},
       std::nullopt,
       15'000,
       0,
       0,
       0,
       2'000,
       2'000},
      {"unrecaptured gain limited to the net §1231 gain",
       {sale("1250", 300'000, 250'000, 50'000), sale("1231", 10'000, 80'000, 0)},
       std::nullopt,
       0,
       30'000,
       0,
       30'000,
       0,
       0},
      {"nothing sold", {}, 4'000, 0, 0, 0, 0, 0, 4'000},
  };
  for (const auto& c : cases) {
    const Form4797Result r = computeForm4797(c.sales, c.priorLosses);
    const Form4797Output& o = r.output;
    EXPECT_DOUBLE_EQ(o.ordinaryIncomeRecapture, c.recapture) << c.name;
    EXPECT_DOUBLE_EQ(o.section1231Gain, c.netGain) << c.name;
    EXPECT_DOUBLE_EQ(o.section1231OrdinaryFromLookback, c.lookback) << c.name;
    EXPECT_DOUBLE_EQ(o.unrecaptured1250Gain, c.unrecaptured) << c.name;
    EXPECT_DOUBLE_EQ(o.ordinaryLoss, c.ordinaryLoss) << c.name;
    EXPECT_DOUBLE_EQ(o.remainingNonrecaptured1231Losses, c.remaining) << c.name;
    EXPECT_DOUBLE_EQ(o.totalGainLoss, c.recapture + c.lookback + c.netGain - c.ordinaryLoss) << c.name;
  }
}

TEST(Form4797, Lines) {
  const Form4797Result r = computeForm4797(
      {sale("1245", 50'000, 40'000, 15'000, "Excavator"), sale("1250", 300'000, 250'000, 50'000, "Warehouse")}, 20'000);
  const struct {
    const char* line;
    const char* description;
    double value;
  } expected[] = {
      {"4797-sale", "Form 4797: Excavator gain/loss", 25'000},
      {"4797-sale", "Form 4797: Warehouse gain/loss", 100'000},
      {"4797-18b", "Form 4797: total ordinary income from recapture", 15'000},
      {"4797-9", "Form 4797: total Section 1231 gain", 90'000},
      {"4797-1231c", "Form 4797: §1231(c) lookback recharacterization (ordinary from prior losses)", 20'000},
      {"4797-1250-unrecaptured", "Form 4797: unrecaptured §1250 gain (max 25% rate per IRC §1(h)(6))", 30'000},
      // The printed lines: both gains are figured in Part III; what is not recaptured (10,000 of
      // the excavator's, all of the warehouse's) is §1231 gain on lines 32 and 6.
      {"4797-30", "Form 4797 line 30: total gains of the Part III properties", 125'000},
      {"4797-32", "Form 4797 line 32: Part III gain that is section 1231 gain", 110'000},
      {"4797-6", "Form 4797 line 6: section 1231 gain from Part III", 110'000},
      {"4797-7", "Form 4797 line 7: net section 1231 gain or (loss)", 110'000},
      {"4797-8", "Form 4797 line 8: nonrecaptured net section 1231 losses from prior years", 20'000},
      {"4797-17", "Form 4797 line 17: ordinary gain or (loss) (Schedule 1 line 4)", 35'000},
  };
  ASSERT_EQ(r.lineItems.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.lineItems[i].line, expected[i].line) << i;
    EXPECT_EQ(r.lineItems[i].description, expected[i].description) << i;
    EXPECT_DOUBLE_EQ(r.lineItems[i].value, expected[i].value) << i;
  }

  const Form4797Result loss = computeForm4797({sale("1245", 5'000, 20'000, 5'000)});
  // A loss is a row of Part I: line 7 is the loss and line 17 the ordinary loss.
  ASSERT_EQ(loss.lineItems.size(), 6u);
  EXPECT_EQ(loss.lineItems[4].line, "4797-7");
  EXPECT_DOUBLE_EQ(loss.lineItems[4].value, -10'000);
  EXPECT_EQ(loss.lineItems[5].line, "4797-17");
  EXPECT_DOUBLE_EQ(loss.lineItems[5].value, -10'000);
  EXPECT_EQ(loss.lineItems[3].line, "4797-loss");
  EXPECT_EQ(loss.lineItems[3].description, "Form 4797: total ordinary loss");
  EXPECT_DOUBLE_EQ(loss.lineItems[3].value, 10'000);
}

}  // namespace
}  // namespace ombrel
