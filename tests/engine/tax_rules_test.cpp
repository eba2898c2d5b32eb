#include "engine/tax_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  const auto result = rulesForYear(year);
  EXPECT_TRUE(result.ok()) << result.error();
  return **result;
}

TEST(TaxRules, EverySupportedYearLoadsAndValidates) {
  EXPECT_EQ(supportedTaxYears(), (std::vector<int>{2024, 2025, 2026}));
  for (const int year : supportedTaxYears()) {
    const TaxRules& r = rules(year);
    EXPECT_EQ(r.taxYear, year);
    for (const auto status : {FilingStatus::Single, FilingStatus::Mfj, FilingStatus::Mfs, FilingStatus::Hoh}) {
      const auto& brackets = r.federalBrackets.forStatus(status);
      ASSERT_EQ(brackets.size(), 7u) << year << " " << filingStatusName(status);
      EXPECT_EQ(brackets.front().min, 0);
      for (std::size_t i = 1; i < brackets.size(); ++i) EXPECT_EQ(brackets[i].min, brackets[i - 1].max) << "contiguous";
      EXPECT_TRUE(std::isinf(brackets.back().max)) << year << " top bracket";
      EXPECT_EQ(brackets.back().rate, 0.37);
    }
  }
  // The 2024 SALT thresholds keep the sentinel as a finite number: only bracket bounds become infinite.
  EXPECT_EQ(rules(2024).salt.phaseoutThreshold.mfj, 1e308);
}

TEST(TaxRules, DefaultYearAndUnknownYear) {
  EXPECT_EQ(defaultRules().taxYear, 2025);
  EXPECT_EQ(currentRulesVersion(), "2025.1.0");
  EXPECT_EQ(*rulesForYear(2025), &defaultRules()) << "cached record is shared";
  const auto missing = rulesForYear(2023);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "no rules file for tax year 2023 (supported: 2024, 2025, 2026)");
}

// Bracket upper bounds of the 10 % to 35 % rows, per year, as published.
struct BracketRow {
  int year;
  FilingStatus status;
  std::array<double, 6> bounds;
};

TEST(TaxRules, BracketBoundsAreExact) {
  const BracketRow rows[] = {
      {2024, FilingStatus::Single, {11600, 47150, 100525, 191950, 243725, 609350}},
      {2025, FilingStatus::Single, {11925, 48475, 103350, 197300, 250525, 626350}},
      {2026, FilingStatus::Single, {12400, 50400, 105700, 201775, 256225, 640600}},
      {2024, FilingStatus::Mfj, {23200, 94300, 201050, 383900, 487450, 731200}},
      {2025, FilingStatus::Mfj, {23850, 96950, 206700, 394600, 501050, 751600}},
      {2026, FilingStatus::Mfj, {24800, 100800, 211400, 403550, 512450, 768700}},
      {2024, FilingStatus::Mfs, {11600, 47150, 100525, 191950, 243725, 365600}},
      {2025, FilingStatus::Mfs, {11925, 48475, 103350, 197300, 250525, 375800}},
      {2026, FilingStatus::Mfs, {12400, 50400, 105700, 201775, 256225, 384350}},
      {2024, FilingStatus::Hoh, {16550, 63100, 100500, 191950, 243700, 609350}},
      {2025, FilingStatus::Hoh, {17000, 64850, 103350, 197300, 250500, 626350}},
      {2026, FilingStatus::Hoh, {17700, 67450, 105700, 201750, 256200, 640600}},
  };
  const double rates[] = {0.10, 0.12, 0.22, 0.24, 0.32, 0.35};
  for (const auto& row : rows) {
    const auto& brackets = rules(row.year).federalBrackets.forStatus(row.status);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(brackets[i].max, row.bounds[i]) << row.year << " " << filingStatusName(row.status) << " row " << i;
      EXPECT_EQ(brackets[i].rate, rates[i]);
    }
  }
}

// One value per line of the published tables, for 2024 / 2025 / 2026.
struct ValueRow {
  const char* name;
  std::function<double(const TaxRules&)> read;
  std::array<double, 3> expected;
};

