#include "frame/workspace_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/event_bus.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::TempDir;

TEST(WorkspaceStore, BuildsPathsUnderTheDataFolder) {
  WorkspaceStore store("/Users/a/Taxes");
  EXPECT_EQ(*store.documentFilePath("income/w2s"), "/Users/a/Taxes/data/income/w2s.json");
  EXPECT_EQ(*store.documentFolderPath("income"), "/Users/a/Taxes/data/income");
  EXPECT_EQ(store.checklistPath(2025), "/Users/a/Taxes/data/2025-checklist.md");
  store.setRoot("/x/y///");
  EXPECT_EQ(store.root(), "/x/y");
}

TEST(WorkspaceStore, RefusesNamesThatCouldLeaveTheDataFolder) {
  TempDir dir;
  WorkspaceStore store(dir.path());
  const std::string refused[] = {"", "../secret", "a/../../b", "/etc/passwd", "\\windows", "a\\b", "c:evil", std::string("a\0b", 3)};
  for (const auto& name : refused) {
    SCOPED_TRACE(name);
    const auto read = store.readDocument(name);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), kInvalidDataPathMessage);
    EXPECT_EQ(store.writeDocument(name, Json::object()).error(), kInvalidDataPathMessage);
    EXPECT_EQ(store.listDocuments(name).error(), kInvalidDataPathMessage);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("data")));
}

TEST(WorkspaceStore, WritesTwoSpaceJsonInWriterOrderAndAnnouncesTheName) {
  TempDir dir;
  EventBus bus;
  std::vector<std::string> saved;
  bus.on(events::kDataSaved, [&](const Json& name) { saved.push_back(name.get<std::string>()); });
  WorkspaceStore store(dir.path(), &bus);

  Json value = Json::object();
  value["zeta"] = 1;
  value["alpha"] = Json::array({"x"});
  ASSERT_TRUE(store.writeDocument("credits/education-students", value).ok());
  EXPECT_EQ(testing::readFile(dir.file("data/credits/education-students.json")),
            "{\n  \"zeta\": 1,\n  \"alpha\": [\n    \"x\"\n  ]\n}");
  EXPECT_EQ(saved, std::vector<std::string>{"credits/education-students"});

  const auto back = store.readDocument("credits/education-students");
  ASSERT_TRUE(back.ok() && back.value());
  EXPECT_EQ(back.value()->begin().key(), "zeta");

  // A quiet write changes the file without announcing it.
  ASSERT_TRUE(store.writeDocument("review/marshaller-notes", Json::array(), WriteOptions{.announce = false}).ok());
  EXPECT_EQ(saved.size(), 1u);
}

TEST(WorkspaceStore, MissingOrCorruptDocumentsReadAsNothing) {
  TempDir dir;
  WorkspaceStore store(dir.path());
  dir.write("data/taxpayer.json", "{\"firstName\": ");
  EXPECT_FALSE(store.readDocument("taxpayer").value().has_value());
  EXPECT_FALSE(store.readDocument("payments").value().has_value());
}

TEST(WorkspaceStore, ListsJsonRecordsWithTheFirstExtensionRemoved) {
  TempDir dir;
  WorkspaceStore store(dir.path());
  dir.write("data/income/a.json", "{}");
  dir.write("data/income/b.txt", "");
  dir.write("data/income/c.json.json", "{}");
  auto names = store.listDocuments("income").value();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c.json"}));
  EXPECT_TRUE(store.listDocuments("nowhere").value().empty());
}

TEST(WorkspaceStore, AWriteIntoAFolderBlockedByAFileFails) {
  TempDir dir;
  WorkspaceStore store(dir.path());
  dir.write("data/income", "a file where a folder should be");
  const Status written = store.writeDocument("income/w2s", Json::array());
  EXPECT_FALSE(written.ok());
}

}  // namespace
}  // namespace ombrel
