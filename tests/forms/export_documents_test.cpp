#include "workflows/export_documents.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "workflows/filing_instructions.h"
#include "workflows/return_validation.h"

namespace ombrel {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(FilingInstructions, BalanceDueNamesTheCheckTheLouisvilleAddressAndThePaymentDeadline) {
  const FilingInstructions instructions = buildFilingInstructions({"SC", false, 1234, 2025, FilingStatus::Single});
  EXPECT_EQ(instructions.deadline, "April 15, 2026");
  EXPECT_EQ(instructions.steps.at(4), "You owe $1,234. Include a check payable to \"United States Treasury\" with Form 1040-V.");
  EXPECT_EQ(instructions.steps.at(1), "Sign and date page 2 of Form 1040");
  EXPECT_EQ(instructions.mailingAddress, "Internal Revenue Service\nP.O. Box 931000\nLouisville, KY 40293-1000");
  const std::string md = renderFilingInstructions(instructions);
  EXPECT_TRUE(contains(md, "## Payment\n\nPayment is due by April 15 even if you file an extension."));
  EXPECT_TRUE(contains(md, "6. Mail to:\n   Internal Revenue Service\n   P.O. Box 931000\n   Louisville, KY 40293-1000\n"));
  EXPECT_TRUE(contains(md, "**Deadline:** April 15, 2026"));
}

TEST(FilingInstructions, RefundMailsToKansasCityWithoutAPaymentSection) {
  const FilingInstructions instructions = buildFilingInstructions({"TX", true, 2500.5, 2024, FilingStatus::Mfj});
  EXPECT_EQ(instructions.steps.at(4), "Your estimated refund is $2,500.50. You will receive a check by mail.");
  EXPECT_EQ(instructions.steps.at(1), "Sign and date page 2 of Form 1040. Both you and your spouse must sign the return.");
  EXPECT_EQ(instructions.mailingAddress, "Department of the Treasury\nInternal Revenue Service\nKansas City, MO 64999-0002");
  EXPECT_FALSE(instructions.paymentInfo.has_value());
  EXPECT_FALSE(contains(renderFilingInstructions(instructions), "## Payment"));
}

// The exported folder is named with the return's year, and signing is asked for once.
TEST(FilingInstructions, NameTheYearsFolderAndAskForTheSignatureOnce) {
  const std::string md = renderFilingInstructions(buildFilingInstructions({"SC", true, 10, 2024, FilingStatus::Mfj}));
  EXPECT_TRUE(contains(md, "`Ombrel-2024-Return`"));
  EXPECT_FALSE(contains(md, "{year}"));
  const auto count = [&](const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = md.find(part); at != std::string::npos; at = md.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Sign and date"), 1u) << md;
  EXPECT_EQ(count("must sign"), 1u) << md;
  EXPECT_EQ(count("sign and date"), 0u) << md;
}

TEST(FormatDollars, GroupsThousandsAndShowsCentsOnlyWhenThereAreAny) {
  EXPECT_EQ(formatDollars(1234), "1,234");
  EXPECT_EQ(formatDollars(1234567.891), "1,234,567.89");
  EXPECT_EQ(formatDollars(71.5), "71.50");
  EXPECT_EQ(formatDollars(-999), "-999");
  EXPECT_EQ(formatDollars(0), "0");
}

TEST(Checklist, CountsBoxedItemsAndCheckedOnes) {
  const std::string checklist =
      "# 2025\n- [x] W-2\n  - [ ] 1099-INT\n- [X] Schedule C\n-  [ ] Dependent\n* [x] not an item\n-[x] no space\n- [y] odd "
      "box\n";
  const ChecklistProgress progress = countChecklist(checklist);
  EXPECT_EQ(progress.checked, 2);
  EXPECT_EQ(progress.total, 4);
  EXPECT_EQ(progress.percent, 50);
  EXPECT_EQ(countChecklist("- [x] a\n- [ ] b\n- [ ] c\n- [ ] d\n").percent, 25);
  EXPECT_EQ(countChecklist("no items").percent, 0);
  EXPECT_TRUE(contains(renderTaxProReadme(2025, "t", countChecklist("- [x] a\n- [ ] b\n- [ ] c\n- [ ] d\n"), {}),
                       "Completion: 1/4 (25%)\n"));
}

TaxComputationInput validInput() {
  TaxComputationInput input;
  input.taxYear = 2025;
  input.primary.firstName = "Dana";
  input.primary.lastName = "Rivera";
  input.primary.ssn = "123-45-6789";
  return input;
}

TEST(ReturnValidation, MissingIdentifiersAreErrorsNamingTheField) {
  TaxComputationInput input = validInput();
  input.filingStatus = FilingStatus::Mfj;
  input.primary.ssn = "000-00-0000";
  input.dependents.resize(2);
  input.dependents[0].firstName = "Ava";
  input.dependents[0].ssn = "555-12-3456";
  input.dependents[1].ssn = "";
  const ValidationResult result = validateReturn(input, {});
  EXPECT_FALSE(result.isValid);
  std::vector<std::string> codes;
  for (const auto& issue : result.errors) codes.push_back(issue.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"SSN-001", "SSN-002", "DEP-SSN-1"}));
  EXPECT_EQ(result.errors[2].field, std::optional<std::string>("dependents[1].ssn"));
  EXPECT_EQ(result.errors[2].message, "Dependent 2 SSN is required");
  EXPECT_EQ(toJson(result).at("errors").at(0).at("suggestion"), "Enter your Social Security Number");
}

