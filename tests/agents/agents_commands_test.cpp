// The front end's review command over the current workspace.

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "support/test_support.h"

namespace ombrel::testing {
namespace {

// Saves the shared workspace root before the test and puts it back afterwards. TearDown also runs
// when an ASSERT ends the body early, so later tests don't inherit a temporary folder as their
// root.
class RunReviewCommand : public ::testing::Test {
 protected:
  void SetUp() override { m_previousRoot = currentWorkspace().root(); }
  void TearDown() override { currentWorkspace().setRoot(m_previousRoot); }

 private:
  std::string m_previousRoot;
};

TEST_F(RunReviewCommand, ReviewsTheCurrentWorkspaceOrReportsWhyNot) {
  TempDir dir;
  std::filesystem::copy(fixturePath("review/household"), dir.file("good"), std::filesystem::copy_options::recursive);
  dir.write("broken/data/taxpayer.json", R"({"taxYear": 2025, "ssn": "12-34"})");

  currentWorkspace().setRoot(dir.file("good"));
  // The arguments are an empty object, so the folder to review comes from the root set just
  // before.
  const auto review = commandTable().invoke("run_review", Json::object());
  ASSERT_TRUE(review.ok()) << review.error();
  EXPECT_FALSE(review->at("findings").empty());
  EXPECT_EQ(review->at("agentResults").size(), 7u);

  // Switching the root between two calls shows that the command reads it afresh.
  currentWorkspace().setRoot(dir.file("broken"));
  const auto failed = commandTable().invoke("run_review", Json::object());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "primary.ssn: SSN must be XXX-XX-XXXX format");
}

}  // namespace
}  // namespace ombrel::testing
