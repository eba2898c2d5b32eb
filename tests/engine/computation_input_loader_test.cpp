/*
 * Runs workspaces of saved documents through the loader and checks the computation input that
 * comes out. A fixture is copied into a temporary folder, or documents are written there directly;
 * a WorkspaceStore reads them, assembleComputationInput turns them into the input JSON plus notes,
 * and parseComputationInput then judges that JSON. The load functions additionally write the notes
 * back into the workspace, which is why the tests about written notes call them instead. Odd input
 * is followed through to its end: it is dropped with a note, replaced by a default, or handed on
 * for the validator to refuse.
 */
#include "engine/computation_input_loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/event_bus.h"
#include "frame/workspace_store.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

// Fixed so that the default tax year, 2026 - 1 = 2025, and the results that rest on it do not move
// with the clock.
constexpr int kToday = 2026;  // the calendar year the assembler is told it is

// A copy of a fixture workspace, so writes made by the loader never touch the fixtures.
class Workspace {
 public:
  // Without a fixture name the folder stays empty, which is the empty-workspace case. The copy
  // must be recursive, since documents live in subfolders such as data/income.
  explicit Workspace(const std::string& fixture = "") {
    if (!fixture.empty()) {
      std::filesystem::copy(testing::fixturePath("input/" + fixture), m_dir.path(), std::filesystem::copy_options::recursive);
    }
  }
  // The store works on m_dir's path, so a test that keeps the store must keep the Workspace alive
  // as well.
  WorkspaceStore store(EventBus* bus = nullptr) const { return WorkspaceStore(m_dir.path(), bus); }
  // Opens a fresh store on each call and returns the result by value, so calling it on a temporary
  // Workspace, as most tests do, leaves nothing dangling.
  AssembledInput assemble() const { return assembleComputationInput(store(), kToday); }

 private:
  testing::TempDir m_dir;
};

// Keeps the order and the repeats of the notes, so comparing with a vector checks that there are
// no further notes, not just that the expected one is present.
std::vector<std::string> kinds(const AssembledInput& assembled) {
  std::vector<std::string> out;
  for (const auto& note : assembled.notes) out.push_back(note.kind);
  return out;
}

// Goes through loadComputationInput rather than assemble(), because the written notes document and
// the absence of a save event are part of what it checks.
TEST(ComputationInputLoader, EmptyWorkspace) {
  Workspace workspace;
  EventBus bus;
  int saved = 0;
  // The handler holds saved by reference; saved and the bus are declared before the store and so
  // outlive it.
  bus.on(events::kDataSaved, [&](const Json&) { ++saved; });
  const WorkspaceStore store = workspace.store(&bus);
  const Json input = loadComputationInput(store);
  // This call is given no year, so only the kind of the value can be checked; the next test fixes
  // the year and checks the number.
  EXPECT_TRUE(input["taxYear"].is_number_integer());
  EXPECT_EQ(input["filingStatus"], "single");
  EXPECT_EQ(
      input["primary"],
      Json::parse(
          R"({"firstName":"","lastName":"","ssn":"000-00-0000","dateOfBirth":"1990-01-01","isOver65":false,"isBlind":false})"));
  EXPECT_FALSE(input.contains("spouse"));
  // With nothing entered, these lists must be present and empty, not left out, unlike spouse
  // above.
  for (const char* list : {"dependents", "w2s", "income1099Int", "income1099Div", "income1099NEC", "scheduleCBusinesses",
                           "scheduleEProperties", "capitalGainTransactions"}) {
    EXPECT_EQ(input[list], Json::array()) << list;
  }
  EXPECT_EQ(input["childTaxCreditQualifying"], 0);
  const auto notes = store.readDocument(kMarshallerNotesDocument);
  // Reading can succeed and still find no document, so both the result and the value inside it are
  // tested before the dereference.
  ASSERT_TRUE(notes.ok() && notes.value());
  EXPECT_EQ(*notes.value(), Json::parse(R"({"notes":[]})"));
  EXPECT_EQ(saved, 0) << "writing the notes must not announce a change";
  // The defaults must form a valid input by themselves: an empty workspace passes the validator.
  EXPECT_TRUE(parseComputationInput(input).ok()) << parseComputationInput(input).error();
}

