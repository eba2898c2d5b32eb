#include "frame/workspace_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/atomic_file.h"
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
  const std::string refused[] = {"",          "../secret", "a/../../b", "/etc/passwd",
                                 "\\windows", "a\\b",      "c:evil",    std::string("a\0b", 3)};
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

// A document that is there but cannot be read is one the user may still mend (a cut-off save, a
// stray edit): a read-modify-write refuses it, says why, and leaves the file exactly as it was,
// where writing the change over "nothing" would throw the rest of it away.
struct GarbledRow {
  const char* situation;
  void (*make)(const TempDir& dir);  // puts something unreadable at data/income/w2s.json
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const GarbledRow& row) {
  return out << row.situation;
}

class GarbledDocumentUpdate : public ::testing::TestWithParam<GarbledRow> {};

// What is at the document's path: its bytes, or a mark for what is not a regular file.
std::string snapshot(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (std::filesystem::is_symlink(status)) return "link to " + std::filesystem::read_symlink(path, ec).string();
  if (std::filesystem::is_directory(status)) return "folder";
  if (std::filesystem::is_fifo(status)) return "fifo";
  return testing::readFile(path);
}

TEST_P(GarbledDocumentUpdate, IsRefusedAndLeftAsItWas) {
  TempDir dir;
  EventBus bus;
  int saved = 0;
  bus.on(events::kDataSaved, [&](const Json&) { ++saved; });
  WorkspaceStore store(dir.path(), &bus);
  GetParam().make(dir);
  const std::string path = dir.file("data/income/w2s.json");
  const std::string before = snapshot(path);

  bool changeCalled = false;
  const Status written = store.updateDocument("income/w2s", [&](const std::optional<Json>&) {
    changeCalled = true;
    return Result<Json>::success(Json::array({Json{{"employer", "Acme"}, {"wages", 1000}}}));
  });
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "The document income/w2s could not be read (" + GetParam().reason + "); it was left as it is");
  EXPECT_FALSE(changeCalled);
  EXPECT_EQ(snapshot(path), before);
  EXPECT_EQ(saved, 0);
  // No temporary file of a started write is left beside it (the empty lock file stays).
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("data/income"))) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GarbledDocumentUpdate,
    ::testing::Values(
        GarbledRow{"cut off mid-object",
                   [](const TempDir& d) { d.write("data/income/w2s.json", "[\n  {\n    \"employer\": \"Palmetto Parts\",\n"); },
                   "line 4: unexpected end of input"},
        GarbledRow{"invalid UTF-8", [](const TempDir& d) { d.write("data/income/w2s.json", "[{\"employer\": \"\xC3\x28\"}]"); },
                   "line 1: invalid string: ill-formed UTF-8 byte"},
        GarbledRow{"an empty file", [](const TempDir& d) { d.write("data/income/w2s.json", ""); }, "empty input"},
        GarbledRow{"nested deeper than the limit",
                   [](const TempDir& d) { d.write("data/income/w2s.json", std::string(300, '[') + std::string(300, ']')); },
                   "line 1: nested more than 256 levels deep"},
        GarbledRow{"a folder", [](const TempDir& d) { std::filesystem::create_directories(d.file("data/income/w2s.json")); },
                   "it is a folder"},
        GarbledRow{"a FIFO",
                   [](const TempDir& d) {
                     std::filesystem::create_directories(d.file("data/income"));
                     ::mkfifo(d.file("data/income/w2s.json").c_str(), 0600);
                   },
                   "it is not a regular file"},
        GarbledRow{"a symbolic-link loop",
                   [](const TempDir& d) {
                     std::filesystem::create_directories(d.file("data/income"));
                     std::filesystem::create_symlink(d.file("data/income/w2s.json"), d.file("data/income/w2s.json"));
                   },
                   "Too many levels of symbolic links"}),
    [](const ::testing::TestParamInfo<GarbledRow>& info) {
      std::string name = info.param.situation;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Nothing there is no document and no problem, whether nothing is at the path, a link leads
// nowhere, or a folder on the way is a file; a link to a readable file reads that file.
TEST(WorkspaceStore, WhatIsNotThereIsAbsentWithoutAProblem) {
  TempDir dir;
  WorkspaceStore store(dir.path());
  dir.write("data/income/w2s.json", R"([{"employer": "Acme", "wages": 1000}])");
  dir.write("data/payments.json", "{}");
  std::filesystem::create_symlink(dir.file("data/nowhere.json"), dir.file("data/credits.json"));
  std::filesystem::create_symlink(dir.file("data/income/w2s.json"), dir.file("data/income/1099-nec.json"));
  for (const char* name : {"taxpayer", "credits", "payments/extra"}) {
    const auto reading = store.readDocumentReporting(name);
    ASSERT_TRUE(reading.ok()) << name << ": " << reading.error();
    EXPECT_FALSE(reading->value.has_value()) << name;
    EXPECT_EQ(reading->problem, "") << name;
  }
  const auto linked = store.readDocumentReporting("income/1099-nec");
  ASSERT_TRUE(linked.ok() && linked->value.has_value());
  EXPECT_EQ((*linked->value)[0]["wages"], 1000);
}

// A file read to its end in one call, whatever its size, and a file past the limit refused.
TEST(WorkspaceStore, FilesAreReadWholeAndTheLimitHolds) {
  TempDir dir;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{65'535}, std::size_t{65'536}, std::size_t{200'001}}) {
    dir.write("file", std::string(size, 'x'));
    const auto bytes = readRegularFile(dir.file("file"));
    ASSERT_TRUE(bytes.ok()) << size;
    EXPECT_EQ(bytes->size(), size);
  }
  EXPECT_EQ(readRegularFile(dir.file("file"), 200'000).error(), "it is larger than 200000 bytes");
  EXPECT_TRUE(readRegularFile(dir.file("file"), 200'001).ok());
  EXPECT_FALSE(readRegularFileIfThere(dir.file("missing")).value().has_value());
  EXPECT_EQ(readRegularFileIfThere(dir.file("missing"), 10).value(), std::nullopt);
}

// The other side of the same rule: a missing document is new, and a readable one is changed.
TEST(WorkspaceStore, AnUpdateStartsAMissingDocumentAndChangesAReadableOne) {
  TempDir dir;
  WorkspaceStore store(dir.path());
  const auto addOne = [](const std::optional<Json>& current) {
    Json list = current.value_or(Json::array());
    list.push_back(list.size());
    return Result<Json>::success(std::move(list));
  };
  ASSERT_TRUE(store.updateDocument("income/w2s", addOne).ok());
  ASSERT_TRUE(store.updateDocument("income/w2s", addOne).ok());
  EXPECT_EQ(*store.readDocument("income/w2s").value(), Json::array({0, 1}));
}

// The window and a browser-mode server on one workspace are two processes, each with its own
// store: their read-modify-writes of one document take turns too, so none is lost.
TEST(WorkspaceStore, UpdatesFromTwoProcessesAreAllKept) {
  TempDir dir;
  constexpr int kEach = 150;
  const auto appendMany = [&](int from) {
    WorkspaceStore store(dir.path());
    for (int i = from; i < from + kEach; ++i) {
      const Status written = store.updateDocument("payments", [&](const std::optional<Json>& current) {
        Json list = current.value_or(Json::array());
        list.push_back(i);
        return Result<Json>::success(std::move(list));
      });
      if (!written) return false;
    }
    return true;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(appendMany(kEach) ? 0 : 1);
  EXPECT_TRUE(appendMany(0));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Json list = *WorkspaceStore(dir.path()).readDocument("payments").value();
  EXPECT_EQ(list.size(), static_cast<std::size_t>(2 * kEach));
}

}  // namespace
}  // namespace ombrel
