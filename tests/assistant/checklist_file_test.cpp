#include "assistant/checklist_file.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "assistant/checklist_document.h"
#include "frame/workspace_store.h"
#include "host/folder_watcher.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

// Which file a read takes, by what the data folder holds. The workspace's return is for 2025
// and the calendar says 2026.
struct NamingCase {
  std::string situation;
  std::vector<std::string> files;  // each holds its own name as text
  std::string read;                // the file read, empty when the read fails
};

class ChecklistNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(ChecklistNaming, ReadsTheTaxYearsFileElseAnEarlierVersionsFile) {
  const NamingCase& c = GetParam();
  testing::TempDir dir;
  dir.write("data/taxpayer.json", R"({"taxYear": 2025})");
  for (const std::string& name : c.files) dir.write("data/" + name, name);
  const WorkspaceStore store(dir.path());
  ASSERT_EQ(workspaceTaxYear(store), 2025);
  const auto text = readChecklist(store, 2025, 2026);
  if (c.read.empty()) {
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "No checklist file found for 2025");
  } else {
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, c.read);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Checklist, ChecklistNaming,
    ::testing::Values(NamingCase{"TaxYearFileWins", {"2025-checklist.md", "2026-checklist.md"}, "2025-checklist.md"},
                      NamingCase{"CalendarYearFileOfAnEarlierVersion", {"2026-checklist.md"}, "2026-checklist.md"},
                      NamingCase{"OtherYearsAreNotThisReturns", {"2023-checklist.md", "2024-checklist.md"}, ""},
                      NamingCase{"NoFile", {}, ""}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return info.param.situation; });

TEST(ChecklistFile, AnEditOfAnEarlierVersionsFileIsWrittenUnderTheTaxYear) {
  testing::TempDir dir;
  dir.write("data/2026-checklist.md", "## A\n- [ ] W-2\n");
  const WorkspaceStore store(dir.path());
  const auto text = editChecklist(store, 2025, [](const std::string& t) { return toggleChecklistItem(t, 1, "W-2"); });
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(testing::readFile(dir.file("data/2025-checklist.md")), "## A\n- [x] W-2\n");
  EXPECT_EQ(testing::readFile(dir.file("data/2026-checklist.md")), "## A\n- [ ] W-2\n");  // left as it was
}

// Many edits from two threads at once, each ticking its own item: none is lost.
TEST(ChecklistFile, ConcurrentEditsKeepEachOther) {
  testing::TempDir dir;
  std::string checklist = "## A\n";
  for (int i = 0; i < 40; ++i) checklist += "- [ ] item " + std::to_string(i) + "\n";
  dir.write("data/2025-checklist.md", checklist);
  const WorkspaceStore store(dir.path());
  const auto tick = [&](int first) {
    for (int i = first; i < 40; i += 2)
      ASSERT_TRUE(editChecklist(
          store, 2025, [&](const std::string& t) { return setChecklistItem(t, i + 1, "item " + std::to_string(i), true); }));
  };
  std::thread even(tick, 0);
  std::thread odd(tick, 1);
  even.join();
  odd.join();
  EXPECT_EQ(checklistStats(*readChecklist(store, 2025)).checked, 40);
}

// An outside editor's save (a temporary file renamed over the checklist) is reported once,
// through the kernel's watcher; other files of the folder are not.
TEST(ChecklistFile, InotifyReportsAnOutsideSave) {
  testing::TempDir dir;
  dir.write("data/2025-checklist.md", "## A\n");
  std::mutex mutex;
  std::condition_variable reported;
  int reports = 0;
  auto watcher = watchFolderWithInotify(FolderWatch{dir.file("data"),
                                                    [](const std::string& name) { return name == "2025-checklist.md"; }, 50,
                                                    [&] {
                                                      std::lock_guard lock(mutex);
                                                      ++reports;
                                                      reported.notify_all();
                                                    }});
  ASSERT_NE(watcher, nullptr);
  dir.write("data/taxpayer.json", "{}");
  dir.write("data/.2025-checklist.md.swp", "## A\n- [ ] W-2\n");
  std::filesystem::rename(dir.file("data/.2025-checklist.md.swp"), dir.file("data/2025-checklist.md"));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(reported.wait_for(lock, std::chrono::seconds(10), [&] { return reports > 0; }));
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(watchFolderWithInotify(FolderWatch{dir.file("missing"), nullptr, 50, [] {}}), nullptr);
}

}  // namespace
}  // namespace ombrel