TEST(TaxRules, OtherValuesAreExact) {
  const ValueRow rows[] = {
      {"standardDeduction.single", [](const TaxRules& r) { return r.standardDeduction.single; }, {14600, 15750, 16100}},
      {"standardDeduction.mfj", [](const TaxRules& r) { return r.standardDeduction.mfj; }, {29200, 31500, 32200}},
      {"standardDeduction.mfs", [](const TaxRules& r) { return r.standardDeduction.mfs; }, {14600, 15750, 16100}},
      {"standardDeduction.hoh", [](const TaxRules& r) { return r.standardDeduction.hoh; }, {21900, 23625, 24150}},
      {"additionalAge65.single",
       [](const TaxRules& r) { return r.standardDeduction.additionalAge65.single; },
       {1950, 2000, 2050}},
      {"additionalBlind.married",
       [](const TaxRules& r) { return r.standardDeduction.additionalBlind.married; },
       {1550, 1600, 1650}},
      {"capitalGains.hoh.zeroRateTop", [](const TaxRules& r) { return r.capitalGains.hoh.zeroRateTop; }, {63000, 64750, 66200}},
      {"capitalGains.mfj.zeroRateTop", [](const TaxRules& r) { return r.capitalGains.mfj.zeroRateTop; }, {94050, 96700, 98900}},
      {"capitalGains.mfs.fifteenRateTop",
       [](const TaxRules& r) { return r.capitalGains.mfs.fifteenRateTop; },
       {291850, 300000, 306850}},
      {"capitalGains.hoh.fifteenRateTop",
       [](const TaxRules& r) { return r.capitalGains.hoh.fifteenRateTop; },
       {551350, 566700, 579600}},
      {"fica.socialSecurityWageBase", [](const TaxRules& r) { return r.fica.socialSecurityWageBase; }, {168600, 176100, 184500}},
      {"selfEmployment.socialSecurityWageBase",
       [](const TaxRules& r) { return r.selfEmployment.socialSecurityWageBase; },
       {168600, 176100, 184500}},
      {"fica.additionalMedicareThreshold.mfs",
       [](const TaxRules& r) { return r.fica.additionalMedicareThreshold.mfs; },
       {125000, 125000, 125000}},
      {"selfEmployment.seDeductionMultiplier",
       [](const TaxRules& r) { return r.selfEmployment.seDeductionMultiplier; },
       {0.9235, 0.9235, 0.9235}},
      {"childTaxCredit.maxCreditPerChild",
       [](const TaxRules& r) { return r.childTaxCredit.maxCreditPerChild; },
       {2000, 2200, 2200}},
      {"childTaxCredit.refundableMaxPerChild",
       [](const TaxRules& r) { return r.childTaxCredit.refundableMaxPerChild; },
       {1700, 1700, 1700}},
      {"childTaxCredit.phaseoutRate", [](const TaxRules& r) { return r.childTaxCredit.phaseoutRate; }, {50, 50, 50}},
      {"earnedIncomeCredit.maxCredit.3", [](const TaxRules& r) { return r.earnedIncomeCredit.maxCredit[3]; }, {7830, 8046, 8231}},
      {"earnedIncomeCredit.maxCredit.0", [](const TaxRules& r) { return r.earnedIncomeCredit.maxCredit[0]; }, {632, 649, 664}},
      {"earnedIncomeCredit.incomeLimit.single.2",
       [](const TaxRules& r) { return r.earnedIncomeCredit.incomeLimit.single[2]; },
       {55768, 57310, 58629}},
      {"earnedIncomeCredit.incomeLimit.mfj.1",
       [](const TaxRules& r) { return r.earnedIncomeCredit.incomeLimit.mfj[1]; },
       {56004, 57554, 58863}},
      {"earnedIncomeCredit.investmentIncomeLimit",
       [](const TaxRules& r) { return r.earnedIncomeCredit.investmentIncomeLimit; },
       {11600, 11950, 12200}},
      {"hsa.family", [](const TaxRules& r) { return r.hsa.family; }, {8300, 8550, 8750}},
      {"ira.catchUp50", [](const TaxRules& r) { return r.ira.catchUp50; }, {1000, 1000, 1100}},
      {"retirement401k.catchUp60_63", [](const TaxRules& r) { return r.retirement401k.catchUp60_63; }, {7500, 11250, 11250}},
      {"salt.cap", [](const TaxRules& r) { return r.salt.cap; }, {10000, 40000, 40400}},
      {"salt.capMFS", [](const TaxRules& r) { return r.salt.capMFS; }, {5000, 20000, 20200}},
      {"salt.phaseoutThreshold.mfs", [](const TaxRules& r) { return r.salt.phaseoutThreshold.mfs; }, {1e308, 250000, 252500}},
      {"salt.phaseoutRate", [](const TaxRules& r) { return r.salt.phaseoutRate; }, {0, 0.3, 0.3}},
      {"amt.exemption.mfs", [](const TaxRules& r) { return r.amt.exemption.mfs; }, {66650, 68500, 70100}},
      {"amt.phaseoutThreshold.mfj", [](const TaxRules& r) { return r.amt.phaseoutThreshold.mfj; }, {1218700, 1252700, 1000000}},
      {"amt.exemptionPhaseoutRate", [](const TaxRules& r) { return r.amt.exemptionPhaseoutRate; }, {0.25, 0.25, 0.5}},
      {"amt.rates.threshold", [](const TaxRules& r) { return r.amt.rates.threshold; }, {232600, 239100, 244500}},
      {"niit.threshold.mfj", [](const TaxRules& r) { return r.niit.threshold.mfj; }, {250000, 250000, 250000}},
      {"householdEmployment.cashWageThreshold",
       [](const TaxRules& r) { return r.householdEmployment.cashWageThreshold; },
       {2700, 2800, 3000}},
      {"householdEmployment.futaStateCreditRate",
       [](const TaxRules& r) { return r.householdEmployment.futaStateCreditRate; },
       {0.054, 0.054, 0.054}},
      {"mileageRates.business", [](const TaxRules& r) { return r.mileageRates.business; }, {0.67, 0.70, 0.725}},
      {"mileageRates.medical", [](const TaxRules& r) { return r.mileageRates.medical; }, {0.21, 0.21, 0.205}},
      {"qbiLimitation.mfj.threshold", [](const TaxRules& r) { return r.qbiLimitation.mfj.threshold; }, {383900, 394600, 403500}},
      {"qbiLimitation.mfs.threshold", [](const TaxRules& r) { return r.qbiLimitation.mfs.threshold; }, {191950, 197300, 201775}},
      {"qbiLimitation.hoh.threshold", [](const TaxRules& r) { return r.qbiLimitation.hoh.threshold; }, {191950, 197300, 201750}},
      {"qbiLimitation.single.phaseInRange",
       [](const TaxRules& r) { return r.qbiLimitation.single.phaseInRange; },
       {50000, 50000, 75000}},
      // Student loan interest phase-out by year (Rev. Procs. 2023-34, 2024-40; 2026 unconfirmed,
      // kept at 2025's).
      {"studentLoanInterest.phaseoutStart.single",
       [](const TaxRules& r) { return r.studentLoanInterest.phaseoutStart.single; },
       {80000, 85000, 85000}},
      {"studentLoanInterest.phaseoutEnd.mfj",
       [](const TaxRules& r) { return r.studentLoanInterest.phaseoutEnd.mfj; },
       {195000, 200000, 200000}},
      // The EIC's published threshold phase-out amounts.
      {"earnedIncomeCredit.phaseoutStart.single.1",
       [](const TaxRules& r) { return r.earnedIncomeCredit.phaseoutStart.single[1]; },
       {22720, 23350, 23890}},
      {"earnedIncomeCredit.phaseoutStart.mfj.0",
       [](const TaxRules& r) { return r.earnedIncomeCredit.phaseoutStart.mfj[0]; },
       {17250, 17730, 18140}},
      // The poverty guidelines of the year before the tax year.
      {"premiumTaxCredit.povertyGuidelines.contiguous.firstPerson",
       [](const TaxRules& r) { return r.premiumTaxCredit.povertyGuidelines.contiguous.firstPerson; },
       {14580, 15060, 15650}},
      {"premiumTaxCredit.povertyGuidelines.alaska.eachAdditionalPerson",
       [](const TaxRules& r) { return r.premiumTaxCredit.povertyGuidelines.alaska.eachAdditionalPerson; },
       {6430, 6730, 6880}},
      {"premiumTaxCredit.repaymentCaps[0].single",
       [](const TaxRules& r) {
         return r.premiumTaxCredit.repaymentCaps.empty() ? 0.0 : r.premiumTaxCredit.repaymentCaps[0].single;
       },
       {350, 375, 0}},
      {"southCarolina.dependentExemption",
       [](const TaxRules& r) { return r.southCarolina ? r.southCarolina->dependentExemption : 0.0; },
       {4790, 4930, 0}},
      {"dependentCareCredit.maximumPercent",
       [](const TaxRules& r) { return r.dependentCareCredit.maximumPercent; },
       {35, 35, 50}},
      {"dependentCareCredit.phaseDowns.size",
       [](const TaxRules& r) { return static_cast<double>(r.dependentCareCredit.phaseDowns.size()); },
       {1, 1, 2}},
      {"dependentCareCredit.phaseDowns.back.step.mfj",
       [](const TaxRules& r) { return r.dependentCareCredit.phaseDowns.back().step.mfj; },
       {2000, 2000, 4000}},
      {"dependentCareCredit.phaseDowns.back.threshold.mfj",
       [](const TaxRules& r) { return r.dependentCareCredit.phaseDowns.back().threshold.mfj; },
       {15000, 15000, 150000}},
      {"dependentCareCredit.benefitExclusionLimit.mfs",
       [](const TaxRules& r) { return r.dependentCareCredit.benefitExclusionLimit.mfs; },
       {2500, 2500, 3750}},
      {"dependentCareCredit.benefitExclusionLimit.single",
       [](const TaxRules& r) { return r.dependentCareCredit.benefitExclusionLimit.single; },
       {5000, 5000, 7500}},
  };
  for (const auto& row : rows) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row.read(rules(2024 + i)), row.expected[i]) << row.name << " " << 2024 + i;
  }
  EXPECT_EQ(rules(2024).schemaVersion, "2024.1.0");
  EXPECT_EQ(rules(2026).schemaVersion, "2026.1.0");
  EXPECT_EQ(rules(2025).changelog.size(), 6u);
  EXPECT_EQ(rules(2024).changelog.front().description, "Initial 2024 rules file for document-ingestion ground-truth validation.");
}

