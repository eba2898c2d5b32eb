// `ombrel review` run as a program over a small workspace, as a user runs it from a terminal.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json.h"
#include "core/process.h"
#include "support/test_support.h"

namespace ombrel::testing {
namespace {

// The tests start the built program from the build tree, so it has to be built before they run.
const std::string kOmbrel = std::string(OMBREL_BINARY_DIR) + "/bin/ombrel";

// A copy of the fixture: the review's input loading rewrites the workspace's marshaller notes.
std::string copyOfFixture(const TempDir& dir) {
  // This overload throws on failure, and without an overwrite option an existing file counts as
  // one, so copy the fixture only once into a given TempDir.
  std::filesystem::copy(fixturePath("review/household"), dir.path(), std::filesystem::copy_options::recursive);
  return dir.path();
}

// A program that ends with a non-zero exit code still counts as a successful run here; only a
// failure to run it is reported. EXPECT is used because ASSERT cannot return from a function with
// a result, so the caller goes on with an empty outcome.
ProcessOutcome ombrel(const std::vector<std::string>& arguments) {
  const auto outcome = runProcess(kOmbrel, arguments);
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  return outcome.ok() ? *outcome : ProcessOutcome{};
}

// Keeps order and duplicates, so callers can count how often a code appears. A finding without a
// string code throws.
std::vector<std::string> codesOf(const Json& findings) {
  std::vector<std::string> codes;
  for (const auto& finding : findings) codes.push_back(finding.at("code").get<std::string>());
  return codes;
}

// A head of household with wages, two businesses run from home offices, a daughter of ten and
// round deduction figures.
TEST(ReviewCommand, ReviewsAWorkspaceAsJson) {
  TempDir dir;
  const auto run = ombrel({"review", "--workspace", copyOfFixture(dir), "--json"});
  // Stops before the parse, which would throw on output that is not JSON and hide the program's
  // own error text.
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const Json review = Json::parse(run.standardOutput);

  // A count of exactly one catches a missing finding as well as a duplicate. Codes outside the
  // list are allowed.
  const auto codes = codesOf(review.at("findings"));
  for (const char* expected : {"AUDIT-HOME-OFFICE-001", "AUDIT-HOME-OFFICE-SHARED-001", "COMPLIANCE-HOME-OFFICE-SHARED-001",
                               "AUDIT-ROUND-NUMS-001", "STRAT-CTC-FORM-8332", "STRAT-EST-TAX-001"}) {
    EXPECT_EQ(std::count(codes.begin(), codes.end(), expected), 1) << expected;
  }
  // The first business's home office is the one reported; the child tax credit is claimed.
  for (const auto& finding : review.at("findings")) {
    if (finding.at("code") == "AUDIT-HOME-OFFICE-001") {
      EXPECT_NE(finding.at("description").get<std::string>().find("\"Lane Design Studio\""), std::string::npos);
    }
  }
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "CTC-UNCLAIMED-001"), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "HOH-DEPENDENT-001"), 0);

  EXPECT_EQ(review.at("agentResults").size(), 7u);
  EXPECT_EQ(review.at("timing").at("agentTimings").size(), 7u);
  const int overall = review.at("auditRisk").at("overall").get<int>();
  EXPECT_GE(overall, 1);
  EXPECT_LE(overall, 10);
  // Recounts the merged findings, so the summary has to agree with the list printed beside it.
  int warnings = 0;
  for (const auto& finding : review.at("findings")) warnings += finding.at("severity") == "warning";
  EXPECT_EQ(review.at("summary").at("warningCount"), warnings);
}

TEST(ReviewCommand, PrintsFindingsGroupedBySeverity) {
  TempDir dir;
  const auto run = ombrel({"review", "--workspace", copyOfFixture(dir)});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const std::string& text = run.standardOutput;
  EXPECT_NE(text.find("Review of the 2025 return (hoh)\nAudit risk score: "), std::string::npos) << text;
  // The leading newline ties each heading to the start of a line. All three positions are asserted
  // before they are compared, because npos is the largest value and a missing Info section would
  // otherwise pass as the last one.
  const auto warnings = text.find("\nWarnings (");
  const auto suggestions = text.find("\nSuggestions (");
  const auto info = text.find("\nInfo (");
  ASSERT_NE(warnings, std::string::npos) << text;
  ASSERT_NE(suggestions, std::string::npos) << text;
  ASSERT_NE(info, std::string::npos) << text;
  EXPECT_LT(warnings, suggestions);
  EXPECT_LT(suggestions, info);
  EXPECT_NE(text.find("  Multiple businesses claiming home-office space — $500  [AUDIT-HOME-OFFICE-SHARED-001, 85% confidence]"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("      Recommendation: "), std::string::npos);
  // The text stops before the duration, which differs from run to run.
  EXPECT_NE(text.find("Ran 7 review agents in "), std::string::npos);
}

TEST(ReviewCommand, ReportsWhatStopsTheReview) {
  TempDir dir;
  const std::string workspace = copyOfFixture(dir);
  // Valid JSON with a malformed SSN, so the run gets past reading the file and fails on
  // validation.
  dir.write("household-broken/data/taxpayer.json", R"({"taxYear": 2025, "filingStatus": "single", "ssn": "12-34"})");

  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  // Exit code 2 marks a wrong command line and 1 a review that could not be carried out. Messages
  // are compared whole, so extra text on standard error also fails a row.
  const Row rows[] = {
      {"no workspace", {"review"}, 2, "ombrel review: --workspace DIR is required\n"},
      {"unknown flag", {"review", "--workspace", workspace, "--yaml"}, 2, "ombrel review: unknown option --yaml\n"},
      {"missing folder",
       {"review", "--workspace", dir.file("nowhere")},
       1,
       "ombrel review: no such workspace folder: " + dir.file("nowhere") + "\n"},
      {"invalid input",
       {"review", "--workspace", dir.file("household-broken")},
       1,
       "ombrel review: Review failed: primary.ssn: SSN must be XXX-XX-XXXX format\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto run = ombrel(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.standardError, row.message);
    EXPECT_TRUE(run.standardOutput.empty());
  }
}

}  // namespace
}  // namespace ombrel::testing
