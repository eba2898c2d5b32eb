/*
 * Tries atomic file replacement, bounded reading, clean-up of leftover temporary files and the
 * running of child processes on a real file system with real processes. Failures are provoked
 * through the operating system: a lowered file-size limit, a FIFO, a link loop, a writer ended by
 * SIGKILL. A save must leave either the old or the new document, and whatever an ended writer
 * leaves beside it is recognised by its name and the pid in that name. The file tests each work in
 * a temporary folder of their own, so counting its entries shows whether anything was left behind.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/json_parse.h"
#include "core/process.h"
#include "core/stale_files.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::TempDir;

// Lowers the file-size limit for the scope, so a write fails half-way on a real file system
// (as a full disk would), even when the tests run as root.
class ScopedFileSizeLimit {
 public:
  // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write returns an error that the code under test can report.
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limited = m_previous;
    // Only the soft limit is lowered. The hard limit stays as it was, because a process without
    // privileges may raise its soft limit again only up to the hard one, and the destructor
    // depends on that.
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

  // Starts as ok, so the check below can pass only if the write really reports an error. It is
  // declared outside the block because the limit must be lifted before the results are examined.
  Status failed = okStatus();
  {
    // 64 bytes is far less than the 4,096 to be written, so the write cannot finish.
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

TEST(AtomicFile, NewFilesArePrivateWhateverTheUmask) {
  TempDir dir;
  // A umask of 0 takes away no permission bits, so the modes checked below come from the code
  // itself. The mask belongs to the whole process and is put back before the first ASSERT, which
  // could leave the test early.
  const mode_t previous = ::umask(0);
  const Status written = writeFileAtomically(dir.file("doc.json"), "{}");
  const Status folders = createPrivateFolders(dir.file("a/b/c"));
  ::umask(previous);
  ASSERT_TRUE(written.ok()) << written.error();
  ASSERT_TRUE(folders.ok()) << folders.error();
  EXPECT_EQ(testing::permissionBits(dir.file("doc.json")), 0600u);
  // The missing parents are created too, and every level must be private, not just the last one.
  for (const char* folder : {"a", "a/b", "a/b/c"}) EXPECT_EQ(testing::permissionBits(dir.file(folder)), 0700u) << folder;
}

struct ReadRow {
  const char* situation;
  // A plain function pointer, so the lambdas in the table cannot capture anything and receive the
  // folder as an argument.
  std::string (*make)(const TempDir& dir);  // returns the path to read
  std::string error;                        // empty: read
};

// gtest prints a parameter through this operator, so a failing row is shown by its situation and
// not as raw bytes.
std::ostream& operator<<(std::ostream& out, const ReadRow& row) {
  return out << row.situation;
}

class RegularFileRead : public ::testing::TestWithParam<ReadRow> {};

// Each of these hung `compute` for good, or read without end, before reads were limited to
// regular files of a bounded size.
TEST_P(RegularFileRead, ReadsOnlyBoundedRegularFiles) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  const auto read = readRegularFile(path, 1024);
  if (GetParam().error.empty()) {
    ASSERT_TRUE(read.ok()) << read.error();
  } else {
    ASSERT_FALSE(read.ok());
    // The error is the bare reason without the path, which leaves the caller free to name the file
    // in its own message.
    EXPECT_EQ(read.error(), GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RegularFileRead,
                         ::testing::Values(ReadRow{"a regular file",
                                                   [](const TempDir& d) {
                                                     d.write("w2s.json", "[]");
                                                     return d.file("w2s.json");
                                                   },
                                                   ""},
                                           ReadRow{"a FIFO nobody writes to",
                                                   [](const TempDir& d) {
                                                     ::mkfifo(d.file("w2s.json").c_str(), 0600);
                                                     // An ordinary blocking open for reading waits until
                                                     // some process opens the FIFO for writing, which
                                                     // never happens here.
                                                     return d.file("w2s.json");
                                                   },
                                                   "it is not a regular file"},
                                           ReadRow{"a link to /dev/zero",
                                                   [](const TempDir& d) {
                                                     // /dev/zero never reports an end of file, so reading
                                                     // it to the end would not return.
                                                     std::filesystem::create_symlink("/dev/zero", d.file("w2s.json"));
                                                     return d.file("w2s.json");
                                                   },
                                                   "it is not a regular file"},
                                           ReadRow{"a folder",
                                                   [](const TempDir& d) {
                                                     std::filesystem::create_directory(d.file("w2s.json"));
                                                     return d.file("w2s.json");
                                                   },
                                                   "it is a folder"},
                                           ReadRow{"a symbolic-link loop",
                                                   [](const TempDir& d) {
                                                     // Each link names the other, so the path never
                                                     // resolves to a file. The system gives up with
                                                     // ELOOP, whose text is the expected error.
                                                     std::filesystem::create_symlink(d.file("b.json"), d.file("a.json"));
                                                     std::filesystem::create_symlink(d.file("a.json"), d.file("b.json"));
                                                     return d.file("a.json");
                                                   },
                                                   "Too many levels of symbolic links"},
                                           ReadRow{"a file past the size cap",
                                                   [](const TempDir& d) {
                                                     // One byte over the cap of 1,024 that the test
                                                     // passes, the smallest size that must be refused.
                                                     d.write("big.json", std::string(1025, ' '));
                                                     return d.file("big.json");
                                                   },
                                                   "it is larger than 1024 bytes"},
                                           ReadRow{"a missing file", [](const TempDir& d) { return d.file("none.json"); },
                                                   "No such file or directory"}));

// A child process saves two alternating versions as fast as it can and is killed at a random
// moment, again and again. Every time the document is whole (the old or the new version, never
// a mix or a prefix), and the temporary files the killed writers left are removed by the next
// start's clean-up and by nothing else.
TEST(AtomicFile, AWriterKilledAtRandomMomentsLeavesOldOrNewContentNeverHalf) {
  TempDir dir;
  const std::string path = dir.file("taxpayer.json");
  // The versions differ in filler and in length, so a mix of both or a cut-off prefix can equal
  // neither. Their size also makes a write last long enough for a kill to land inside it.
  const std::string versions[] = {"{\"version\": \"old\", \"pad\": \"" + std::string(200'000, 'o') + "\"}",
                                  "{\"version\": \"new\", \"pad\": \"" + std::string(300'000, 'n') + "\"}"};
  // The document exists before the first fork, so a child killed before its first save still
  // leaves a whole version to read.
  ASSERT_TRUE(writeFileAtomically(path, versions[0]).ok());
  // A fixed seed repeats the same series of delays, though scheduling still varies the point at
  // which each kill lands.
  std::srand(20261215);
  int debrisSeen = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot reach the checks below or return into the
      // test runner. Only the kill ends it.
      for (unsigned i = 0;; ++i) (void)writeFileAtomically(path, versions[i % 2]);
    }
    ::usleep(static_cast<useconds_t>(200 + std::rand() % 5000));
    ::kill(child, SIGKILL);
    // Waiting makes sure that the child has ended before the folder is examined. It also clears
    // the zombie, whose pid would otherwise still exist when the clean-up looks for ended writers.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string text = testing::readFile(path);
    EXPECT_TRUE(text == versions[0] || text == versions[1]) << "round " << round << ": " << text.size() << " bytes";
    EXPECT_TRUE(parseJson(text).ok()) << "round " << round;
    // The writer is gone by now, so its temporary file counts as stale, and the next round starts
    // with the document alone.
    debrisSeen += removeStaleTemporaryFiles(dir.path());
  }
  // The kill lands mid-write often enough for debris to appear; all of it was removed.
  EXPECT_GT(debrisSeen, 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(StaleFiles, RemovesOnlyTemporaryFilesOfEndedWriters) {
  TempDir dir;
  const std::string running = std::to_string(::getpid());
  // These are ordinary documents, names that carry the pid of this running test, and near misses
  // such as a .tmp- name without the leading dot.
  const std::vector<std::string> kept = {"taxpayer.json", ".taxpayer.json.tmp-" + running + "-3", "notes.tmp-1-2", ".hidden.json",
                                         "w2.pdf.ombrel-copy-" + running};
  // pid 2^22 + 1 is above the kernel's largest pid, so it never runs.
  const std::vector<std::string> removed = {".taxpayer.json.tmp-4194305-0", "income/.w2s.json.tmp-4194305-17",
                                            "w2.pdf.ombrel-copy-4194305"};
  for (const auto& name : kept) dir.write(name, "x");
  for (const auto& name : removed) dir.write(name, "personal data");
  EXPECT_EQ(removeStaleTemporaryFiles(dir.path(), 0), 2);  // the one in income/ is below the depth
  // Depth 1 also reaches the direct subfolders. The count is 1 because the call above has already
  // removed the other two.
  EXPECT_EQ(removeStaleTemporaryFiles(dir.path(), 1), 1);
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  for (const auto& name : removed) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
}

TEST(Process, RunsWithoutAShellAndReportsExitAndOutput) {
  ProcessOptions options;
  // A shell reading this would run the second command; cat must hand it back byte for byte.
  options.standardInput = "hello; echo injected\n";
  const auto cat = runProcess("cat", {}, options);
  ASSERT_TRUE(cat.ok());
  EXPECT_EQ(cat->exitCode, 0);
  EXPECT_EQ(cat->standardOutput, "hello; echo injected\n");

  // A shell would expand $HOME and split at the semicolon, but as direct arguments both reach echo
  // unchanged.
  const auto echo = runProcess("echo", {"$HOME", "a;b"});
  ASSERT_TRUE(echo.ok());
  EXPECT_EQ(echo->standardOutput, "$HOME a;b\n");

  // A non-zero exit still gives an ok result: ok() tells whether the program ran, and exitCode
  // tells how it ended.
  const auto failing = runProcess("false", {});
  ASSERT_TRUE(failing.ok());
  EXPECT_EQ(failing->exitCode, 1);

  // A program that cannot be found is an error of the call itself, not exit code 127 as a shell
  // would report it.
  const auto missing = runProcess("ombrel-no-such-program", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(Process, StreamsLinesAsTheyArrive) {
  std::vector<std::string> lines;
  ProcessOptions options;
  options.onStdoutLine = [&](const std::string& line) { lines.push_back(line); };
  // The last piece has no newline after it, yet it must be delivered as a line when the output
  // ends.
  const auto outcome = runProcess("printf", {"one\ntwo\nlast"}, options);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "last"}));
}

}  // namespace
}  // namespace ombrel
