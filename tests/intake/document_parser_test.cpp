// The extraction pipeline on real files: fill-in PDFs, text PDFs, encrypted PDFs, scans (PDF,
// PNG, JPEG) read by the built-in recognition, and the routing by extension. The model is a
// fake OpenRouter on loopback behind the application's AI service.

#include <gtest/gtest.h>

#include <filesystem>

#include "assistant/ai_service.h"
#include "assistant/fake_ai_server.h"
#include "host/application_ai.h"
#include "intake/document_parser.h"
#include "intake/intake_fixtures.h"
#include "intake/text_recognition.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::FakeAiServer;
using testing::TempDir;
using testing::writeBytes;

constexpr const char* kW2Reply =
    R"({"documentType":"W-2","employer":"Acme Widgets Inc","box1":52000,"box2":4100,"confidence":0.91})";

class Pipeline : public ::testing::Test {
 protected:
  Pipeline()
      : m_service(
            [] {
              return Json{{"aiProvider", "openrouter"}, {"openrouterApiKey", "or-key"}, {"aiConsentGiven", true}};
            },
            m_server.settings(), allowListProgramRunner()) {
    m_server.answerJson(200, testing::openRouterReply(kW2Reply));
    m_options.model = [this](const std::string& prompt) {
      const CompletionResult reply = m_service.complete(prompt);
      return ModelReply{reply.code, reply.code == 0 ? reply.standardOutput : reply.standardError};
    };
    m_options.onProgress = [this](const ExtractionProgress& progress) { m_progress.push_back(progress.message); };
  }

  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = m_folder.file(name);
    writeBytes(path, bytes);
    return path;
  }

  ExtractionResult parse(const std::string& path, const std::optional<std::string>& password = std::nullopt) {
    const auto result = parseDocument(path, password, m_options);
    EXPECT_TRUE(result) << result.error();
    return result ? *result : ExtractionResult{};
  }

  // What the model was shown of the document, between the fence lines.
  std::string lastDocumentSent() {
    const auto requests = m_server.requests();
    if (requests.empty()) return "";
    const std::string prompt = toCompactText(requests.back().body);
    const auto start = prompt.find("```document");
    return start == std::string::npos ? "" : prompt.substr(start);
  }

  FakeAiServer m_server;
  AiService m_service;
  ExtractionOptions m_options;
  TempDir m_folder;
  std::vector<std::string> m_progress;
};