TEST(ComputationInputLoader, EmptyWorkspaceMeansLastYearsReturn) {
  Workspace workspace;
  EXPECT_EQ(workspace.assemble().input["taxYear"], kToday - 1);
}

TEST(ComputationInputLoader, ThreeW2sFromTwoDocumentsAndNoneFromW2G) {
  const auto assembled = Workspace("three-w2s").assemble();
  const Json& w2s = assembled.input["w2s"];
  // Fatal on purpose: the lines below index up to element 2.
  ASSERT_EQ(w2s.size(), 3u);
  EXPECT_EQ(w2s[0]["employer"], "Acme");
  EXPECT_FALSE(w2s[0].contains("ein"));
  EXPECT_EQ(w2s[1]["employer"], "Northwind");
  EXPECT_EQ(w2s[1]["stateTax"], 2500);
  // Comparing the whole object also catches keys that should not be there, which checks on single
  // fields would miss.
  EXPECT_EQ(w2s[2],
            Json::parse(R"({"employer":"Contoso","ein":"98-7654321","wages":42000.0,"fedWithholding":4100.5,"ssWages":42000.0,
      "ssTax":2604.0,"medicareWages":42000.0,"medicareTax":609.0,"state":"NC","isSpouse":true})"));
  // The W-2G winnings have a list of their own; together with the count of three above, this shows
  // they were not taken for wages.
  EXPECT_EQ(assembled.input["gamblingWinnings"],
            Json::parse(
                R"([{"payer":"River Casino","winnings":1800.0,"federalWithholding":0.0,"dateWon":"2025-03-01","type":"slot"}])"));
  EXPECT_EQ(assembled.input["spouse"]["firstName"], "Lee");
  const auto validated = parseComputationInput(assembled.input);
  ASSERT_TRUE(validated.ok()) << validated.error();
  // Checks the typed record rather than the JSON, so the status has to survive validation too.
  EXPECT_EQ(validated->filingStatus, FilingStatus::Mfj);
}

TEST(ComputationInputLoader, PeopleDependentsAndAgeBoundaries) {
  const auto assembled = Workspace("people").assemble();
  const Json& input = assembled.input;
  EXPECT_EQ(input["primary"]["firstName"], "Ada");
  EXPECT_EQ(input["primary"]["ssn"], "111-22-3333") << "an empty primarySSN falls back to ssn";
  EXPECT_EQ(input["primary"]["isOver65"], true) << "born 1960-06-30: 65 at the end of 2025";
  EXPECT_EQ(input["spouse"]["isOver65"], true) << "born 1961-01-01: 65 on December 31, 2025, the day before the birthday";
  EXPECT_EQ(input["spouse"]["ssn"], "222-33-4444");
  const Json& dependents = input["dependents"];
  // Five people are listed, though only one of them counts for the child tax credit below; failing
  // the credit's test does not remove a dependent.
  ASSERT_EQ(dependents.size(), 5u);
  EXPECT_EQ(dependents[0],
            Json::parse(R"({"firstName":"Mary","lastName":"Ann Smith","ssn":"000-00-0000","dateOfBirth":"2000-01-01",
      "relationship":"","monthsLived":12.0,"isFullTimeStudent":false,"isDisabled":false})"));
  EXPECT_EQ(dependents[2]["monthsLived"], 7.0);
  EXPECT_EQ(dependents[4]["ssn"], "000-00-0000");
  // Tim (2009, 16) counts; Sue (2008-12-31, 17), Pat (placeholder SSN) and Kim (empty SSN) do not.
  EXPECT_EQ(input["childTaxCreditQualifying"], 1);
  EXPECT_EQ(input["isRealEstateProfessional"], true);
  // The claim to be a real estate professional is kept in the input, and the note is the only sign
  // that no hours back it. The schedules test covers the other side, where hours are found and no
  // note appears.
  EXPECT_EQ(kinds(assembled), std::vector<std::string>{"realestate-pro-no-hours"});
}

