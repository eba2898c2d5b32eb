#include "workflows/return_export.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "core/json.h"
#include "forms/pdf_reader.h"
#include "frame/workspace_store.h"
#include "support/test_support.h"
#include "workflows/export_folder.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;

// What must never reach a text or JSON file of an export: the household's SSNs, birth dates
// and the account number written inside a record.
const std::vector<std::string> kSecrets = {"123-45-6789", "123456789",  "987-65-4321", "987654321",  "555-12-3456",
                                           "1980-04-12",  "1982-09-30", "2016-06-01",  "44556677889"};

class Export : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(testing::fixturePath("forms/household"), m_workspace.path(), fs::copy_options::recursive); }

  // Every text and JSON file below `folder`; the copied documents are the user's own files.
  static void expectNoSecrets(const std::string& folder) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".md" && extension != ".json")) continue;
      const std::string text = readFile(entry.path().string());
      for (const auto& secret : kSecrets) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << entry.path();
      }
      ++checked;
    }
    EXPECT_GT(checked, 3);
  }

  TempDir m_workspace;
  TempDir m_out;
  WorkspaceStore m_store{m_workspace.path()};
};

TEST_F(Export, FullServiceWritesTheReturnFolderWithTheFilledPacket) {
  const Result<ExportResult> result = generateReturn(m_store, m_out.path());
  ASSERT_TRUE(result.ok()) << result.error();
  const std::string dir = m_out.path() + "/Ombrel-2025-Return";
  EXPECT_EQ(result->exportDir, dir);
  EXPECT_EQ(result->files,
            (std::vector<std::string>{"return-data.json", "federal/Form-1040.pdf", "supporting/", "filing-instructions.md",
                                      "free-file-copy-guide.md", "summary.md", "README.md"}));
  EXPECT_EQ(result->validationErrors, 0);
  EXPECT_EQ(result->isRefund, result->refundOrOwed >= 0);
  EXPECT_EQ(result->stateReturn.at("state"), "SC");

  const Json data = Json::parse(readFile(dir + "/return-data.json"));
  EXPECT_EQ(data.at("input").at("primary").at("ssn"), "XXX-XX-6789");
  EXPECT_EQ(data.at("input").at("primary").at("dateOfBirth"), "XXXX-XX-XX");
  EXPECT_EQ(data.at("residentState"), "SC");
  EXPECT_EQ(data.at("validation").at("isValid"), true);
  EXPECT_EQ(data.at("output").at("form"), "Form 1040");

  // The packet keeps the SSN whole: it is the return to sign and mail.
  const std::string pdf = readFile(dir + "/federal/Form-1040.pdf");
  const auto fields = testing::readFormFields(pdf);
  EXPECT_EQ(fields.at("topmostSubform[0].Page1[0].f1_16[0]").value, "123456789");
  EXPECT_EQ(fields.at("topmostSubform[0].Page1[0].f1_47[0]").value, "72000");
  EXPECT_NE(testing::popplerPageText(pdf, 0).find("72000"), std::string::npos);
  // Form 1040, Schedules 1, 2, B, C, SE and 8812; Schedule C belongs to the spouse.
  bool spouseScheduleC = false;
  for (const auto& page : testing::readPageWidgets(pdf)) {
    const auto receipts = page.find("f1_10[0]");
    if (receipts != page.end() && receipts->second.value == "48000") {
      spouseScheduleC = page.at("f1_1[0]").value == "Sam Rivera" && page.at("f1_2[0]").value == "987-65-4321";
    }
  }
  EXPECT_TRUE(spouseScheduleC);

  EXPECT_EQ(readFile(dir + "/supporting/w2/palmetto-w2.pdf"),
            readFile(m_workspace.path() + "/data/documents/w2/palmetto-w2.pdf"));
  const std::string summary = readFile(dir + "/summary.md");
  EXPECT_NE(summary.find("Taxpayer: Dana Rivera\nFiling Status: MFJ\nTax Year: 2025\n"), std::string::npos);
  EXPECT_NE(summary.find("**South Carolina (SC1040)** — worksheet only, not filing-ready."), std::string::npos);
  const std::string readme = readFile(dir + "/README.md");
  EXPECT_NE(readme.find("- federal/Form-1040.pdf\n- supporting/\n"), std::string::npos);
  EXPECT_EQ(readme.find("- README.md"), std::string::npos);
  EXPECT_NE(readFile(dir + "/filing-instructions.md").find("Both you and your spouse must sign the return"), std::string::npos);
  expectNoSecrets(dir);
}

TEST_F(Export, FullServiceOverAnEarlierExportReplacesItsFilesAndKeepsTheOthers) {
  const std::string dir = m_out.path() + "/Ombrel-2025-Return";
  m_out.write("Ombrel-2025-Return/summary.md", "old summary");
  m_out.write("Ombrel-2025-Return/notes/for-cpa.txt", "my own note");
  ASSERT_TRUE(generateReturn(m_store, m_out.path()).ok());
  EXPECT_NE(readFile(dir + "/summary.md"), "old summary");
  EXPECT_EQ(readFile(dir + "/notes/for-cpa.txt"), "my own note");
  // Nothing of the staging folder is left beside the export.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_out.path()), fs::directory_iterator()), 1);
}