TEST(TaxRules, WrittenOutAndReadBackGivesTheSameRecord) {
  for (const int year : supportedTaxYears()) {
    const Json written = toJson(rules(year));
    EXPECT_EQ(written["federalBrackets"]["single"][6]["max"], 1e308) << "infinity prints as its sentinel";
    const auto reread = parseTaxRules(written);
    ASSERT_TRUE(reread.ok()) << reread.error();
    EXPECT_EQ(toJson(*reread), written);
  }
}

Json validDocument() {
  return toJson(rules(2025));
}

TEST(TaxRules, ValidationNamesTheFailingKeyPath) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"missing section", [](Json& d) { d.erase("niit"); }, "niit: required"},
      {"rate as text", [](Json& d) { d["federalBrackets"]["mfj"][2]["rate"] = "0.22"; },
       "federalBrackets.mfj[2].rate: expected a number"},
      {"fractional year", [](Json& d) { d["taxYear"] = 2025.5; }, "taxYear: expected an integer"},
      {"year as text", [](Json& d) { d["taxYear"] = "2025"; }, "taxYear: expected a number"},
      {"children map without 3", [](Json& d) { d["earnedIncomeCredit"]["maxCredit"].erase("3"); },
       "earnedIncomeCredit.maxCredit.3: required"},
      {"nested threshold", [](Json& d) { d["amt"]["rates"].erase("threshold"); }, "amt.rates.threshold: required"},
      {"changelog entry", [](Json& d) { d["changelog"][1]["date"] = 20260901; }, "changelog[1].date: expected a string"},
      {"brackets not a list", [](Json& d) { d["federalBrackets"]["hoh"] = Json::object(); },
       "federalBrackets.hoh: expected a list"},
      {"not an object", [](Json& d) { d = Json::array(); }, "expected an object"},
      {"South Carolina left out (null is the way to say unknown)", [](Json& d) { d.erase("southCarolina"); },
       "southCarolina: required"},
      {"applicable percentage row without its top",
       [](Json& d) { d["premiumTaxCredit"]["applicablePercentage"][1].erase("toPercent"); },
       "premiumTaxCredit.applicablePercentage[1].toPercent: required"},
      {"changelog left out (a list, but not optional)", [](Json& d) { d.erase("changelog"); }, "changelog: required"},
      {"bracket list left out", [](Json& d) { d["federalBrackets"].erase("mfs"); }, "federalBrackets.mfs: required"},
      {"source as a number", [](Json& d) { d["sources"][1] = 7; }, "sources[1]: expected a string"},
      {"phase-down threshold without mfj", [](Json& d) { d["dependentCareCredit"]["phaseDowns"][0]["threshold"].erase("mfj"); },
       "dependentCareCredit.phaseDowns[0].threshold.mfj: required"},
      {"South Carolina top bound as text", [](Json& d) { d["southCarolina"]["brackets"][2]["max"] = "1e308"; },
       "southCarolina.brackets[2].max: expected a number"},
      {"South Carolina as a list", [](Json& d) { d["southCarolina"] = Json::array(); }, "southCarolina: expected an object"},
      {"above-table figures as a number", [](Json& d) { d["premiumTaxCredit"]["aboveTable"] = 0.085; },
       "premiumTaxCredit.aboveTable: expected an object"},
  };
  for (const auto& c : cases) {
    Json document = validDocument();
    c.change(document);
    const auto parsed = parseTaxRules(document);
    ASSERT_FALSE(parsed.ok()) << c.name;
    EXPECT_EQ(parsed.error(), c.message) << c.name;
  }
}

