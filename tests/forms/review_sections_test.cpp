#include "forms/review_sections.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ombrel {
namespace {

TEST(ReviewSections, EveryEditingSectionIsDescribedWithItsDocumentAndTypedFields) {
  const std::set<std::string> kTypes = {"text", "ssn", "ein", "date", "select", "currency", "number", "checkbox"};
  const std::map<std::string, std::string> kDocuments = {{"personal", "taxpayer"},     {"capital-gains", "income/1099-b"},
                                                         {"gambling", "income/w2g"},   {"adjustments", "adjustments"},
                                                         {"deductions", "deductions"}, {"credits", "credits"},
                                                         {"payments", "payments"}};
  for (const auto& [section, document] : kDocuments) {
    const auto definition = reviewSectionDefinition(section);
    ASSERT_TRUE(definition) << section;
    EXPECT_EQ(definition->at("document"), document) << section;
    for (const Json& block : definition->at("blocks")) {
      Json fields = block.value("fields", Json::array());
      if (block.contains("list")) {
        for (const Json& field : block.at("list").at("fields")) fields.push_back(field);
      }
      for (const Json& field : fields) {
        EXPECT_TRUE(kTypes.count(field.at("type").get<std::string>())) << section << " " << field.dump();
        EXPECT_FALSE(field.at("label").get<std::string>().empty()) << section << " " << field.dump();
      }
    }
  }
  EXPECT_EQ(reviewSectionDefinition("income").error(), "unknown review section `income`");
}

struct CompletenessCase {
  const char* situation;
  const char* section;
  const char* document;
  bool complete;
};

class SectionCompleteness : public ::testing::TestWithParam<CompletenessCase> {};

TEST_P(SectionCompleteness, TicksOnlyWhenTheRequiredDataIsThere) {
  const auto definition = reviewSectionDefinition(GetParam().section);
  ASSERT_TRUE(definition);
  EXPECT_EQ(sectionComplete(*definition, Json::parse(GetParam().document)), GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SectionCompleteness,
    ::testing::Values(
        CompletenessCase{"nothing_entered", "personal", "{}", false},
        CompletenessCase{"single_with_every_required_field", "personal",
                         R"({"filingStatus":"single","primaryFirstName":"Avery","primaryLastName":"Stone",)"
                         R"("primarySSN":"123456789","primaryDOB":"1980-01-01","street":"1 Main","city":"Columbia",)"
                         R"("state":"SC","zip":"29201","digitalAssets":"no"})",
                         true},
        CompletenessCase{"joint_without_the_spouse", "personal",
                         R"({"filingStatus":"mfj","primaryFirstName":"A","primaryLastName":"B","primarySSN":"123456789",)"
                         R"("primaryDOB":"1980-01-01","street":"1","city":"C","state":"SC","zip":"1","digitalAssets":"no"})",
                         false},
        CompletenessCase{"a_dependent_without_a_name", "personal",
                         R"({"filingStatus":"single","primaryFirstName":"A","primaryLastName":"B","primarySSN":"123456789",)"
                         R"("primaryDOB":"1980-01-01","street":"1","city":"C","state":"SC","zip":"1","digitalAssets":"no",)"
                         R"("dependents":[{"id":"x","ssn":"1","dateOfBirth":"2015-01-01","relationship":"son"}]})",
                         false},
        CompletenessCase{"payments_with_withholding", "payments", R"({"federalWithholding":4100})", true},
        CompletenessCase{"a_w2g_without_its_winnings", "gambling", R"({"winnings":[{"id":"a","payer":"Casino"}]})", false},
        CompletenessCase{"a_w2g_with_payer_and_winnings", "gambling",
                         R"({"winnings":[{"id":"a","payer":"Casino","winnings":1200}]})", true}),
    [](const auto& info) { return std::string(info.param.situation); });

TEST(DeductionComparison, UsesTheYearsRulesTheSaltCapAndTheMedicalFloor) {
  const auto rules = rulesForYear(2025);
  ASSERT_TRUE(rules);
  const Json deductions =
      Json::parse(R"({"medicalExpenses":10000,"stateTaxesPaid":30000,"propertyTaxes":15000,"mortgageInterest":900,)"
                  R"("mortgageInterestAcquisition":8000,"mortgageInterestHELOC":1000,"cashContributions":500,)"
                  R"("charitableContributions":700,"investmentInterest":100,"gamblingLosses":50,"deductionMethod":"standard"})");
  const DeductionComparison single = compareDeductions(deductions, FilingStatus::Single, **rules, 100000.0);
  EXPECT_EQ(single.saltCap, (*rules)->salt.cap);
  EXPECT_EQ(single.salt, std::min(45000.0, (*rules)->salt.cap));
  EXPECT_EQ(single.medical, 2500);   // above 7.5% of the AGI of 100,000
  EXPECT_EQ(single.mortgage, 9000);  // acquisition debt takes the place of the plain figure
  EXPECT_EQ(single.charity, 1200);   // cash plus the older non-cash key
  EXPECT_EQ(single.other, 150);
  EXPECT_EQ(single.itemized, single.medical + single.salt + single.mortgage + single.charity + single.other);
  EXPECT_EQ(single.automatic, "itemized");
  EXPECT_EQ(single.method, "standard");

  const DeductionComparison separate = compareDeductions(deductions, FilingStatus::Mfs, **rules, std::nullopt);
  EXPECT_EQ(separate.saltCap, (*rules)->salt.capMFS);
  EXPECT_EQ(separate.medical, 10000);  // no AGI: as entered
  EXPECT_EQ(separate.standard, (*rules)->standardDeduction.mfs);

  const DeductionComparison empty = compareDeductions(Json::object(), FilingStatus::Mfj, **rules, 50000.0);
  EXPECT_EQ(empty.itemized, 0);
  EXPECT_EQ(empty.automatic, "standard");
  EXPECT_EQ(empty.method, "");
}

struct AgeCase {
  const char* situation;
  const char* dateOfBirth;
  int taxYear;
  std::optional<bool> over65;
};

class SixtyFive : public ::testing::TestWithParam<AgeCase> {};

TEST_P(SixtyFive, CountsTheAgeOnJanuaryFirstAfterTheTaxYear) {
  EXPECT_EQ(sixtyFiveOrOlder(GetParam().dateOfBirth, GetParam().taxYear), GetParam().over65);
}

INSTANTIATE_TEST_SUITE_P(Dates, SixtyFive,
                         ::testing::Values(AgeCase{"turns_65_during_the_year", "1960-06-15", 2025, true},
                                           AgeCase{"turns_65_on_january_2", "1961-01-02", 2025, false},
                                           AgeCase{"turns_65_on_january_1", "1961-01-01", 2025, true},
                                           AgeCase{"young", "1990-05-05", 2025, false},
                                           AgeCase{"unreadable", "June 1960", 2025, std::nullopt},
                                           AgeCase{"empty", "", 2025, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.situation); });

TEST(DependentCounts, ChildrenUnder17WithAnSsnAndEveryoneElse) {
  const Json dependents = Json::parse(R"([
    {"name":"Mia","ssn":"111223333","dateOfBirth":"2015-05-01"},
    {"name":"Turns 17 on Dec 31","ssn":"111223334","dateOfBirth":"2008-12-31"},
    {"name":"No SSN","dateOfBirth":"2019-01-01"},
    {"name":"Grandparent","ssn":"111223335","dateOfBirth":"1940-01-01"}
  ])");
  const DependentCounts counts = countDependents(dependents, 2025);
  EXPECT_EQ(counts.qualifyingChildren, 1);
  EXPECT_EQ(counts.otherDependents, 3);
}

}  // namespace
}  // namespace ombrel
