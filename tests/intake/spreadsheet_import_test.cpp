// Spreadsheets and CSV: RFC 4180 quoting, the limits, and column names that cannot become
// special object keys. Workbooks are real XLSX files zipped by the test.

#include <gtest/gtest.h>

#include "intake/intake_fixtures.h"
#include "intake/spreadsheet_import.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::TempDir;
using testing::writeBytes;
using testing::xlsxWorkbook;

struct CsvCase {
  const char* name;
  std::string text;
  Json headers;
  Json rows;
};

class CsvImport : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvImport, ReadsHeadersAndRows) {
  const auto table = parseCSVString(GetParam().text);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(Json(table->headers), GetParam().headers);
  EXPECT_EQ(table->rows, GetParam().rows);
  EXPECT_EQ(table->sheetName, "CSV");
  EXPECT_EQ(table->totalRows, GetParam().rows.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvImport,
    ::testing::Values(CsvCase{"BankExportWithQuotedCommas", "Payee,Amount,Memo\n\"Acme, Inc.\",\"$1,200.50\",rent\nBob,$30,\n",
                              Json{"Payee", "Amount", "Memo"},
                              Json::array({Json{{"Payee", "Acme, Inc."}, {"Amount", 1200.5}, {"Memo", "rent"}},
                                           Json{{"Payee", "Bob"}, {"Amount", 30}, {"Memo", ""}}})},
                      CsvCase{"DoubledQuoteIsOneQuoteAndLineBreaksStayInside",
                              "Name,Note\n\"Ann\",\"said \"\"hi\"\"\nthen left\"\n", Json{"Name", "Note"},
                              Json::array({Json{{"Name", "Ann"}, {"Note", "said \"hi\"\nthen left"}}})},
                      CsvCase{"ByteOrderMarkAndWindowsLineEndings", "\xEF\xBB\xBFName,Amount\r\nAnn,12\r\nBob,-3.5\r\n",
                              Json{"Name", "Amount"},
                              Json::array({Json{{"Name", "Ann"}, {"Amount", 12}}, Json{{"Name", "Bob"}, {"Amount", -3.5}}})},
                      CsvCase{"UnsafeColumnNamesAreDropped", "__proto__,Name, constructor ,Amount\nx,Ann,y,5\n",
                              Json{"Name", "Amount"}, Json::array({Json{{"Name", "Ann"}, {"Amount", 5}}})},
                      CsvCase{"ShortLinesAndEmptyLinesGiveEmptyCells", "A,B\n1\n\n2,3\n", Json{"A", "B"},
                              Json::array({Json{{"A", 1}, {"B", ""}}, Json{{"A", ""}, {"B", ""}}, Json{{"A", 2}, {"B", 3}}})},
                      CsvCase{"TextThatIsNotANumberStaysText", "Code,Value\n00123,12abc\n-,$\n", Json{"Code", "Value"},
                              Json::array({Json{{"Code", 123}, {"Value", "12abc"}}, Json{{"Code", "-"}, {"Value", "$"}}})},
                      CsvCase{"PaddedAmountsAreNumbers", "Amount\n\"   $1,234,567.1250000000   \"\n", Json{"Amount"},
                              Json::array({Json{{"Amount", 1234567.125}}})},
                      CsvCase{"OnlyWhiteSpace", "  \n \n", Json::array(), Json::array()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvImport, KeepsTheFirst10000DataRowsAnd200Columns) {
  std::string text;
  for (int c = 0; c < 250; ++c) text += (c ? ",c" : "c") + std::to_string(c);
  text += "\n";
  for (int r = 0; r < 10'005; ++r) text += std::to_string(r) + "\n";
  const auto table = parseCSVString(text);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->headers.size(), 200u);
  EXPECT_EQ(table->headers.back(), "c199");
  EXPECT_EQ(table->totalRows, 10'000u);
  EXPECT_EQ(table->rows.back()["c0"], 9'999);
}

TEST(CsvImport, RefusesTextOver10MiBBeforeParsing) {
  const auto table = parseCSVString(std::string(MAX_SPREADSHEET_BYTES + 1, 'a'));
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), "Spreadsheet exceeds maximum allowed size of 10485760 bytes");
}

TEST(SpreadsheetRows, SanitizingKeepsSafeTrimmedKeysAndPlainValues) {
  Json row = Json::object();
  row[" Amount "] = 5;
  row["prototype "] = "x";
  row[""] = "blank";
  row["Paid"] = true;
  row["When"] = nullptr;
  row["Nested"] = Json{{"a", 1}};
  row["Amount"] = 7;  // trims like " Amount ": the later one wins
  EXPECT_EQ(sanitizeSpreadsheetRow(row), (Json{{"Amount", 7}, {"Paid", 1}}));
  EXPECT_FALSE(isSafeSpreadsheetKey(" __proto__"));
  EXPECT_TRUE(isSafeSpreadsheetKey("Proto"));
}

TEST(WorkbookImport, ReadsTheFirstSheetWithStoredValues) {
  TempDir folder;
  const std::string path = folder.file("bank.xlsx");
  writeBytes(path, xlsxWorkbook({{"Transactions",
                                  {{"Date", "Payee", "Amount", "Cleared", "Double"},
                                   {"45658", "Acme, Inc.", "1200.5", "TRUE", "=C2*2|2401"},
                                   {},
                                   {"45659", "__proto__", "-30", "FALSE", ""}}},
                                 {"Other", {{"Ignored"}}}}));
  const auto table = parseSpreadsheet(path);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->sheetName, "Transactions");
  EXPECT_EQ(Json(table->headers), (Json{"Date", "Payee", "Amount", "Cleared", "Double"}));
  ASSERT_EQ(table->totalRows, 2u);
  EXPECT_EQ(table->rows[0],
            (Json{{"Date", 45658}, {"Payee", "Acme, Inc."}, {"Amount", 1200.5}, {"Cleared", 1}, {"Double", 2401}}));
  EXPECT_EQ(table->rows[1], (Json{{"Date", 45659}, {"Payee", "__proto__"}, {"Amount", -30}, {"Cleared", 0}, {"Double", ""}}));
}

TEST(WorkbookImport, ReadsAnXlsWorkbookWithDatesAsSerialNumbers) {
  TempDir folder;
  const std::string path = folder.file("bank.xls");
  writeBytes(path, testing::xlsWorkbook("Ledger", {{"Date", "Payee", "Amount", "Cleared"},
                                                   {"date:45658", "Acme, Inc.", "1200.5", "TRUE"},
                                                   {"date:45659", "Corner Cafe", "-12.4", "FALSE"}}));
  const auto table = parseSpreadsheet(path);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->sheetName, "Ledger");
  EXPECT_EQ(Json(table->headers), (Json{"Date", "Payee", "Amount", "Cleared"}));
  ASSERT_EQ(table->totalRows, 2u);
  EXPECT_EQ(table->rows[0], (Json{{"Date", 45658}, {"Payee", "Acme, Inc."}, {"Amount", 1200.5}, {"Cleared", 1}}));
  EXPECT_EQ(table->rows[1]["Amount"], -12.4);
}

TEST(WorkbookImport, EmptyFirstSheetAndNoSheets) {
  TempDir folder;
  writeBytes(folder.file("empty.xlsx"), xlsxWorkbook({{"Blank", {}}, {"Second", {{"A"}, {"1"}}}}));
  const auto blank = parseSpreadsheet(folder.file("empty.xlsx"));
  ASSERT_TRUE(blank) << blank.error();
  EXPECT_EQ(blank->sheetName, "Blank");
  EXPECT_TRUE(blank->headers.empty());
  EXPECT_EQ(blank->totalRows, 0u);

  writeBytes(folder.file("none.xlsx"), xlsxWorkbook({}));
  const auto none = parseSpreadsheet(folder.file("none.xlsx"));
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(none->sheetName, "");
}

TEST(WorkbookImport, RefusesLargeAndDamagedFiles) {
  TempDir folder;
  writeBytes(folder.file("big.xlsx"), std::string(MAX_SPREADSHEET_BYTES + 1, 'P'));
  const auto big = parseSpreadsheet(folder.file("big.xlsx"));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "Spreadsheet exceeds maximum allowed size of 10485760 bytes");

  writeBytes(folder.file("broken.xlsx"), "PK not really a zip");
  EXPECT_FALSE(parseSpreadsheet(folder.file("broken.xlsx")));
  writeBytes(folder.file("broken.xls"), "not a workbook");
  EXPECT_FALSE(parseSpreadsheet(folder.file("broken.xls")));
}

}  // namespace
}  // namespace ombrel