// One workspace covers rentals, K-1s and businesses together, so the empty list of notes below
// holds for all of them at once.
TEST(ComputationInputLoader, SchedulesCEAndK1) {
  const auto assembled = Workspace("schedules").assemble();
  const Json& input = assembled.input;

  const Json& rentals = input["scheduleEProperties"];
  ASSERT_EQ(rentals.size(), 3u);
  EXPECT_EQ(rentals[0]["address"], "12 Oak St, Columbia, SC 29201");
  // Property taxes are given separately as well as inside the total: 1,200 is part of the 1,700,
  // not an addition to it.
  EXPECT_EQ(rentals[0]["totalExpenses"], 1700) << "repairs 500 + property taxes 1,200";
  EXPECT_EQ(rentals[0]["taxes"], 1200);
  EXPECT_EQ(rentals[0]["qbiTradeOrBusiness"], true);
  EXPECT_EQ(rentals[0]["materialParticipationHours"], 950) << "the later row for the same address wins";
  EXPECT_EQ(rentals[1], Json::parse(R"({"address":"9 Pine Rd","rentReceived":9600.0,"totalExpenses":3000.0,"depreciation":2100.0,
      "insurance":700.0})"));
  EXPECT_TRUE(kinds(assembled).empty()) << "hours were found";

  const Json& k1s = input["scheduleK1s"];
  // Only two entries are expected here; the simple K-1 is not among them and shows up as
  // passThroughIncome instead, 5,000 - 1,000 = 4,000.
  ASSERT_EQ(k1s.size(), 2u);
  EXPECT_EQ(
      k1s[0],
      Json::parse(R"({"entityName":"Family Trust","entityType":"trust","ordinaryBusinessIncome":5000.0,"isSpouse":false})"));
  EXPECT_EQ(k1s[1], Json::parse(R"({"entityName":"Shop Inc","entityType":"s-corp","section199AIncome":4000.0,"isSpouse":true})"));
  EXPECT_EQ(input["passThroughIncome"], 4000) << "simple K-1: 5,000 ordinary - 1,000 rental";
  EXPECT_EQ(input["income1099Int"], Json::parse(R"([{"payer":"Main St LLC","interest":120.0}])"));
  EXPECT_EQ(input["income1099Div"],
            Json::parse(R"([{"payer":"Main St LLC","ordinaryDividends":80.0,"qualifiedDividends":0.0}])"));
  // The qualified part belongs to the dividend entry, where it is 0 here, and must not also appear
  // at the top level.
  EXPECT_FALSE(input.contains("qualifiedDividends"));

  const Json& businesses = input["scheduleCBusinesses"];
  ASSERT_EQ(businesses.size(), 2u);
  EXPECT_EQ(businesses[0]["name"], "Design Studio");
  EXPECT_EQ(businesses[0]["returnsAndAllowances"], 1000);
  EXPECT_EQ(businesses[0]["totalExpenses"], 2000);
  // The returns of 1,000 reduce the receipts separately and are not part of the 2,000 of total
  // expenses.
  EXPECT_EQ(businesses[0]["netProfit"], 43000) << "an empty netProfit is computed: 50,000 - 1,000 - 4,000 - 2,000";
  EXPECT_FALSE(businesses[0].contains("homeOfficeSqFt"));
  EXPECT_EQ(businesses[0]["homeOffice"], Json::parse(R"({"method":"regular","businessSqFt":200.0,"totalHomeSqFt":2000.0,
      "indirectUtilities":2400.0,"adjustedBasis":300000.0,"land":50000.0,"directOtherExpenses":350.0})"));
  // Empty and zero differ: an empty netProfit is worked out from the other amounts, as in the
  // first business, while an entered 0 stands.
  EXPECT_EQ(businesses[1]["netProfit"], 0) << "a netProfit of 0 is kept";
  EXPECT_EQ(businesses[1]["totalExpenses"], 700) << "other expenses 100 + line-30 home office 600";
  EXPECT_EQ(businesses[1]["w2WagesPaid"], 0);

  const auto validated = parseComputationInput(input);
  ASSERT_TRUE(validated.ok()) << validated.error();
  // Read from the validated record, so the nested home office is shown to pass through parsing and
  // not just assembly.
  EXPECT_EQ(validated->scheduleCBusinesses[0].homeOffice->directOtherExpenses, 350.0);
}