TEST_F(Pipeline, AFillInW2IsReadFromItsFieldsWithoutTheModel) {
  const std::string path = file("w2.pdf", testing::fillablePdf({{"employer_name", "text", "Acme Widgets Inc"},
                                                                {"wages_box1", "text", "52000.00"},
                                                                {"federal_withheld_box2", "text", "4100.00"},
                                                                {"retirement_plan", "checkbox", "on"},
                                                                {"statutory_employee", "checkbox", "off"}}));
  const ExtractionResult result = parse(path);
  EXPECT_EQ(result.documentType, "w2");
  EXPECT_EQ(result.method, "acroform");
  EXPECT_DOUBLE_EQ(result.confidence, 0.95);
  EXPECT_EQ(result.extractedData, (Json{{"employer_name", "Acme Widgets Inc"},
                                        {"wages_box1", "52000.00"},
                                        {"federal_withheld_box2", "4100.00"},
                                        {"retirement_plan", true},
                                        {"statutory_employee", false}}));
  EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(Pipeline, ThreeFieldsAreNotAFormAndThePageTextGoesToTheModel) {
  // The page text of this file is one short line, so the pipeline goes on to recognition of the
  // drawn page; the fields' values are not on the page.
  const std::string path = file(
      "three.pdf", testing::fillablePdf({{"employer_name", "text", "Acme"}, {"wages", "text", "1"}, {"withheld", "text", "2"}}));
  m_options.recognitionAvailable = [] { return false; };
  const ExtractionResult result = parse(path);
  EXPECT_NE(result.method, "acroform");
  EXPECT_EQ(result.rawText, "OCR_UNAVAILABLE: install Python+Tesseract via Settings");
}

TEST_F(Pipeline, ATextPdfIsReadByTheModelWithIdentifiersMasked) {
  const std::string path = file("w2-text.pdf", testing::textPdf({testing::w2StatementLines()}));
  const ExtractionResult result = parse(path);
  EXPECT_EQ(result.method, "text-extraction");
  EXPECT_EQ(result.documentType, "W-2");
  EXPECT_DOUBLE_EQ(result.confidence, 0.91);
  EXPECT_EQ(result.extractedData["box1"], 52000);
  ASSERT_TRUE(result.rawText);
  EXPECT_NE(result.rawText->find("Box 1 Wages, tips, other compensation: 52000.00"), std::string::npos);
  const std::string sent = lastDocumentSent();
  EXPECT_NE(sent.find("Wage and Tax Statement"), std::string::npos);
  EXPECT_EQ(sent.find("123-45-6789"), std::string::npos);
  EXPECT_EQ(sent.find("12-3456789"), std::string::npos);
}

TEST_F(Pipeline, OnlyTheFirstFivePagesAreRead) {
  std::vector<std::vector<std::string>> pages;
  for (int p = 1; p <= 7; ++p)
    pages.push_back({"Statement page " + std::to_string(p) + " of the 1099-INT interest income detail"});
  const ExtractionResult result = parse(file("long.pdf", testing::textPdf(pages)));
  ASSERT_TRUE(result.rawText);
  EXPECT_NE(result.rawText->find("page 5 of"), std::string::npos);
  EXPECT_EQ(result.rawText->find("page 6 of"), std::string::npos);
  EXPECT_NE(result.rawText->find("detail\nStatement page 2"), std::string::npos);
}

struct PasswordCase {
  const char* name;
  std::optional<std::string> password;
  std::string rawText;
};

class EncryptedPdf : public Pipeline, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(EncryptedPdf, AsksForThePasswordOrReadsWithIt) {
  const std::string path = file("locked.pdf", testing::encryptedPdf(testing::textPdf({testing::w2StatementLines()}), "s3cret"));
  const ExtractionResult result = parse(path, GetParam().password);
  if (GetParam().rawText.empty()) {
    EXPECT_EQ(result.method, "text-extraction");
    EXPECT_DOUBLE_EQ(result.confidence, 0.91);
  } else {
    EXPECT_EQ(result.rawText, GetParam().rawText);
    EXPECT_EQ(result.confidence, 0);
    EXPECT_EQ(result.documentType, "unknown");
    EXPECT_TRUE(m_server.requests().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Passwords, EncryptedPdf,
                         ::testing::Values(PasswordCase{"NoPassword", std::nullopt, "ERROR: encrypted PDF needs password"},
                                           PasswordCase{"EmptyPassword", "", "ERROR: encrypted PDF needs password"},
                                           PasswordCase{"WrongPassword", "guess", "ERROR: encrypted PDF password incorrect"},
                                           PasswordCase{"RightPassword", "s3cret", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pipeline, AScannedPdfWithoutRecognitionSaysSo) {
  m_options.recognitionAvailable = [] { return false; };
  const ExtractionResult result =
      parse(file("scan.pdf", testing::scannedPdf(testing::textPdf({testing::w2StatementLines()}), 100)));
  EXPECT_EQ(result.method, "ocr");
  EXPECT_EQ(result.confidence, 0);
  EXPECT_EQ(result.rawText, "OCR_UNAVAILABLE: install Python+Tesseract via Settings");
}

struct ScanCase {
  const char* name;
  const char* fileName;
  std::function<std::string(const std::string& pdf)> make;
};

class ScannedDocument : public Pipeline, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScannedDocument, IsRecognisedAndReadByTheModel) {
  ASSERT_TRUE(recognitionEngineStatus().ready) << recognitionEngineStatus().error;
  const std::string source = testing::textPdf({testing::w2StatementLines()});
  const ExtractionResult result = parse(file(GetParam().fileName, GetParam().make(source)));
  EXPECT_EQ(result.method, "ocr");
  EXPECT_EQ(result.documentType, "W-2");
  EXPECT_DOUBLE_EQ(result.confidence, 0.91);
  ASSERT_TRUE(result.rawText);
  EXPECT_NE(result.rawText->find("Wage and Tax Statement"), std::string::npos) << *result.rawText;
  EXPECT_NE(result.rawText->find("52000.00"), std::string::npos) << *result.rawText;
  EXPECT_EQ(lastDocumentSent().find("123-45-6789"), std::string::npos);
  EXPECT_NE(std::find(m_progress.begin(), m_progress.end(), "Reading page 1 of 1"), m_progress.end());
}

INSTANTIATE_TEST_SUITE_P(
    Scans, ScannedDocument,
    ::testing::Values(ScanCase{"ScannedPdf", "scan.pdf", [](const std::string& pdf) { return testing::scannedPdf(pdf, 150); }},
                      ScanCase{"PngScan", "scan.png", [](const std::string& pdf) { return testing::pageImage(pdf, 200, "png"); }},
                      ScanCase{"JpegScanWithCapitalExtension", "scan.JPG",
                               [](const std::string& pdf) { return testing::pageImage(pdf, 200, "jpeg"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pipeline, ABlankScanIsARecognitionFailure) {
  const ExtractionResult result = parse(file("blank.pdf", testing::scannedPdf(testing::textPdf({{""}}), 72)));
  EXPECT_EQ(result.method, "ocr");
  EXPECT_EQ(result.rawText, "OCR extraction failed. Please enter data manually.");
}

TEST_F(Pipeline, APdfOver50MiBIsRefusedUnread) {
  const std::string path = m_folder.file("huge.pdf");
  writeBytes(path, "not even a PDF");
  std::filesystem::resize_file(path, 60'000'000);
  const ExtractionResult result = parse(path);
  EXPECT_EQ(result.rawText, "ERROR: file exceeds 50MB limit");
  EXPECT_EQ(result.method, "text-extraction");
  EXPECT_EQ(result.confidence, 0);
}

TEST_F(Pipeline, RoutesByTheLowerCasedExtension) {
  const ExtractionResult upper = parse(file("W2.PDF", testing::textPdf({testing::w2StatementLines()})));
  EXPECT_EQ(upper.method, "text-extraction");
  EXPECT_EQ(upper.documentType, "W-2");

  const ExtractionResult notes = parse(file("notes.md", "# Form W-2\nBox 1 wages 52000"));
  EXPECT_EQ(notes.method, "text-extraction");
  EXPECT_EQ(notes.documentType, "W-2");
  EXPECT_FALSE(notes.rawText);

  for (const char* name : {"README", "letter.docx"}) {
    const ExtractionResult unknown = parse(file(name, "whatever"));
    EXPECT_EQ(
        toJson(unknown),
        (Json{{"documentType", "unknown"}, {"extractedData", Json::object()}, {"confidence", 0}, {"method", "text-extraction"}}))
        << name;
  }

  const ExtractionResult csv = parse(file("bank.csv", "Payee,Amount\n\"Acme, Inc.\",\"$1,200.50\"\n"));
  EXPECT_EQ(toJson(csv), (Json{{"documentType", "spreadsheet"},
                               {"extractedData", Json{{"headers", {"Payee", "Amount"}},
                                                      {"rows", Json::array({Json{{"Payee", "Acme, Inc."}, {"Amount", 1200.5}}})},
                                                      {"totalRows", 1}}},
                               {"confidence", 0.9},
                               {"method", "csv"}}));
}

TEST_F(Pipeline, SpreadsheetAndImageErrorsReachTheCaller) {
  const std::string bigCsv = m_folder.file("big.csv");
  writeBytes(bigCsv, "a,b\n");
  std::filesystem::resize_file(bigCsv, 11'000'000);
  const auto refused = parseDocument(bigCsv, std::nullopt, m_options);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Spreadsheet exceeds maximum allowed size of 10485760 bytes");

  const auto notImage = parseDocument(file("fake.png", "this is text, not a picture"), std::nullopt, m_options);
  ASSERT_FALSE(notImage);
  EXPECT_EQ(notImage.error(), "The file is not an image that can be read");
}

}  // namespace
}  // namespace ombrel
