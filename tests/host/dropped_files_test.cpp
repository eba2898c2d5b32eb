// Files dropped on the window are kept privately under their own name, never outside their
// folder, and only when they are of a kind that can be read.

#include "host/dropped_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "host/plugin_support.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

// As the wizard keeps a dropped previous return.
Result<std::string> keep(const std::string& folder, const std::string& name, std::string_view bytes) {
  return keepDroppedFile(folder, name, bytes, {"pdf", "md", "txt"}, "PDF, Markdown and text files");
}

unsigned modeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(DroppedFiles, AreKeptPrivatelyUnderTheirOwnNameAndNeverReplaced) {
  const testing::TempDir dir;
  const std::string folder = dir.path() + "/dropped";
  const auto first = keep(folder, "2024 Return.PDF", "%PDF-1.7 first");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, folder + "/2024 Return.PDF");
  EXPECT_EQ(testing::readFile(*first), "%PDF-1.7 first");
  EXPECT_EQ(modeOf(*first), 0600u);
  EXPECT_EQ(modeOf(folder), 0700u);

  const auto second = keep(folder, "2024 Return.PDF", "%PDF-1.7 second");
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(*second, folder + "/2024 Return (2).PDF");
  EXPECT_EQ(testing::readFile(*first), "%PDF-1.7 first");
}

TEST(DroppedFiles, NamesWithFoldersStayInTheFolder) {
  const testing::TempDir dir;
  const std::string folder = dir.path() + "/dropped";
  for (const char* name : {"../../escape.txt", "..\\..\\escape.txt", "/etc/escape.txt"}) {
    const auto kept = keep(folder, name, "text");
    ASSERT_TRUE(kept) << name << ": " << kept.error();
    EXPECT_EQ(fs::path(*kept).parent_path(), fs::path(folder)) << name;
  }
  EXPECT_FALSE(fs::exists(dir.path() + "/escape.txt"));
}

TEST(DroppedFiles, KindsThatCannotBeReadAreRefusedInWords) {
  const testing::TempDir dir;
  const std::string folder = dir.path() + "/dropped";
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c : {Case{"notes.docx", "Only PDF, Markdown and text files can be read: notes.docx"},
                        Case{"return", "Only PDF, Markdown and text files can be read: return"},
                        Case{"..", "Only PDF, Markdown and text files can be read: a file without a name"},
                        Case{"folder/", "Only PDF, Markdown and text files can be read: a file without a name"}}) {
    const auto kept = keep(folder, c.name, "bytes");
    ASSERT_FALSE(kept) << c.name;
    EXPECT_EQ(kept.error(), c.message);
  }
  EXPECT_FALSE(fs::exists(folder)) << "nothing is made for a refused file";
}

TEST(DroppedFiles, Base64ComesBackAsTheBytesAndAnythingElseIsRefused) {
  const std::string bytes("\x00\xff\x10 binary\r\n%PDF", 16);
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::string part = bytes.substr(0, length);
    const auto decoded = decodeBase64(encodeBase64(part));
    ASSERT_TRUE(decoded) << length;
    EXPECT_EQ(*decoded, part) << length;
  }
  for (const char* text : {"a", "ab!d", "data:application/pdf;base64,AAAA", "AA AA"}) EXPECT_FALSE(decodeBase64(text)) << text;
}

}  // namespace
}  // namespace ombrel
