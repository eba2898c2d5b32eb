// `ombrel compute`, `review`, `input`, `rules`, `--version` and `--help` load only the C and
// C++ runtime (and PCRE2, which the core's patterns use): the dynamic loader's own report
// (LD_DEBUG=files) lists every shared object the process loads, including any loaded later on
// demand, and each must be one of those.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/process.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kRuntime = {"libstdc++.so", "libm.so", "libgcc_s.so", "libc.so", "libpcre2-8.so"};

std::string program() {
  return std::string(OMBREL_BINARY_DIR) + "/bin/ombrel";
}

// The shared objects the loader reports for one run of `ombrel arguments`.
std::set<std::string> loadedObjects(const std::vector<std::string>& arguments, int& exitCode) {
  const testing::ScopedEnv debug("LD_DEBUG", std::string("files"));
  const auto outcome = runProcess(program(), arguments);
  std::set<std::string> objects;
  if (!outcome) {
    ADD_FAILURE() << "ombrel could not be started: " << outcome.error();
    return objects;
  }
  exitCode = outcome->exitCode.value_or(-1);
  static const std::regex file(R"re(file=(\S+)\s+\[)re");
  const std::string& report = outcome->standardError;
  for (auto it = std::sregex_iterator(report.begin(), report.end(), file); it != std::sregex_iterator(); ++it) {
    objects.insert(fs::path((*it)[1].str()).filename().string());
  }
  return objects;
}

bool isRuntime(const std::string& object) {
  for (const auto& prefix : kRuntime) {
    if (object.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

struct RunRow {
  const char* situation;
  std::vector<std::string> arguments;  // "<workspace>" stands for a copy of the 30-document fixture
};

class LoadedObjectsTest : public ::testing::TestWithParam<RunRow> {
 protected:
  void SetUp() override {
    fs::copy(testing::fixturePath("input/household-30"), m_workspace.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  testing::TempDir m_workspace;
};

TEST_P(LoadedObjectsTest, OnlyTheRuntimeIsLoaded) {
  std::vector<std::string> arguments = GetParam().arguments;
  for (auto& argument : arguments) {
    if (argument == "<workspace>") argument = m_workspace.path();
  }
  int exitCode = -1;
  const auto objects = loadedObjects(arguments, exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_FALSE(objects.empty()) << "the loader reported nothing";
  for (const auto& object : objects) EXPECT_TRUE(isRuntime(object)) << object << " is loaded";
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadedObjectsTest,
                         ::testing::Values(RunRow{"compute", {"compute", "--workspace", "<workspace>", "--json"}},
                                           RunRow{"compute_as_a_table", {"compute", "--workspace", "<workspace>"}},
                                           RunRow{"review", {"review", "--workspace", "<workspace>", "--json"}},
                                           RunRow{"input", {"input", "--workspace", "<workspace>", "--validate"}},
                                           RunRow{"rules", {"rules", "--year", "2024"}}, RunRow{"version", {"--version"}},
                                           RunRow{"help", {"--help"}}),
                         [](const ::testing::TestParamInfo<RunRow>& info) { return std::string(info.param.situation); });

// The check sees heavy libraries when they are there: the export program loads the PDF library.
TEST(LoadedObjects, TheExportProgramLoadsWhatItNeeds) {
  int exitCode = -1;
  const auto objects = loadedObjects({"export", "--help-is-not-an-option"}, exitCode);
  EXPECT_EQ(exitCode, 2);
  bool pdfLibrary = false;
  for (const auto& object : objects) pdfLibrary = pdfLibrary || object.rfind("libqpdf.so", 0) == 0;
  EXPECT_TRUE(pdfLibrary) << "ombrel export runs ombrel-export, which loads qpdf";
}

}  // namespace
}  // namespace ombrel
