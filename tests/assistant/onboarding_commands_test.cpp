// The first-run wizard's commands through the application's command table, with config.json
// under a temporary HOME and a stand-in `claude` as the AI provider.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "stand_in_claude.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::readFile;
using testing::ScopedEnv;
using testing::StandInClaude;
using testing::TempDir;

constexpr const char* kFallback2024 =
    "# 2024 Tax Checklist\n\n"
    "## Personal Information\n- [ ] Social Security cards for all family members\n- [ ] Photo ID\n\n"
    "## Income Documents\n- [ ] W-2 from each employer\n- [ ] Rental income records\n- [ ] Rental expense receipts\n\n"
    "## Deductions\n- [ ] Mortgage interest statement (1098)\n- [ ] Property tax records\n- [ ] Charitable donation receipts\n";

// A first run: a temporary HOME with the CLI chosen and consent given, nothing onboarded.
class OnboardingCommands : public ::testing::Test {
 protected:
  OnboardingCommands() {
    EXPECT_TRUE(table().invoke("reset_app_config", Json::object()).ok());
    m_home.write(".ombrel/config.json", R"({"aiProvider": "claude-cli", "aiConsentGiven": true})");
    (void)table().invoke("reset_ai_provider", Json::object());
  }
  ~OnboardingCommands() override { currentWorkspace().setRoot("."); }

  static const CommandTable& table() { return commandTable(); }
  std::string home(const std::string& relative) const { return m_home.file(relative); }

  Json wizard(const std::string& folder) const {
    return Json{{"taxYear", 2024},
                {"workingDirectory", folder},
                {"filingStatus", "hoh"},
                {"primaryFirstName", "Jane"},
                {"primaryLastName", "Smith"},
                {"spouseFirstName", "Left"},
                {"spouseLastName", "Over"},
                {"dependents",
                 Json::array({Json{{"id", "9b2f"}, {"name", "Kim"}, {"ssn", ""}, {"dob", ""}, {"relationship", "Daughter"}}})},
                {"incomeTypes", Json::array({"w2", "rental"})},
                {"states", Json::array({"CA"})},
                {"mode", "full-service"},
                {"aiExtractedProfile", nullptr}};
  }

  // The completion call as the wizard makes it: the folder as typed, and the wizard's data.
  Json finishing(const std::string& folder, const Json& change = Json::object()) const {
    Json data = wizard(folder);
    data.update(change);
    return Json{{"workingDirectory", folder}, {"data", data}};
  }

  Json config() const { return Json::parse(readFile(home(".ombrel/config.json"))); }

 private:
  TempDir m_home;
  ScopedEnv m_homeEnv{"HOME", m_home.path()};
  ScopedEnv m_keyStore{"OMBREL_KEY_STORE", "security"};
  ScopedEnv m_securityTool{"OMBREL_SECURITY_TOOL", m_home.file("no-such-tool")};
};

TEST_F(OnboardingCommands, CompletionWritesTheProfileTheModelsChecklistAndTheConfiguration) {
  StandInClaude claude(StandInClaude::replying());
  const std::string folder = home("Documents/Taxes/2025");
  ASSERT_TRUE(table().invoke("save_onboarding_draft", Json{{"step", "confirm"}, {"data", wizard(folder)}}).ok());

  const auto finished = table().invoke("finish_onboarding", finishing(folder + "/"));
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(finished.value()["checklistSource"], "ai");

  EXPECT_EQ(readFile(folder + "/data/taxpayer.json"), R"({
  "taxYear": 2024,
  "filingStatus": "hoh",
  "primary": {
    "firstName": "Jane",
    "lastName": "Smith"
  },
  "spouse": null,
  "dependents": [
    {
      "id": "9b2f",
      "name": "Kim",
      "ssn": "",
      "dob": "",
      "relationship": "Daughter"
    }
  ],
  "incomeTypes": [
    "w2",
    "rental"
  ],
  "states": [
    "CA"
  ],
  "mode": "full-service",
  "workingDirectory": ")" + folder + "\"\n}");

  const std::string prompt = readFile(claude.file("prompt"));
  EXPECT_NE(prompt.find("Generate a personalized tax document checklist for the 2024 tax year"), std::string::npos) << prompt;
  EXPECT_NE(prompt.find("- Filing status: hoh\n- Primary taxpayer: Jane Smith\n\n- Dependents: Kim\n- Income types: w2, rental\n"
                        "- States: CA\n- Filing mode: full-service\n"),
            std::string::npos)
      << prompt;
  EXPECT_NE(readFile(folder + "/data/2024-checklist.md").find("reply: "), std::string::npos);

  const Json saved = config();
  EXPECT_EQ(saved["onboarded"], true);
  EXPECT_EQ(saved["workingDirectory"], folder);
  EXPECT_EQ(saved["mode"], "full-service");
  EXPECT_EQ(saved["taxYear"], 2024);
  EXPECT_TRUE(saved["onboardingDraft"].is_null());
  EXPECT_EQ(currentWorkspace().root(), folder);
}

