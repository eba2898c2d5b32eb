// The intake commands as the page calls them through the command table, and `ombrel extract` as
// a user runs it: the file-system scope, progress events, the probe's built-in engine, and the
// command line's output and exit statuses.

#include <gtest/gtest.h>

#include "core/event_bus.h"
#include "core/process.h"
#include "host/command_table.h"
#include "intake/intake_fixtures.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::writeBytes;

const std::string kOmbrel = std::string(OMBREL_BINARY_DIR) + "/bin/ombrel";

class IntakeCommands : public ::testing::Test {
 protected:
  TempDir m_home;
  TempDir m_outside;
  ScopedEnv m_homeEnv{"HOME", m_home.path()};
  ScopedEnv m_dataEnv{"XDG_DATA_HOME", m_home.file(".local/share")};
};

TEST_F(IntakeCommands, ParseDocumentReadsOnlyFilesInsideTheScope) {
  writeBytes(m_home.file("bank.csv"), "Payee,Amount\nAcme,12\n");
  writeBytes(m_outside.file("bank.csv"), "Payee,Amount\nAcme,12\n");

  const auto inside = commandTable().invoke("parse_document", Json{{"path", m_home.file("bank.csv")}});
  ASSERT_TRUE(inside) << inside.error();
  EXPECT_EQ((*inside)["method"], "csv");
  EXPECT_EQ((*inside)["extractedData"]["rows"][0]["Amount"], 12);

  const auto outside = commandTable().invoke("parse_document", Json{{"path", m_outside.file("bank.csv")}});
  EXPECT_FALSE(outside);
  const auto missing = commandTable().invoke("parse_document", Json::object());
  EXPECT_FALSE(missing);
}

TEST_F(IntakeCommands, RecognitionReportsEachPageAsAHostEvent) {
  writeBytes(m_home.file("scan.pdf"), testing::scannedPdf(testing::textPdf({testing::w2StatementLines()}), 100));
  std::vector<Json> events;
  const auto stop = eventBus().on(events::kExtractionProgress, [&](const Json& payload) { events.push_back(payload); });
  // No AI provider is configured here: the model step fails, and the recognised text comes back.
  const auto result = commandTable().invoke("parse_document", Json{{"path", m_home.file("scan.pdf")}, {"password", nullptr}});
  stop();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ((*result)["method"], "ocr");
  EXPECT_NE((*result)["rawText"].get<std::string>().find("Wage and Tax Statement"), std::string::npos);
  const auto page = std::find_if(events.begin(), events.end(), [](const Json& e) { return e["stage"] == "recognition"; });
  ASSERT_NE(page, events.end());
  EXPECT_EQ((*page)["message"], "Reading page 1 of 1");
  EXPECT_EQ((*page)["path"], m_home.file("scan.pdf"));
}

TEST_F(IntakeCommands, TheProbeAlsoReportsTheBuiltInEngine) {
  const auto probe = commandTable().invoke("probe_ocr_capability", Json::object());
  ASSERT_TRUE(probe) << probe.error();
  std::vector<std::string> keys;
  for (const auto& [key, value] : probe->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"python_path", "tesseract_path", "brew_path", "pil_ok", "pytesseract_ok",
                                            "tesseract_ok", "search_path", "builtin_ok", "builtin_version", "platform"}));
  EXPECT_EQ((*probe)["builtin_ok"], true);
  EXPECT_EQ((*probe)["builtin_version"].get<std::string>().substr(0, 2), "5.");
  EXPECT_EQ((*probe)["platform"], "linux");
}

struct ExtractCase {
  const char* name;
  std::vector<std::string> arguments;  // "{dir}" stands for the test folder
  int exitCode;
  const char* inStdout;
  const char* inStderr;
};

class ExtractCommand : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractCommand, PrintsTheResultOrTheReason) {
  TempDir folder;
  ScopedEnv home("HOME", folder.path());
  writeBytes(folder.file("bank.csv"), "Payee,Amount\n\"Acme, Inc.\",\"$1,200.50\"\n");
  writeBytes(folder.file("locked.pdf"), testing::encryptedPdf(testing::textPdf({testing::w2StatementLines()}), "s3cret"));
  writeBytes(folder.file("fake.png"), "not a picture");
  std::vector<std::string> arguments;
  for (std::string word : GetParam().arguments) {
    if (const auto at = word.find("{dir}"); at != std::string::npos) word.replace(at, 5, folder.path());
    arguments.push_back(word);
  }
  const auto outcome = runProcess(kOmbrel, arguments);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->exitCode, GetParam().exitCode) << outcome->standardError;
  EXPECT_NE(outcome->standardOutput.find(GetParam().inStdout), std::string::npos) << outcome->standardOutput;
  EXPECT_NE(outcome->standardError.find(GetParam().inStderr), std::string::npos) << outcome->standardError;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ExtractCommand,
    ::testing::Values(
        ExtractCase{"CsvAsJson", {"extract", "{dir}/bank.csv", "--json"}, 0, R"("Payee": "Acme, Inc.")", ""},
        ExtractCase{"CsvAsText", {"extract", "{dir}/bank.csv"}, 0, "Method:        csv", ""},
        ExtractCase{
            "EncryptedWithoutPassword", {"extract", "{dir}/locked.pdf", "--json"}, 0, "ERROR: encrypted PDF needs password", ""},
        ExtractCase{"EncryptedWithWrongPassword",
                    {"extract", "{dir}/locked.pdf", "--password", "nope", "--json"},
                    0,
                    "ERROR: encrypted PDF password incorrect",
                    ""},
        ExtractCase{"ImageThatIsNotOne", {"extract", "{dir}/fake.png"}, 1, "", "The file is not an image that can be read"},
        ExtractCase{"MissingFile", {"extract", "{dir}/absent.pdf"}, 1, "", "file not found"},
        ExtractCase{"NoFile", {"extract"}, 2, "", "Usage: ombrel extract FILE"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrel
