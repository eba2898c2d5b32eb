// The command table owns what an argument means: every command of the application's table is
// tried with each declared argument missing, of the wrong kind, outside the file-system scope
// and behind a symbolic link leading out; and the folder arguments answer each way a person
// can mistype a folder with its own message.

#include "host/command_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "frame/workspace_store.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

class CommandTableTest : public ::testing::Test {
 protected:
  TempDir m_home;
  TempDir m_outside;  // a folder that is not under HOME
  ScopedEnv m_homeEnv{"HOME", m_home.path()};
  ScopedEnv m_dataEnv{"XDG_DATA_HOME", m_home.file(".local/share")};
  ScopedEnv m_desktopEnv{"XDG_DESKTOP_DIR", std::nullopt};

  // A value of the argument's kind that the table accepts.
  Json validValue(const ArgSpec& argument) const {
    switch (argument.kind) {
      case ArgKind::Integer:
        return 1;
      case ArgKind::Year:
        return 2025;
      case ArgKind::Boolean:
        return false;
      case ArgKind::Object:
      case ArgKind::Any:
        return Json::object();
      case ArgKind::Path:
        return m_home.file("inside.json");
      case ArgKind::Folder:
      case ArgKind::FolderMayBeMissing:
        return m_home.path();
      default:
        return "x";
    }
  }

  // A value no kind but Any accepts in place of this one.
  static Json wrongValue(const ArgSpec& argument) {
    switch (argument.kind) {
      case ArgKind::Integer:
        return "twelve";
      case ArgKind::Year:
        return "20x5";
      case ArgKind::Boolean:
        return "yes";
      case ArgKind::Object:
        return Json::array();
      default:
        return 42;
    }
  }

  // "<home>" and "<outside>" in a row's text stand for the two folders.
  std::string fill(std::string text) const {
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"<home>", m_home.path()},
                                      std::pair<std::string, std::string>{"<outside>", m_outside.path()}}) {
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.replace(at, mark.size(), value);
    }
    return text;
  }

  Json validCall(const std::vector<ArgSpec>& declared) const {
    Json args = Json::object();
    for (const auto& argument : declared) args[argument.name] = validValue(argument);
    return args;
  }
};

// Nothing below runs a handler: each refusal comes from the table before the command starts.
TEST_F(CommandTableTest, EveryCommandRefusesAMissingOrWronglyTypedArgument) {
  const CommandTable& table = commandTable();
  int checked = 0;
  for (const auto& name : table.names()) {
    const auto declared = table.arguments(name);
    for (const auto& argument : declared) {
      SCOPED_TRACE(name + " / " + argument.name);
      if (!argument.optional) {
        Json args = validCall(declared);
        args.erase(argument.name);
        const auto refused = table.invoke(name, args);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "invalid args `" + argument.name + "` for command `" + name + "`: command " + name +
                                       " missing required key " + argument.name);
        ++checked;
      }
      if (argument.kind != ArgKind::Any) {
        Json args = validCall(declared);
        args[argument.name] = wrongValue(argument);
        const auto refused = table.invoke(name, args);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().rfind("invalid args `" + argument.name + "` for command `" + name + "`: invalid type: ", 0), 0u)
            << refused.error();
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 40);
}

TEST_F(CommandTableTest, EveryPathArgumentStaysInsideTheScope) {
  m_outside.write("secret.txt", "secret");
  fs::create_directory_symlink(m_outside.path(), m_home.file("escape"));
  const CommandTable& table = commandTable();
  std::vector<std::string> pathCommands;
  for (const auto& name : table.names()) {
    const auto declared = table.arguments(name);
    for (const auto& argument : declared) {
      if (!isPathKind(argument.kind)) continue;
      pathCommands.push_back(name + " / " + argument.name);
      for (const std::string& outside : {m_outside.path(), m_home.file("escape"), m_home.file("escape/secret.txt"),
                                         std::string("/etc"), m_home.file("../..")}) {
        SCOPED_TRACE(name + " / " + argument.name + " = " + outside);
        Json args = validCall(declared);
        args[argument.name] = outside;
        args["create"] = true;  // even when asked to create, nothing outside is made or touched
        const auto refused = table.invoke(name, args);
        ASSERT_FALSE(refused);
        const bool explained = refused.error().find("forbidden path: ") == 0 ||
                               refused.error().find("is outside the folders Ombrel may use") != std::string::npos;
        EXPECT_TRUE(explained) << refused.error();
      }
    }
  }
  // The tax folder, onboarding's folders and both export destinations are among them.
  for (const char* expected :
       {"set_workspace_root / path", "complete_onboarding / workingDirectory", "check_working_directory / path",
        "use_existing_workspace / path", "finish_onboarding / workingDirectory", "generate_tax_return / exportRoot",
        "export_for_tax_pro / exportRoot", "plugin:fs|write_text_file / path"}) {
    EXPECT_NE(std::find(pathCommands.begin(), pathCommands.end(), expected), pathCommands.end()) << expected;
  }
  EXPECT_EQ(testing::readFile(m_outside.file("secret.txt")), "secret");
}

