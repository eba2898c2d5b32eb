#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "core/process.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::TempDir;

// Lowers the file-size limit for the scope, so a write fails half-way on a real file system
// (as a full disk would), even when the tests run as root.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limited = m_previous;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~ScopedFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_previous); }

 private:
  rlimit m_previous{};
};

TEST(AtomicFile, AWriteThatFailsHalfWayLeavesTheOldFileByteForByte) {
  TempDir dir;
  const std::string path = dir.file("doc.json");
  const std::string original = "{\n  \"kept\": true\n}";
  ASSERT_TRUE(writeFileAtomically(path, original).ok());

  Status failed = okStatus();
  {
    ScopedFileSizeLimit limit(64);
    failed = writeFileAtomically(path, std::string(4096, 'x'));
  }
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("Failed to write " + path), std::string::npos);
  EXPECT_EQ(testing::readFile(path), original);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(AtomicFile, KeepsTheModeOfAnExistingFile) {
  TempDir dir;
  const std::string path = dir.file("config.json");
  ASSERT_TRUE(writeFileAtomically(path, "a", 0600).ok());
  ASSERT_TRUE(writeFileAtomically(path, "b").ok());
  EXPECT_EQ(testing::permissionBits(path), 0600u);
  EXPECT_EQ(testing::readFile(path), "b");
}

TEST(Process, RunsWithoutAShellAndReportsExitAndOutput) {
  ProcessOptions options;
  options.standardInput = "hello; echo injected\n";
  const auto cat = runProcess("cat", {}, options);
  ASSERT_TRUE(cat.ok());
  EXPECT_EQ(cat->exitCode, 0);
  EXPECT_EQ(cat->standardOutput, "hello; echo injected\n");

  const auto echo = runProcess("echo", {"$HOME", "a;b"});
  ASSERT_TRUE(echo.ok());
  EXPECT_EQ(echo->standardOutput, "$HOME a;b\n");

  const auto failing = runProcess("false", {});
  ASSERT_TRUE(failing.ok());
  EXPECT_EQ(failing->exitCode, 1);

  const auto missing = runProcess("ombrel-no-such-program", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(Process, StreamsLinesAsTheyArrive) {
  std::vector<std::string> lines;
  ProcessOptions options;
  options.onStdoutLine = [&](const std::string& line) { lines.push_back(line); };
  const auto outcome = runProcess("printf", {"one\ntwo\nlast"}, options);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "last"}));
}

}  // namespace
}  // namespace ombrel