TEST(TaxRules, SentinelAndUnknownKeys) {
  Json document = validDocument();
  document["federalBrackets"]["single"][6]["max"] = 5e307;
  document["federalBrackets"]["mfj"][5]["max"] = 1e306;  // below the sentinel floor: stays a number
  document["comment"] = "dropped";
  document["fica"]["note"] = "dropped";
  const auto parsed = parseTaxRules(document);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_TRUE(std::isinf(parsed->federalBrackets.single[6].max));
  EXPECT_EQ(parsed->federalBrackets.mfj[5].max, 1e306);
  const Json out = toJson(*parsed);
  EXPECT_FALSE(out.contains("comment"));
  EXPECT_FALSE(out["fica"].contains("note"));
}

TEST(TaxRules, BracketTax) {
  struct Case {
    double amount;
    FilingStatus status;
    int year;
    double tax;
  };
  const Case cases[] = {
      {100000, FilingStatus::Single, 2025, 16914.00},  // 1,192.50 + 4,386.00 + 11,335.50
      {0, FilingStatus::Single, 2025, 0},
      {-5000, FilingStatus::Mfj, 2025, 0},
      {11925, FilingStatus::Single, 2025, 1192.50},
      {23200, FilingStatus::Mfj, 2024, 2320},
      // Every bracket plus 1,000,000 in the open top bracket at 37 %.
      {1626350, FilingStatus::Single, 2025, 188769.75 + 370000},
      {50000.01, FilingStatus::Hoh, 2026, 1770 + (50000.01 - 17700) * 0.12},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(bracketTax(c.amount, c.status, rules(c.year)), c.tax, 0.005) << c.amount << " " << c.year;
  }
  EXPECT_EQ(bracketTax(100000, FilingStatus::Single), 16914.00) << "default year";
  EXPECT_EQ(bracketTax(50000.01, FilingStatus::Hoh, rules(2026)), 5646.00);
}

TEST(TaxRules, StandardDeductionForReadsTheDefaultYear) {
  EXPECT_EQ(standardDeductionFor("mfj"), 31500);
  EXPECT_EQ(standardDeductionFor("mfs"), 15750);
  EXPECT_EQ(standardDeductionFor("hoh"), 23625);
  EXPECT_EQ(standardDeductionFor("single"), 15750);
  EXPECT_EQ(standardDeductionFor("qss"), 15750);
  EXPECT_EQ(standardDeductionFor(""), 15750);
}

TEST(TaxRules, VersionComparison) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"2025.0.10", "2025.0.9", 1}, {"2025.1", "2025.1.0", 0},   {"2025.0.3", "2025.0.4", -1}, {"2025.1", "2025.0.3", 1},
      {"2026", "2025.9.9", 1},      {"2025.0.3", "2025.0.3", 0}, {"2025..1", "2025.0.1", 0},   {"2025.x.2", "2025.0.1", 1},
  };
  for (const auto& c : cases) {
    const int result = compareRulesVersions(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace ombrel