struct FolderRow {
  const char* situation;
  std::string typed;  // "<home>" and "<outside>" stand for the two folders
  bool create;
  std::string expected;  // the resolved folder, or the message (same placeholders)
  bool accepted;
};

class FolderArgumentTest : public CommandTableTest, public ::testing::WithParamInterface<FolderRow> {};

TEST_P(FolderArgumentTest, TheTaxFolderIsCheckedAsAPersonTypedIt) {
  const FolderRow& row = GetParam();
  m_home.write("Taxes/data/taxpayer.json", "{}");
  m_home.write("notes.txt", "a file");
  fs::create_directory_symlink(m_outside.path(), m_home.file("escape"));
  fs::create_directory_symlink(m_home.file("Taxes"), m_home.file("taxes-link"));
  const std::string previousRoot = currentWorkspace().root();

  Json args = {{"path", fill(row.typed)}};
  if (row.create) args["create"] = true;
  const auto answer = commandTable().invoke("set_workspace_root", args);
  const std::string rootAfter = currentWorkspace().root();
  currentWorkspace().setRoot(previousRoot);

  if (row.accepted) {
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value(), fill(row.expected));
    EXPECT_EQ(rootAfter, fill(row.expected));
    EXPECT_TRUE(fs::is_directory(fill(row.expected)));
  } else {
    ASSERT_FALSE(answer) << answer.value();
    EXPECT_EQ(answer.error(), fill(row.expected));
    EXPECT_EQ(rootAfter, previousRoot);
  }
  // Refusing never leaves a folder behind.
  EXPECT_FALSE(fs::exists(m_home.file("Missing")) && !row.create);
  EXPECT_FALSE(fs::exists(m_outside.file("Made")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FolderArgumentTest,
    ::testing::Values(
        FolderRow{"an existing folder", "<home>/Taxes", false, "<home>/Taxes", true},
        FolderRow{"a tilde for the home folder", "~/Taxes", false, "<home>/Taxes", true},
        FolderRow{"a link that stays inside", "<home>/taxes-link", false, "<home>/Taxes", true},
        FolderRow{"a missing folder the user asked to create", "~/Missing/2025", true, "<home>/Missing/2025", true},
        FolderRow{"a relative path", "taxes", false,
                  "\"taxes\" is not a full path: enter the folder's full path, such as <home>/taxes (or ~/taxes).", false},
        FolderRow{"an empty answer", "", false, "No folder was given: enter the full path of a folder, such as <home>/Taxes.",
                  false},
        FolderRow{"a file", "<home>/notes.txt", false, "\"<home>/notes.txt\" is a file, not a folder: choose a folder.", false},
        FolderRow{"a folder that does not exist", "~/Missing", false,
                  "The folder \"~/Missing\" does not exist: create it first, or choose an existing folder.", false},
        FolderRow{"a folder outside the home folder", "<outside>", false,
                  "\"<outside>\" is outside the folders Ombrel may use. Choose a folder inside your home folder (<home>).",
                  false},
        FolderRow{"a link leading out", "~/escape", false,
                  "\"~/escape\" is outside the folders Ombrel may use. Choose a folder inside your home folder (<home>).", false},
        FolderRow{"creating outside the scope", "<outside>/Made", true,
                  "\"<outside>/Made\" is outside the folders Ombrel may use. Choose a folder inside your home folder (<home>).",
                  false},
        FolderRow{"a system file", "/etc/hostname", false,
                  "\"/etc/hostname\" is outside the folders Ombrel may use. Choose a folder inside your home folder (<home>).",
                  false}),
    [](const ::testing::TestParamInfo<FolderRow>& info) {
      std::string name = info.param.situation;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// A folder chosen before anything is written to it (onboarding's folder) may not exist yet: it
// is checked like any folder, and accepted without being made.
struct LaterFolderRow {
  const char* situation;
  std::string typed;
  std::string expected;  // the resolved folder, or the message
  bool accepted;
};

class LaterFolderArgumentTest : public CommandTableTest, public ::testing::WithParamInterface<LaterFolderRow> {};

TEST_P(LaterFolderArgumentTest, AFolderNotMadeYetIsCheckedButNotCreated) {
  const LaterFolderRow& row = GetParam();
  m_home.write("Taxes/data/taxpayer.json", "{}");
  m_home.write("notes.txt", "a file");
  fs::create_directory_symlink(m_outside.path(), m_home.file("escape"));
  fs::create_directory_symlink(m_home.file("Taxes"), m_home.file("taxes-link"));
  CommandTable table;
  table.add("choose", {{"folder", ArgKind::FolderMayBeMissing}},
            [](const CommandArgs& args) { return Result<Json>::success(args.path("folder")); });

  const auto answer = table.invoke("choose", {{"folder", fill(row.typed)}, {"create", true}});
  if (row.accepted) {
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value(), fill(row.expected));
  } else {
    ASSERT_FALSE(answer) << answer.value();
    EXPECT_EQ(answer.error(), fill(row.expected));
  }
  EXPECT_FALSE(fs::exists(m_home.file("Documents")));
  EXPECT_FALSE(fs::exists(m_outside.file("Made")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LaterFolderArgumentTest,
    ::testing::Values(
        LaterFolderRow{"a folder that does not exist yet", "~/Documents/Taxes/2025/", "<home>/Documents/Taxes/2025", true},
        LaterFolderRow{"an existing folder through a link inside", "<home>/taxes-link", "<home>/Taxes", true},
        LaterFolderRow{"a path of spaces", "   ", "No folder was given: enter the full path of a folder, such as <home>/Taxes.",
                       false},
        LaterFolderRow{
            "a relative path", "Documents",
            "\"Documents\" is not a full path: enter the folder's full path, such as <home>/Documents (or ~/Documents).", false},
        LaterFolderRow{"a file", "~/notes.txt", "\"~/notes.txt\" is a file, not a folder: choose a folder.", false},
        LaterFolderRow{"a folder below a file", "~/notes.txt/2025",
                       "\"~/notes.txt/2025\" lies inside the file \"<home>/notes.txt\", not a folder: choose a folder.", false},
        LaterFolderRow{
            "a link leading out", "~/escape/Made",
            "\"~/escape/Made\" is outside the folders Ombrel may use. Choose a folder inside your home folder (<home>).", false},
        LaterFolderRow{"a system folder", "/etc/ombrel-taxes",
                       "\"/etc/ombrel-taxes\" is outside the folders Ombrel may use. Choose a folder inside your home folder "
                       "(<home>).",
                       false}),
    [](const ::testing::TestParamInfo<LaterFolderRow>& info) {
      std::string name = info.param.situation;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(CommandTableTest, CreatedFoldersArePrivateToTheUser) {
  ASSERT_TRUE(commandTable().invoke("set_workspace_root", {{"path", "~/New/Taxes"}, {"create", true}}));
  EXPECT_EQ(testing::permissionBits(m_home.file("New")), 0700u);
  EXPECT_EQ(testing::permissionBits(m_home.file("New/Taxes")), 0700u);
  currentWorkspace().setRoot(".");
}

struct KindRow {
  const char* situation;
  ArgKind kind;
  Json given;
  Json checked;  // null: refused
};

class ArgumentKindTest : public ::testing::TestWithParam<KindRow> {};

TEST_P(ArgumentKindTest, HandlersReceiveTheCheckedValue) {
  const KindRow& row = GetParam();
  CommandTable table;
  Json received;
  table.add("probe", {{"value", row.kind}}, [&](const CommandArgs& args) {
    received = args.json("value");
    return Result<Json>::success(nullptr);
  });
  const auto answer = table.invoke("probe", {{"value", row.given}});
  if (row.checked.is_null()) {
    EXPECT_FALSE(answer);
  } else {
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(received, row.checked);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ArgumentKindTest,
                         ::testing::Values(KindRow{"a year as text", ArgKind::Year, "2025", 2025},
                                           KindRow{"a year as a number", ArgKind::Year, 2024, 2024},
                                           KindRow{"a year with letters", ArgKind::Year, "20x5", nullptr},
                                           KindRow{"a year too short", ArgKind::Year, 25, nullptr},
                                           KindRow{"a count as text", ArgKind::Integer, "200", 200},
                                           KindRow{"a fraction for a count", ArgKind::Integer, 2.5, nullptr},
                                           KindRow{"a flag as text", ArgKind::Boolean, "true", true},
                                           KindRow{"a number for a flag", ArgKind::Boolean, 1, nullptr},
                                           KindRow{"an array for an object", ArgKind::Object, Json::array(), nullptr},
                                           KindRow{"a number for text", ArgKind::Text, 7, nullptr}),
                         [](const ::testing::TestParamInfo<KindRow>& info) {
                           std::string name = info.param.situation;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace ombrel