TEST_F(OnboardingCommands, WithoutAnAnsweringProviderTheStandardChecklistIsWritten) {
  StandInClaude claude("[ \"$1\" = --version ] && exit 0\necho 'overloaded' >&2; exit 1\n");
  const std::string folder = home("Taxes");
  const auto finished = table().invoke("finish_onboarding", finishing(folder));
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(finished.value()["checklistSource"], "fallback");
  EXPECT_EQ(readFile(folder + "/data/2024-checklist.md"), kFallback2024);
}

struct RefusalCase {
  std::string situation;
  std::string folder;  // "~" stands for the temporary HOME
  Json change;
  std::string message;  // a part of the error ("~" stands for the temporary HOME)
};

class OnboardingRefusals : public OnboardingCommands, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(OnboardingRefusals, NothingIsWrittenAndOnboardingStaysOpen) {
  StandInClaude claude(StandInClaude::replying());
  TempDir outside;
  std::string folder = GetParam().folder;
  if (folder.rfind("~", 0) == 0) folder = home("") + folder.substr(2);
  if (folder.rfind("OUT", 0) == 0) folder = outside.path() + folder.substr(3);
  std::filesystem::create_directories(home("Taxes/Old/data"));
  std::filesystem::create_directories(home("Docs"));
  { std::ofstream(home("Docs/file.txt")) << "x"; }
  { std::ofstream(home("Taxes/Old/data/taxpayer.json")) << R"({"taxYear": 2023, "mode": "document-prep"})"; }
  std::filesystem::create_directories(home("Taxes/Garbled/data"));
  { std::ofstream(home("Taxes/Garbled/data/taxpayer.json")) << R"({"taxYear": 2023, "primary": {"firstN)"; }

  const auto finished = table().invoke("finish_onboarding", finishing(folder, GetParam().change));
  ASSERT_FALSE(finished.ok());
  std::string message = GetParam().message;
  if (message.rfind("~", 0) == 0) message = home("") + message.substr(2);
  EXPECT_NE(finished.error().find(message), std::string::npos) << finished.error();
  EXPECT_NE(config().value("onboarded", false), true);
  EXPECT_FALSE(std::filesystem::exists(folder + "/data/2024-checklist.md"));
  EXPECT_EQ(readFile(home("Taxes/Old/data/taxpayer.json")), R"({"taxYear": 2023, "mode": "document-prep"})");
  EXPECT_EQ(readFile(home("Taxes/Garbled/data/taxpayer.json")), R"({"taxYear": 2023, "primary": {"firstN)");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnboardingRefusals,
    ::testing::Values(
        RefusalCase{"BlankFolder", "   ", Json::object(), "No folder was given"},
        RefusalCase{"RelativeFolder", "Taxes/2025", Json::object(), "\"Taxes/2025\" is not a full path"},
        RefusalCase{"OutsideTheScope", "OUT/Taxes", Json::object(), "is outside the folders Ombrel may use"},
        RefusalCase{"AFileNotAFolder", "~/Docs/file.txt", Json::object(), "is a file, not a folder"},
        RefusalCase{"BelowAFile", "~/Docs/file.txt/2025", Json::object(), "lies inside the file"},
        RefusalCase{"ExistingWorkspaceKept", "~/Taxes/Old", Json::object(), "~/Taxes/Old already holds a tax workspace."},
        RefusalCase{"UnreadableProfileKept", "~/Taxes/Garbled", Json::object(), "~/Taxes/Garbled already holds a tax workspace."},
        RefusalCase{"JointWithoutSpouse", "~/Taxes/New", Json{{"filingStatus", "mfj"}, {"spouseFirstName", ""}},
                    "Enter the spouse's first and last name."}),
    [](const auto& info) { return info.param.situation; });

