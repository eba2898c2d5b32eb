// The whole return of a workspace reads each document once: the state return and the export take
// the taxpayer and payments documents as the input was assembled from them.

#include "engine/workspace_return.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ombrel
