#include "workflows/packet_preview.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json.h"
#include "frame/workspace_store.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class PacketPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(testing::fixturePath("forms/household"), m_workspace.path(), fs::copy_options::recursive); }
  TempDir m_workspace;
};

// The household's packet drawn by poppler: PNG pages of the width asked for, Form 1040 first;
// pages already drawn for the same workspace come from the cache, a saved document or another
// width draws again, and the core's own notes do not count as a change.
TEST_F(PacketPreviewTest, RendersThePacketAndDrawsAgainOnlyAfterAChange) {
  WorkspaceStore workspace(m_workspace.path());
  PacketPreviewCache cache;
  bool cached = true;
  const auto first = cache.preview(workspace, 600, 0, 2, &cached);
  ASSERT_TRUE(first) << first.error();
  EXPECT_FALSE(cached);
  ASSERT_EQ(first->pages.size(), 2u);
  EXPECT_GE(first->pageCount, 2);
  EXPECT_EQ(first->formKeys.front(), "f1040");
  EXPECT_EQ(first->pages.front().width, 600);
  EXPECT_GT(first->pages.front().height, first->pages.front().width);  // a letter page, upright
  EXPECT_EQ(first->pages.front().png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  ASSERT_TRUE(workspace.writeDocument("review/marshaller-notes", Json::object(), {.announce = false}));
  const auto again = cache.preview(workspace, 600, 1, 1, &cached);
  ASSERT_TRUE(again);
  EXPECT_TRUE(cached);
  EXPECT_EQ(again->key, first->key);
  EXPECT_EQ(again->first, 1);
  EXPECT_EQ(again->pages.front().png, first->pages[1].png);

  const auto rest = cache.preview(workspace, 600, 1, 1000, &cached);
  ASSERT_TRUE(rest);
  EXPECT_FALSE(cached);
  EXPECT_EQ(static_cast<int>(rest->pages.size()), rest->pageCount - 1);

  ASSERT_TRUE(workspace.writeDocument("payments", Json{{"estimatedTaxQ1", 1234}}));
  const auto changed = cache.preview(workspace, 600, 0, 1, &cached);
  ASSERT_TRUE(changed);
  EXPECT_FALSE(cached);
  EXPECT_NE(changed->key, first->key);

  const auto wider = cache.preview(workspace, 99999, 0, 1, &cached);
  ASSERT_TRUE(wider);
  EXPECT_FALSE(cached);
  EXPECT_EQ(wider->pages.front().width, kMaxPreviewWidth);
}

TEST_F(PacketPreviewTest, AWorkspaceWithoutATaxpayerHasNoPreview) {
  TempDir empty;
  WorkspaceStore workspace(empty.path());
  PacketPreviewCache cache;
  const auto preview = cache.preview(workspace, 600, 0, 1);
  ASSERT_FALSE(preview);
  EXPECT_EQ(preview.error(), "taxpayer.json not found — cannot generate return");
}

TEST(RenderPdfPages, RefusesBytesThatAreNotAPdf) {
  const auto pages = renderPdfPages("not a pdf", 600);
  ASSERT_FALSE(pages);
  EXPECT_EQ(pages.error(), "the filled packet cannot be opened for the preview");
}

}  // namespace
}  // namespace ombrel