TEST_F(Export, FullServiceFailsWithoutATaxpayerOrWithAnInvalidInputAndWritesNothing) {
  fs::remove(m_workspace.path() + "/data/taxpayer.json");
  Result<ExportResult> result = generateReturn(m_store, m_out.path());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), kNoTaxpayerMessage);

  m_workspace.write("data/taxpayer.json", R"({"taxYear": 2025, "primarySSN": "12-345", "primaryFirstName": "Dana"})");
  result = generateReturn(m_store, m_out.path());
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("SSN must be XXX-XX-XXXX format"), std::string::npos) << result.error();
  EXPECT_TRUE(fs::is_empty(m_out.path()));
}

TEST_F(Export, TaxProCopiesTheRecordsAndTheNarrativeMasked) {
  std::string prompt;
  ExportOptions options;
  options.complete = [&](const std::string& text) {
    prompt = text;
    return CompletionResult{"  Dana Rivera (SSN 123-45-6789) files jointly; one W-2 and a design business.\n", "", 0};
  };
  const Result<std::vector<std::string>> files = exportForTaxPro(m_store, m_out.path(), options);
  ASSERT_TRUE(files.ok()) << files.error();
  const std::set<std::string> written(files->begin(), files->end());
  EXPECT_EQ(written, (std::set<std::string>{"checklist.md", "taxpayer-info.json", "income/w2s.json", "income/1099-int.json",
                                            "income/schedule-c.json", "deductions/charity.json", "expenses/office.json",
                                            "documents/", "summary.md"}));
  const std::string dir = m_out.path() + "/Ombrel-2025-Export";
  EXPECT_EQ(readFile(dir + "/summary.md"), "Dana Rivera (SSN XXX-XX-6789) files jointly; one W-2 and a design business.\n");
  EXPECT_EQ(readFile(dir + "/documents/receipts/office-receipt.png"),
            readFile(m_workspace.path() + "/data/documents/receipts/office-receipt.png"));
  const std::string readme = readFile(dir + "/README.md");
  EXPECT_NE(readme.find("# Ombrel 2025 Export\n"), std::string::npos);
  EXPECT_NE(readme.find("Completion: 2/4 (50%)\n"), std::string::npos);
  EXPECT_NE(prompt.find("\n\nChecklist:\n# 2025 Tax Checklist"), std::string::npos);
  EXPECT_NE(prompt.find("\n\nTaxpayer: {\"taxYear\":2025,"), std::string::npos);
  expectNoSecrets(dir);
}

TEST_F(Export, TaxProWithoutTheNarrativeWhenTheModelFails) {
  ExportOptions options;
  options.complete = [](const std::string&) { return CompletionResult{"", "Claude CLI not found", 1}; };
  const Result<std::vector<std::string>> files = exportForTaxPro(m_store, m_out.path(), options);
  ASSERT_TRUE(files.ok()) << files.error();
  EXPECT_EQ(std::count(files->begin(), files->end(), "summary.md"), 0);
  EXPECT_FALSE(fs::exists(m_out.path() + "/Ombrel-2025-Export/summary.md"));
  EXPECT_TRUE(fs::exists(m_out.path() + "/Ombrel-2025-Export/README.md"));
}