TEST_F(OnboardingCommands, AChecklistThatCannotBeSavedLeavesNoHalfWorkspaceAndCanBeRetried) {
  StandInClaude claude(StandInClaude::replying());
  const std::string folder = home("Taxes");
  std::filesystem::create_directories(folder + "/data/2024-checklist.md");  // a folder where the file goes

  const auto failed = table().invoke("finish_onboarding", finishing(folder));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().rfind("Could not save your checklist: ", 0), 0u) << failed.error();
  EXPECT_FALSE(std::filesystem::exists(folder + "/data/taxpayer.json"));
  EXPECT_NE(config().value("onboarded", false), true);

  std::filesystem::remove(folder + "/data/2024-checklist.md");
  const auto retried = table().invoke("finish_onboarding", finishing(folder));
  ASSERT_TRUE(retried.ok()) << retried.error();
  EXPECT_TRUE(std::filesystem::exists(folder + "/data/taxpayer.json"));
  EXPECT_EQ(config()["onboarded"], true);
}

TEST_F(OnboardingCommands, AFolderIsCheckedAndAnExistingWorkspaceIsUsedAsItIs) {
  const auto fresh = table().invoke("check_working_directory", Json{{"path", "~/Documents/Taxes/2025/"}});
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  EXPECT_EQ(fresh.value(), (Json{{"path", home("Documents/Taxes/2025")}, {"existingWorkspace", nullptr}}));
  EXPECT_FALSE(std::filesystem::exists(home("Documents"))) << "checking a folder does not make it";

  const std::string taxpayer =
      R"({"taxYear": 2023, "filingStatus": "mfj", "primary": {"firstName": "Ann", "lastName": "Lee"}, "mode": "full-service"})";
  std::filesystem::create_directories(home("Old/data"));
  { std::ofstream(home("Old/data/taxpayer.json")) << taxpayer; }
  const auto existing = table().invoke("check_working_directory", Json{{"path", home("Old")}});
  ASSERT_TRUE(existing.ok()) << existing.error();
  EXPECT_EQ(existing.value()["existingWorkspace"],
            (Json{{"taxYear", 2023}, {"filingStatus", "mfj"}, {"primaryName", "Ann Lee"}, {"mode", "full-service"}}));

  const auto used = table().invoke("use_existing_workspace", Json{{"path", home("Old")}});
  ASSERT_TRUE(used.ok()) << used.error();
  EXPECT_EQ(readFile(home("Old/data/taxpayer.json")), taxpayer);
  const Json saved = config();
  EXPECT_EQ(saved["onboarded"], true);
  EXPECT_EQ(saved["workingDirectory"], home("Old"));
  EXPECT_EQ(saved["taxYear"], 2023);
  EXPECT_EQ(saved["mode"], "full-service");
  EXPECT_FALSE(table().invoke("use_existing_workspace", Json{{"path", home("Documents")}}).ok());
}

TEST_F(OnboardingCommands, APreviousReturnFillsOnlyWhatTheUserLeftEmpty) {
  StandInClaude claude(
      "[ \"$1\" = --version ] && exit 0\n"
      "echo '{\"documentType\": \"1040\", \"filingStatus\": \"mfj\", \"primaryFirstName\": \"Bob\", \"primaryLastName\": \"Lee\","
      " \"spouseFirstName\": \"Ann\", \"spouseLastName\": \"Lee\", \"dependents\": [{\"name\": \"Kim\"}],"
      " \"incomeTypes\": [\"w2\"], \"states\": [\"NY\"], \"confidence\": 0.9}'\n");
  const std::string path = home("prior-return.txt");
  { std::ofstream(path) << "Form 1040 for 2024. Filing status: married filing jointly. Bob and Ann Lee, New York.\n"; }
  Json data = wizard(home("Taxes"));
  data["filingStatus"] = "single";
  data["primaryFirstName"] = "Robert";
  data["primaryLastName"] = "";
  data["spouseFirstName"] = "";
  data["spouseLastName"] = "";
  data["dependents"] = Json::array();

  const auto imported = table().invoke("import_previous_return", Json{{"path", path}, {"data", data}});
  ASSERT_TRUE(imported.ok()) << imported.error();
  EXPECT_EQ(imported.value()["status"], "done") << imported.value().dump();
  const Json& filled = imported.value()["data"];
  EXPECT_EQ(filled["filingStatus"], "mfj");
  EXPECT_EQ(filled["primaryFirstName"], "Robert");
  EXPECT_EQ(filled["primaryLastName"], "Lee");
  EXPECT_EQ(filled["spouseFirstName"], "Ann");
  EXPECT_EQ(filled["dependents"][0]["name"], "Kim");
  EXPECT_EQ(filled["incomeTypes"], Json::array({"w2", "rental"}));  // the user's choice kept
  EXPECT_TRUE(filled["aiExtractedProfile"].is_string());

  const auto missing = table().invoke("import_previous_return", Json{{"path", home("nothing.pdf")}, {"data", data}});
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_EQ(missing.value()["status"], "failed");
  EXPECT_EQ(missing.value()["data"], data);
}

}  // namespace
}  // namespace ombrel