TEST(ComputationInputLoader, CreditsAdjustmentsAndDeductions) {
  const auto assembled = Workspace("credits").assemble();
  const Json expected = Json::parse(R"({
    "childcareExpenses": 3000.0,
    "dependentCareBenefits": 500.0,
    "educationStudents": [
      {"name": "Sam Park", "qualifiedExpenses": 6000.0, "isAOCEligible": false, "yearsClaimedAOC": 0.0},
      {"name": "  Ria   PARK ", "qualifiedExpenses": 2500.0, "isAOCEligible": true, "yearsClaimedAOC": 0.0}],
    "energyCredits": {"windows": 1500.0},
    "annualPremium": 1700.0, "annualSLCSP": 1550.0, "annualAdvancePTC": 1200.0, "acaMonthsCovered": 1, "householdSize": 3.0,
    "estimatedTaxPaid": 2000.0,
    "hsaContributions": 3000.0, "studentLoanInterest": 2400.0, "traditionalIRAContribution": 6000.0,
    "selfEmployedHealthInsurance": {"premiums": 4800.0, "planBusiness": 0.0},
    "mortgageInterest": 9500.0, "propertyTaxes": 4000.0, "medicalExpenses": 2000.0, "gamblingLossesItemized": 300.0,
    "deductionMethod": "itemized"
  })");
  // Only the listed keys are compared, so the input may hold others; the keys that must be missing
  // are checked separately below.
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(assembled.input[key], value) << key;
  EXPECT_FALSE(assembled.input.contains("childcareQualifyingPersons"));
  EXPECT_FALSE(assembled.input.contains("spouse")) << "mfj without spouse data describes no spouse";
  // The one student whose eligibility was filled in is reported. In the list above that is the
  // second one, with isAOCEligible true; the first is false and gets no note.
  ASSERT_EQ(kinds(assembled), std::vector<std::string>{"education-credit-defaulted"});
  // The note repeats the name with the same spaces and capitals as the student entry, without
  // tidying it.
  EXPECT_EQ(assembled.notes[0].details, Json::parse(R"({"name":"  Ria   PARK ","ssn":""})"));
  EXPECT_TRUE(parseComputationInput(assembled.input).ok()) << parseComputationInput(assembled.input).error();
}

TEST(ComputationInputLoader, BrokerDocuments) {
  const auto transactions = Workspace("broker-transactions").assemble().input;
  // The broker's sales must arrive in one list only. If they were here as well as in
  // form1099BTransactions, the same gains would count twice.
  EXPECT_EQ(transactions["capitalGainTransactions"], Json::array());
  EXPECT_EQ(transactions["form1099BTransactions"], Json::parse(R"([
    {"description":"100 sh XYZ","dateAcquired":"2023-01-05","dateSold":"2025-02-01","proceeds":5000.0,"costBasis":3000.0,"term":"long",
     "covered":true},
    {"payer":"Broker Two","description":"ABC","dateSold":"2025-03-01","proceeds":1000.0,"costBasis":1500.0,"washSaleLossDisallowed":200.0,
     "term":"short","covered":false}])"));

  // A bare list in income/1099-b reaches the return once, as 1099-B transactions.
  const auto list = Workspace("broker-list").assemble().input;
  // Both sales of the bare list are here, while the list checked last holds only the crypto sale,
  // so nothing is doubled.
  ASSERT_EQ(list["form1099BTransactions"].size(), 2u);
  EXPECT_EQ(list["form1099BTransactions"][0]["term"], "short") << "isShortTerm true on a row without box 2";
  EXPECT_EQ(list["form1099BTransactions"][1]["term"], "long");
  EXPECT_EQ(list["capitalGainTransactions"], Json::parse(R"([{"description":"Crypto","dateSold":"2025-07-01","proceeds":700.0,
      "costBasis":100.0,"isShortTerm":false}])"));
}

TEST(ComputationInputLoader, BareListUnderAnotherSpellingStaysWithTheIncomePass) {
  // Only the exact document "income/1099-b" is read as 1099-B transactions; "1099-B" is not
  // that document, so its sales must still arrive through the income pass.
  testing::TempDir dir;
  // Written straight to disk, so the file name keeps its capital B, which is the point of the
  // test.
  dir.write("data/income/1099-B.json", R"([{"description":"Lot","dateSold":"2025-01-02","proceeds":10,"costBasis":4}])");
  const Json input = assembleComputationInput(WorkspaceStore(dir.path()), kToday).input;
  EXPECT_EQ(input["capitalGainTransactions"].size(), 1u);
  EXPECT_FALSE(input.contains("form1099BTransactions"));
}