// A record that cannot be read (here nested far deeper than any record) cannot be masked, so it
// is left out, but the professional reading the folder is told which one and why.
TEST_F(Export, TaxProNamesTheRecordsItLeavesOut) {
  m_workspace.write("data/expenses/office.json", std::string(10'000, '[') + std::string(10'000, ']'));
  m_workspace.write("data/income/1099-int.json", "[{\"payer\": \"Bank\", \"interest\": 12");
  ExportOptions options;
  options.complete = [](const std::string&) { return CompletionResult{"", "no model", 1}; };
  const Result<std::vector<std::string>> files = exportForTaxPro(m_store, m_out.path(), options);
  ASSERT_TRUE(files.ok()) << files.error();
  EXPECT_EQ(std::count(files->begin(), files->end(), "expenses/office.json"), 0);
  EXPECT_FALSE(fs::exists(m_out.path() + "/Ombrel-2025-Export/income/1099-int.json"));
  const std::string readme = readFile(m_out.path() + "/Ombrel-2025-Export/README.md");
  EXPECT_NE(readme.find("\n## Left out\n"
                        "- income/1099-int.json could not be read (line 1: unexpected end of input); it is not in this export\n"
                        "- expenses/office.json could not be read (line 1: nested more than 256 levels deep); it is not in "
                        "this export\n"),
            std::string::npos)
      << readme;
}

TEST_F(Export, TaxProFailsWithoutTheChecklist) {
  fs::remove(m_workspace.path() + "/data/2025-checklist.md");
  ExportOptions options;
  options.complete = [](const std::string&) { return CompletionResult{"unused", "", 0}; };
  const Result<std::vector<std::string>> files = exportForTaxPro(m_store, m_out.path(), options);
  ASSERT_FALSE(files.ok());
  EXPECT_EQ(files.error(), "Could not read " + m_workspace.path() + "/data/2025-checklist.md: No such file or directory");
  EXPECT_TRUE(fs::is_empty(m_out.path()));
}

// Earlier versions named the checklist after the calendar year it was written in.
TEST_F(Export, TaxProTakesTheChecklistAnEarlierVersionNamedAfterTheCalendarYear) {
  fs::rename(m_workspace.path() + "/data/2025-checklist.md", m_workspace.path() + "/data/2026-checklist.md");
  ExportOptions options;
  options.currentYear = 2026;
  options.complete = [](const std::string&) { return CompletionResult{"", "no model", 1}; };
  const Result<std::vector<std::string>> files = exportForTaxPro(m_store, m_out.path(), options);
  ASSERT_TRUE(files.ok()) << files.error();
  EXPECT_NE(readFile(m_out.path() + "/Ombrel-2025-Export/checklist.md").find("- [X] Schedule C records for Rivera Design\n"),
            std::string::npos);
}

// An export into the workspace's own documents copied itself on every export, deeper each time.
TEST_F(Export, BothModesRefuseATargetInsideTheWorkspaceDataFolder) {
  ExportOptions options;
  options.complete = [](const std::string&) { return CompletionResult{"", "", 1}; };
  for (const std::string& target : {m_workspace.path() + "/data", m_workspace.path() + "/data/documents",
                                    m_workspace.path() + "/data/../data/documents/out"}) {
    const auto full = generateReturn(m_store, target);
    ASSERT_FALSE(full.ok()) << target;
    EXPECT_EQ(full.error().rfind(kExportInsideWorkspaceMessage, 0), 0u) << full.error();
    const auto taxPro = exportForTaxPro(m_store, target, options);
    ASSERT_FALSE(taxPro.ok()) << target;
    EXPECT_EQ(taxPro.error().rfind(kExportInsideWorkspaceMessage, 0), 0u) << taxPro.error();
  }
  EXPECT_FALSE(fs::exists(m_workspace.path() + "/data/Ombrel-2025-Return"));
  EXPECT_FALSE(fs::exists(m_workspace.path() + "/data/documents/Ombrel-2025-Return"));
  // Beside the data folder is fine.
  EXPECT_TRUE(generateReturn(m_store, m_workspace.path() + "/exports").ok());
}

TEST_F(Export, TheExportIsPrivateAndAnUnreadableDocumentIsAValidationError) {
  m_workspace.write("data/income/1099-int.json", "[{\"payer\": \"Bank\", \"interest\": 12");
  const mode_t previous = ::umask(0);
  const Result<ExportResult> result = generateReturn(m_store, m_out.path());
  ::umask(previous);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(result->validationErrors, 1);
  const ValidationIssue& issue = result->validation.errors.front();
  EXPECT_EQ(issue.code, "READ-1");
  EXPECT_EQ(issue.field, std::optional<std::string>("income/1099-int.json"));
  EXPECT_EQ(
      issue.message,
      "income/1099-int.json could not be read (line 1: unexpected end of input); its 1099-INT forms are not in this return");
  EXPECT_NE(readFile(result->exportDir + "/summary.md").find(issue.message), std::string::npos);
  for (const auto& entry : fs::recursive_directory_iterator(result->exportDir)) {
    EXPECT_EQ(testing::permissionBits(entry.path().string()), entry.is_directory() ? 0700u : 0600u) << entry.path();
  }
  EXPECT_EQ(testing::permissionBits(result->exportDir), 0700u);
}

TEST(ExportFolder, StagingLeftByAKilledExportIsRemovedByTheNextExportThere) {
  TempDir out;
  // pid 2^22 + 1 never runs; the second name is the older layout without a pid.
  for (const char* stale : {".Ombrel-2025-Return.partial-4194305-AbC123", ".Ombrel-2025-Export.partial-Xy12Za",
                            ".Ombrel-2025-Return.partial-4194305-AbC123.earlier"})
    out.write(std::string(stale) + "/supporting/w2/w2.pdf", "copy of a personal document");
  const std::string running = ".Ombrel-2025-Return.partial-" + std::to_string(::getpid()) + "-Running";
  out.write(running + "/summary.md", "an export still being written");
  {
    Result<ExportFolder> folder = ExportFolder::begin(out.path() + "/Ombrel-2025-Return");
    ASSERT_TRUE(folder.ok()) << folder.error();
    ASSERT_TRUE(folder.value().commit().ok());
  }
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(out.path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"Ombrel-2025-Return", running}));
}

TEST(ExportFolder, AnUncommittedFolderLeavesTheEarlierExportUntouched) {
  TempDir out;
  out.write("Ombrel-2025-Return/summary.md", "earlier");
  {
    Result<ExportFolder> folder = ExportFolder::begin(out.path() + "/Ombrel-2025-Return");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder.value().writeMaskedText("summary.md", "half-written").ok());
  }
  EXPECT_EQ(readFile(out.path() + "/Ombrel-2025-Return/summary.md"), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace ombrel