TEST(ReturnValidation, WarningsForZeroWagesHeavyWithholdingAndLargeGifts) {
  TaxComputationInput input = validInput();
  input.w2s.resize(1);
  ValidationResult result = validateReturn(input, {});
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0].code, "INC-001");
  EXPECT_TRUE(result.isValid);

  input.w2s[0].wages = 10000;
  input.w2s[0].fedWithholding = 5001;
  input.charitableContributions = 6001;
  result = validateReturn(input, {{"11", "AGI", 10000}});
  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_EQ(result.warnings[0].code, "WITH-001");
  EXPECT_FALSE(result.warnings[0].field.has_value());
  EXPECT_EQ(result.warnings[1].code, "DED-001");
}

TEST(ReturnValidation, HsaWithoutACoverageTypeAsksForIt) {
  const struct {
    const char* name;
    double contributions, employer, distributions;
    std::optional<std::string> coverage;
    bool warns;
  } cases[] = {
      {"contributions, coverage unknown", 3'000, 0, 0, std::nullopt, true},
      {"employer contributions only", 0, 1'000, 0, std::nullopt, true},
      {"distributions only", 0, 0, 500, std::nullopt, true},
      {"coverage recorded", 3'000, 0, 0, "family", false},
      {"no HSA", 0, 0, 0, std::nullopt, false},
  };
  for (const auto& c : cases) {
    TaxComputationInput input = validInput();
    if (c.contributions > 0) input.hsaContributions = c.contributions;
    if (c.employer > 0) input.hsaEmployerContributions = c.employer;
    if (c.distributions > 0) input.hsaDistributions = c.distributions;
    input.hsaCoverageType = c.coverage;
    const ValidationResult result = validateReturn(input, {});
    const bool warned = std::any_of(result.warnings.begin(), result.warnings.end(), [](const auto& w) {
      return w.code == "HSA-001" && w.field == std::optional<std::string>("hsaCoverageType");
    });
    EXPECT_EQ(warned, c.warns) << c.name;
  }
}

Json federalWith(std::initializer_list<std::pair<const char*, double>> items, Json extra = Json::object()) {
  Json lines = Json::array();
  for (const auto& [line, value] : items) lines.push_back({{"line", line}, {"description", line}, {"value", value}});
  Json federal = {{"form", "Form 1040"}, {"lineItems", lines}};
  for (auto& [key, value] : extra.items()) federal[key] = value;
  return federal;
}

TaxComputationResult resultWith(std::initializer_list<std::pair<const char*, double>> items) {
  TaxComputationResult result;
  for (const auto& [line, value] : items) result.lineItems.push_back({line, line, value});
  return result;
}

TEST(PacketSelection, FormsFollowWhatTheReturnUses) {
  // Wages only: Form 1040 alone, although "8" and "10" are present with 0.
  EXPECT_EQ(selectPacketForms(resultWith({{"1a", 60000}, {"8", 0}, {"10", 0}, {"11", 60000}})),
            std::vector<std::string>{"f1040"});
  // A child credit brings Schedule 8812 and no Schedule 1 with nothing on it.
  EXPECT_EQ(selectPacketForms(resultWith({{"1a", 60000}, {"8812-1", 2200}})), (std::vector<std::string>{"f1040", "f8812"}));
  // Interest under the Schedule B threshold and premiums without a computed credit leave
  // Schedule B and Form 8962 out: they would print nothing.
  EXPECT_EQ(selectPacketForms(resultWith({{"1a", 1}})), (std::vector<std::string>{"f1040"}));
  // Schedule 1's own total brings it; a repayment of the premium credit brings Schedules 2 and Form 8962.
  EXPECT_EQ(selectPacketForms(resultWith({{"S1-10", 500}, {"S2-1a", 400}, {"8962-29", 400}})),
            (std::vector<std::string>{"f1040", "f1040s1", "f1040s2", "f8962"}));
  // An education credit prints on Schedule 3, so Schedule 3 comes along.
  EXPECT_EQ(selectPacketForms(resultWith({{"29-EDU", 1500}})), (std::vector<std::string>{"f1040", "f1040s3"}));
}

TEST(ReturnSummary, StateSectionSaysWhenNoStateReturnWasComputed) {
  ReturnSummaryFacts facts;
  facts.taxYear = 2025;
  facts.filingStatus = "mfs";
  facts.federal = federalWith({}, {{"refundOrOwed", -71.5}});
  facts.stateReturn = {{"state", "UNSUPPORTED"}, {"stateCode", "NC"}};
  std::string md = renderReturnSummary(facts);
  EXPECT_TRUE(contains(md, "Filing Status: MFS\n"));
  EXPECT_TRUE(contains(md, "- **Amount Owed:** $71.50\n"));
  EXPECT_TRUE(contains(md,
                       "your resident state is **NC**.\n- Your state liability is **unknown, not zero**. You must still "
                       "file a NC return if that state requires one.\n"));
  facts.stateReturn = {{"state", "UNSUPPORTED"}, {"stateCode", ""}};
  md = renderReturnSummary(facts);
  EXPECT_TRUE(contains(md, "No resident state is recorded on this return.\n"));
  EXPECT_TRUE(contains(md, "You must still file a state return if that state requires one."));
  facts.validation.errors.push_back({"SSN-001", "error", "primary.ssn", "Primary taxpayer SSN is required", std::nullopt});
  EXPECT_TRUE(contains(renderReturnSummary(facts),
                       "### Errors (must fix before filing)\n\n- [SSN-001] Primary taxpayer SSN is required\n"));
}

}  // namespace
}  // namespace ombrel
