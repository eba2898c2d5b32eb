// `ombrel compute`, `review`, `input`, `rules`, `--version` and `--help` load no shared object:
// `ombrel` is linked statically, so it has no program interpreter to load any, and the dynamic
// loader's own report (LD_DEBUG=files), which lists every shared object a dynamically linked
// process loads, says nothing for it. The export program shows the report at work.

#include <gtest/gtest.h>

#include <elf.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/process.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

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

// Whether the ELF program names an interpreter (the dynamic loader) among its program headers.
bool hasProgramInterpreter(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return true;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    file.seekg(static_cast<std::streamoff>(header.e_phoff + static_cast<std::uint64_t>(i) * header.e_phentsize));
    if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) return true;
    if (segment.p_type == PT_INTERP) return true;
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

TEST(LoadedObjects, TheLightProgramHasNoDynamicLoader) {
  EXPECT_FALSE(hasProgramInterpreter(program())) << program() << " is linked dynamically";
  EXPECT_TRUE(hasProgramInterpreter(std::string(OMBREL_BINARY_DIR) + "/bin/ombrel-export"));
}

TEST_P(LoadedObjectsTest, NoSharedObjectIsLoaded) {
  std::vector<std::string> arguments = GetParam().arguments;
  for (auto& argument : arguments) {
    if (argument == "<workspace>") argument = m_workspace.path();
  }
  int exitCode = -1;
  const auto objects = loadedObjects(arguments, exitCode);
  EXPECT_EQ(exitCode, 0);
  for (const auto& object : objects) ADD_FAILURE() << object << " is loaded";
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
