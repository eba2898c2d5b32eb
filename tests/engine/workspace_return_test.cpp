// The whole return of a workspace reads each document once: the state return and the export take
// the taxpayer and payments documents as the input was assembled from them.

#include "engine/workspace_return.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "frame/workspace_store.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

// The workspace store, counting how often each document is read.
class CountingReader : public DocumentReader {
 public:
  explicit CountingReader(const WorkspaceStore& store) : m_store(store) {}

  Result<DocumentReading> readDocumentReporting(const std::string& name) const override {
    ++m_reads[name];
    return m_store.readDocumentReporting(name);
  }
  Result<std::vector<std::string>> listDocuments(const std::string& folder) const override {
    return m_store.listDocuments(folder);
  }
  Status keepDocument(const std::string& name, const Json& value) const override { return m_store.keepDocument(name, value); }

  const std::map<std::string, int>& reads() const { return m_reads; }

 private:
  const WorkspaceStore& m_store;
  mutable std::map<std::string, int> m_reads;
};

TEST(WorkspaceReturn, ReadsEachDocumentOnceForTheFederalAndTheStateReturn) {
  const testing::TempDir dir;
  const WorkspaceStore store(dir.path());
  const Json taxpayer = {{"taxYear", 2025},
                         {"filingStatus", "single"},
                         {"primaryFirstName", "Dana"},
                         {"primaryLastName", "Reyes"},
                         {"primarySSN", "123-45-6789"},
                         {"state", "SC"}};
  ASSERT_TRUE(store.writeDocument("taxpayer", taxpayer).ok());
  ASSERT_TRUE(store.writeDocument("income/w2s", Json::array({{{"wages", 60000}, {"federalWithholding", 6000}}})).ok());
  ASSERT_TRUE(store.writeDocument("payments", Json{{"estimatedStateTaxPaid", 250}}).ok());
  ASSERT_TRUE(store.writeDocument("info/estimated-payments", Json{{"paymentType", "state"}, {"totalPaid", 400}}).ok());

  const CountingReader reader(store);
  const auto computed = computeWorkspaceReturn(reader);
  ASSERT_TRUE(computed) << computed.error();

  for (const auto& [name, count] : reader.reads()) {
    // The notes document is read once more to leave it alone when it already says the same.
    if (name != kMarshallerNotesDocument) {
      EXPECT_EQ(count, 1) << name;
    }
  }
  EXPECT_EQ(computed->residentState, "SC");
  ASSERT_TRUE(computed->taxpayer);
  EXPECT_EQ(*computed->taxpayer, taxpayer);
  // The state's payments: the payments document's estimate and the one entered by itself.
  ASSERT_TRUE(computed->stateReturn.output);
  EXPECT_EQ(computed->stateReturn.output->scWithholding, 650);
}

// The printed text is written straight from the records; it must read exactly as the JSON tree's.
TEST(WorkspaceReturn, TextReadsAsTheTreesOnEveryFixture) {
  namespace fs = std::filesystem;
  int compared = 0;
  for (const char* group : {"returns", "input", "review"}) {
    for (const auto& entry : fs::directory_iterator(testing::fixturePath(group))) {
      const fs::path data = entry.path() / "data";
      if (!fs::is_directory(data)) continue;
      const testing::TempDir copy;  // computing writes the notes into the workspace
      fs::copy(data, copy.file("data"), fs::copy_options::recursive);
      const auto computed = computeWorkspaceReturn(WorkspaceStore(copy.path()));
      if (!computed) continue;
      EXPECT_EQ(workspaceReturnText(*computed), toDocumentText(toJson(*computed))) << entry.path();
      ++compared;
    }
  }
  EXPECT_GE(compared, 20);
}

TEST(WorkspaceReturn, TextWritesAwkwardValuesAsTheTreeDoes) {
  WorkspaceReturn awkward;
  awkward.federal.form = "1040";
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  int n = 0;
  for (const double value : {0.0, -0.0, 0.1 + 0.2, -71.5, 1e21, 123456789.125, 1e-7, nan, inf, -inf}) {
    awkward.federal.lineItems.push_back(
        {"X-" + std::to_string(++n), "a \"quoted\" line\nwith \\ and \x01 and caf\xc3\xa9", value});
  }
  awkward.federal.lineItems.push_back({"bad", "invalid UTF-8 \xff\xfe", 1});
  // Each byte that needs escaping or checking, at every place of the eight-byte steps.
  for (const std::string odd : {"\"", "\\", "\x01", "\x1f", " ", "\x7f", "\xc3\xa9", "\xe2\x80\x94", "\xff", "\xc3"}) {
    for (std::size_t at = 0; at < 17; ++at) {
      awkward.federal.lineItems.push_back({"W-" + std::to_string(at), std::string(at, 'a') + odd + std::string(9, 'b'), 1});
    }
  }
  awkward.federal.totalTax = nan;
  awkward.residentState = "SC";
  awkward.unreadable.push_back({kUnreadableDocumentNote, "income/w2s.json could not be read", Json{{"file", "income/w2s.json"}}});
  EXPECT_EQ(workspaceReturnText(awkward), toDocumentText(toJson(awkward)));

  WorkspaceReturn empty;
  EXPECT_EQ(workspaceReturnText(empty), toDocumentText(toJson(empty)));
}

}  // namespace
}  // namespace ombrel
