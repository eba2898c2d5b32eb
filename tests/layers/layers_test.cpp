// The libraries point one way (README, "Layers"): a file in src/<folder> includes only headers
// of the folders below it. Each row names a folder and what it may include besides itself; the
// test reads every source file's #include lines and lists each one that reaches elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct LayerRow {
  const char* folder;
  std::set<std::string> mayInclude;
};

const std::vector<LayerRow>& layers() {
  static const std::vector<LayerRow> rows = {
      {"core", {}},
      {"frame", {"core"}},
      // Documents come through core/document_reader.h, never the workspace store.
      {"engine", {"core"}},
      {"agents", {"core", "engine"}},
      // Line items in, PDF out.
      {"forms", {"core", "engine"}},
      {"intake", {"core"}},
      {"net", {"core"}},
      // Its configuration and its program runner come as parameters.
      {"assistant", {"core", "frame", "engine", "agents", "net"}},
      {"workflows", {"core", "frame", "engine", "agents", "forms", "net", "assistant"}},
      {"host", {"core", "frame", "engine", "agents", "forms", "intake", "net", "assistant", "workflows"}},
      {"server", {"core", "frame", "host"}},
      {"app", {"core", "frame", "host"}},
      {"cli", {"core", "frame", "engine", "agents", "forms", "workflows", "host", "server"}},
  };
  return rows;
}

// Every `#include "<folder>/..."` of the files below <root>/<row.folder> that the row does not
// allow, as "<file>: <line>".
std::vector<std::string> includesOutside(const std::string& root, const LayerRow& row) {
  static const std::regex include(R"re(^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]*")re");
  std::vector<std::string> found;
  const fs::path folder = fs::path(root) / row.folder;
  if (!fs::is_directory(folder)) return found;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string target = match[1];
      if (target == row.folder || row.mayInclude.count(target)) continue;
      found.push_back(fs::relative(file, root).string() + ": " + line);
    }
  }
  return found;
}

const std::string& sourceRoot() {
  static const std::string root = std::string(OMBREL_SOURCE_DIR) + "/src";
  return root;
}

class Layers : public ::testing::TestWithParam<LayerRow> {};

TEST_P(Layers, IncludeOnlyTheFoldersBelow) {
  const auto outside = includesOutside(sourceRoot(), GetParam());
  std::string listed;
  for (const auto& line : outside) listed += "\n  " + line;
  EXPECT_TRUE(outside.empty()) << "src/" << GetParam().folder << " includes folders above or beside it:" << listed;
}

INSTANTIATE_TEST_SUITE_P(Folders, Layers, ::testing::ValuesIn(layers()),
                         [](const ::testing::TestParamInfo<LayerRow>& info) { return std::string(info.param.folder); });

// A new folder takes its place in the table before it can include anything.
TEST(LayerTable, EveryFolderOfTheSourceTreeHasItsRow) {
  std::set<std::string> placed;
  for (const auto& row : layers()) placed.insert(row.folder);
  for (const auto& entry : fs::directory_iterator(sourceRoot())) {
    if (entry.is_directory()) {
      EXPECT_TRUE(placed.count(entry.path().filename().string())) << entry.path() << " has no row";
    }
  }
}

// The rows point one way: a folder never allows one that allows it back, directly or not.
TEST(LayerTable, HasNoCycle) {
  std::map<std::string, std::set<std::string>> allows;
  for (const auto& row : layers()) allows[row.folder] = row.mayInclude;
  for (const auto& row : layers()) {
    std::set<std::string> reached;
    std::vector<std::string> pending(row.mayInclude.begin(), row.mayInclude.end());
    while (!pending.empty()) {
      const std::string next = pending.back();
      pending.pop_back();
      if (!reached.insert(next).second) continue;
      for (const auto& below : allows[next]) pending.push_back(below);
    }
    EXPECT_FALSE(reached.count(row.folder)) << row.folder << " reaches itself";
  }
}

// The check finds an upward include however it is spaced, and passes the folder's own and the
// allowed ones.
TEST(LayerCheck, ReportsAnIncludeOfAFolderAbove) {
  const ombrel::testing::TempDir tree;
  tree.write("engine/loader.cpp",
             "#include \"engine/loader.h\"\n#include \"core/json.h\"\n  #  include \"frame/workspace_store.h\"\n"
             "#include <curl/curl.h>\n// #include \"host/allow_list.h\" in a comment\n");
  EXPECT_EQ(includesOutside(tree.path(), LayerRow{"engine", {"core"}}),
            std::vector<std::string>{"engine/loader.cpp:   #  include \"frame/workspace_store.h\""});
}

}  // namespace