// Covers three ways to be broken: text that is not JSON, JSON of the wrong shape, and a list in
// which only some entries are usable.
TEST(ComputationInputLoader, BrokenDocumentsCountAsAbsent) {
  testing::TempDir dir;
  dir.write("data/taxpayer.json", "{ not json");
  dir.write("data/income/w2s.json", "\"just text\"");
  dir.write("data/income/1099-int.json", R"([1, "x", {"payer": 7, "interest": "12"}])");
  const auto assembled = assembleComputationInput(WorkspaceStore(dir.path()), kToday);
  EXPECT_EQ(assembled.input["filingStatus"], "single");
  EXPECT_EQ(assembled.input["w2s"], Json::array());
  // The entries 1 and "x" are no objects and drop out. In the remaining one, the payer 7 is not
  // text and becomes empty, while the interest "12" is text that reads as a number and becomes
  // 12.0.
  EXPECT_EQ(assembled.input["income1099Int"], Json::parse(R"([{"payer":"","interest":12.0}])"));
}

struct UnreadableRow {
  const char* situation;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the
  // folder as their argument.
  void (*make)(const testing::TempDir& dir);  // puts something unreadable at data/income/w2s.json
  // The bare reason, without the sentence around it: the test builds the full message from it and
  // also expects it alone in the note's details.
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const UnreadableRow& row) {
  return out << row.situation;
}

class UnreadableW2Document : public ::testing::TestWithParam<UnreadableRow> {};

// The document counts as absent for the computation, but never silently: a note names the file,
// the reason and what the return is missing, and the workspace's return carries it.
TEST_P(UnreadableW2Document, IsLeftOutWithANoteNamingTheFileAndTheReason) {
  testing::TempDir dir;
  std::filesystem::copy(testing::fixturePath("returns/w2-owes/data"), dir.file("data"), std::filesystem::copy_options::recursive);
  // The fixture's own W-2 file has to go first: a FIFO, a folder or a link cannot be created where
  // a file already stands.
  std::filesystem::remove(dir.file("data/income/w2s.json"));
  GetParam().make(dir);
  const WorkspaceStore store(dir.path());
  const auto assembled = assembleComputationInput(store, kToday);
  EXPECT_EQ(assembled.input["w2s"], Json::array());
  // Fatal, because front() on an empty list is undefined.
  ASSERT_FALSE(assembled.notes.empty());
  const MarshallerNote& note = assembled.notes.front();
  EXPECT_EQ(note.kind, kUnreadableDocumentNote);
  EXPECT_EQ(note.message, "income/w2s.json could not be read (" + GetParam().reason + "); its W-2s are not in this return");
  EXPECT_EQ(note.details, (Json{{"file", "income/w2s.json"}, {"reason", GetParam().reason}}));
  // The written notes carry it too, for the review and the assistant.
  const auto written = loadComputationInputWithNotes(store);
  // The load function assembles the workspace again and has to come to the same first note.
  EXPECT_EQ(written.notes.front().message, note.message);
  // Read back through the store, so the note is shown to be on disk and first in the document, not
  // just in the returned value.
  EXPECT_EQ((*store.readDocument(kMarshallerNotesDocument).value())["notes"][0]["kind"], kUnreadableDocumentNote);
}

// nestedArrays(2) gives "[[]]"; the text is well formed at whatever depth, so depth alone can be
// the reason to refuse it.
std::string nestedArrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableW2Document,
    ::testing::Values(
        UnreadableRow{
            "cut off mid-object",
            [](const testing::TempDir& d) { d.write("data/income/w2s.json", "[\n  {\n    \"employer\": \"Palmetto Parts\",\n"); },
            "line 4: unexpected end of input"},
        UnreadableRow{"NaN", [](const testing::TempDir& d) { d.write("data/income/w2s.json", R"([{"wages": NaN}])"); },
                      "line 1: invalid literal"},
        UnreadableRow{"an amount past the largest double",
                      [](const testing::TempDir& d) { d.write("data/income/w2s.json", R"([{"wages": 1e400}])"); },
                      "line 1: number overflow parsing '1e400'"},
        UnreadableRow{"invalid UTF-8",
                      [](const testing::TempDir& d) { d.write("data/income/w2s.json", "[{\"employer\": \"\xC3\x28\"}]"); },
                      "line 1: invalid string: ill-formed UTF-8 byte"},
        UnreadableRow{"an empty file", [](const testing::TempDir& d) { d.write("data/income/w2s.json", ""); }, "empty input"},
        UnreadableRow{"a folder",
                      [](const testing::TempDir& d) { std::filesystem::create_directories(d.file("data/income/w2s.json")); },
                      "it is a folder"},
        UnreadableRow{"a FIFO", [](const testing::TempDir& d) { ::mkfifo(d.file("data/income/w2s.json").c_str(), 0600); },
                      "it is not a regular file"},
        UnreadableRow{"a symbolic-link loop",
                      [](const testing::TempDir& d) {
                        // The link points to itself. The expected reason is the system's own
                        // wording for this error, so it depends on the platform's C library.
                        std::filesystem::create_symlink(d.file("data/income/w2s.json"), d.file("data/income/w2s.json"));
                      },
                      "Too many levels of symbolic links"},
        UnreadableRow{"nested 100,000 deep",
                      [](const testing::TempDir& d) { d.write("data/income/w2s.json", nestedArrays(100'000)); },
                      "line 1: nested more than 256 levels deep"}));

TEST(ComputationInputLoader, AnAmountThatIsNotANumberIsNamedInANote) {
  testing::TempDir dir;
  dir.write("data/income/w2s.json", R"([{"employer": "Acme", "wages": "seventy thousand", "fedWithholding": "$1,200.00"}])");
  const auto assembled = assembleComputationInput(WorkspaceStore(dir.path()), kToday);
  // Words count as 0, whereas "$1,200.00" in the next check is read as 1200 despite the dollar
  // sign and comma. Only the former earns a note.
  EXPECT_EQ(assembled.input["w2s"][0]["wages"], 0);
  EXPECT_EQ(assembled.input["w2s"][0]["fedWithholding"], 1200);
  ASSERT_EQ(kinds(assembled), std::vector<std::string>{kUnreadableValueNote});
  EXPECT_EQ(assembled.notes[0].message,
            "income/w2s.json: \"seventy thousand\" in wages is not an amount; it counts as 0 in this return");
}

TEST(ComputationInputLoader, InvalidValuesArePassedOnForTheValidator) {
  testing::TempDir dir;
  dir.write("data/taxpayer.json", R"({"taxYear": "2025", "filingStatus": "qss", "ssn": "123 45 6789"})");
  const Json input = assembleComputationInput(WorkspaceStore(dir.path()), kToday).input;
  // A year entered as text is turned into a number, so the refusal below is about the filing
  // status and not the year.
  EXPECT_EQ(input["taxYear"], 2025);
  // The SSN in this document is malformed too, but the filing status is what gets reported. The
  // next document leaves the status out so that the SSN message can come through.
  EXPECT_EQ(parseComputationInput(input).error(), "filingStatus: must be one of single, mfj, mfs, hoh");
  dir.write("data/taxpayer.json", R"({"taxYear": 2025, "ssn": "123 45 6789"})");
  EXPECT_EQ(parseComputationInput(assembleComputationInput(WorkspaceStore(dir.path()), kToday).input).error(),
            "primary.ssn: SSN must be XXX-XX-XXXX format");
  // A year of many digits is no int: it reaches the validator as entered.
  dir.write("data/taxpayer.json", R"({"taxYear": 1111111111111})");
  const Json longYear = assembleComputationInput(WorkspaceStore(dir.path()), kToday).input;
  // 1111111111111 is far beyond the int maximum of 2147483647. It must not be cut down to some
  // other year on the way to the validator.
  EXPECT_EQ(longYear["taxYear"], 1111111111111.0);
  EXPECT_FALSE(parseComputationInput(longYear).ok());
}

}  // namespace
}  // namespace ombrel
