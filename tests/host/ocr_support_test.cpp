// The recognition probe and installer against stand-in programs: login shells that print a
// chosen search path (or fail), and python3, tesseract and brew scripts in a temporary folder.

#include "host/ocr_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class OcrSupportTest : public ::testing::Test {
 protected:
  // An executable /bin/sh script at `relative`.
  std::string script(const std::string& relative, const std::string& body) {
    m_dir.write(relative, "#!/bin/sh\n" + body);
    fs::permissions(m_dir.file(relative), fs::perms::owner_all);
    return m_dir.file(relative);
  }
  // A login shell that prints `path` as its search path.
  std::string shellPrinting(const std::string& name, const std::string& path) { return script(name, "echo '" + path + "'\n"); }
  OcrEnvironment shellsFinding(const std::string& folders) {
    return {{m_dir.file("missing-zsh"), shellPrinting("bash", folders)}};
  }
  std::string bin() const { return m_dir.file("bin"); }

  TempDir m_dir;
};

TEST_F(OcrSupportTest, SearchPathComesFromTheFirstLoginShellThatPrintsOne) {
  const std::string failing = script("failing-zsh", "exit 1\n");
  const std::string silent = script("silent-bash", "exit 0\n");
  const std::vector<std::string> fallback = {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin", "/opt/local/bin"};

  EXPECT_EQ(userLoginPath({{shellPrinting("zsh", "/Users/u/.local/bin:/usr/bin:/bin")}}),
            (std::vector<std::string>{"/Users/u/.local/bin", "/usr/bin", "/bin", "/opt/homebrew/bin", "/usr/local/bin",
                                      "/opt/local/bin"}));
  EXPECT_EQ(userLoginPath({{m_dir.file("no-such-zsh"), silent}}), fallback);
  EXPECT_EQ(userLoginPath({{failing, shellPrinting("bash2", "/a::/usr/local/bin")}}),
            (std::vector<std::string>{"/a", "", "/usr/local/bin", "/opt/homebrew/bin", "/usr/bin", "/opt/local/bin"}));
}

TEST_F(OcrSupportTest, ProbeReportsWhatItFoundInItsKeyOrder) {
  // python3 without pillow: the pytesseract check still runs. No tesseract anywhere.
  script("bin/python3", "case \"$2\" in 'import PIL') exit 1 ;; 'import pytesseract') exit 0 ;; esac\nexit 2\n");
  const OcrStatus status = probeOcrCapability(shellsFinding(bin()));
  const Json json = toJson(status);

  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"python_path", "tesseract_path", "brew_path", "pil_ok", "pytesseract_ok",
                                            "tesseract_ok", "search_path"}));
  EXPECT_EQ(json["python_path"], bin() + "/python3");
  EXPECT_EQ(json["pil_ok"], false);
  EXPECT_EQ(json["pytesseract_ok"], true);
  EXPECT_EQ(json["tesseract_ok"], false);
  EXPECT_EQ(json["search_path"][0], bin());
  // /usr/bin is searched as well; whether this machine has tesseract there is its own affair.
  if (!fs::exists("/usr/bin/tesseract") && !fs::exists("/usr/local/bin/tesseract")) {
    EXPECT_TRUE(json["tesseract_path"].is_null());
  }
}

TEST_F(OcrSupportTest, InstallWithoutHomebrewFailsBeforeEmittingAnything) {
  std::vector<std::string> lines;
  const Status installed =
      installOcrSupport([&](const std::string& line) { lines.push_back(line); }, shellsFinding(bin() + ":/nonexistent"));
  ASSERT_FALSE(installed);
  if (!fs::exists("/usr/bin/brew") && !fs::exists("/usr/local/bin/brew") && !fs::exists("/opt/homebrew/bin/brew")) {
    EXPECT_EQ(installed.error(), "NO_BREW");
    EXPECT_TRUE(lines.empty());
  }
}

TEST_F(OcrSupportTest, BrewOutputIsForwardedBeforeTheFailureReply) {
  struct Row {
    const char* exit;
    const char* error;
  };
  for (const Row& row : {Row{"exit 1", "brew install exited 1"}, Row{"kill -9 $$", "brew install exited -1"}}) {
    const std::string brew = script("bin/brew", std::string("echo one\necho two\necho three\necho oops >&2\n") + row.exit + "\n");
    std::vector<std::string> lines;
    const Status installed = installOcrSupport([&](const std::string& line) { lines.push_back(line); }, shellsFinding(bin()));
    ASSERT_FALSE(installed) << row.exit;
    EXPECT_EQ(installed.error(), row.error);
    ASSERT_EQ(lines.size(), 5u) << row.exit;
    EXPECT_EQ(lines[0], "$ " + brew + " install python tesseract\n");
    std::vector<std::string> output(lines.begin() + 1, lines.end());
    std::sort(output.begin(), output.end());  // the two streams interleave in either order
    EXPECT_EQ(output, (std::vector<std::string>{"[brew] one\n", "[brew] oops\n", "[brew] three\n", "[brew] two\n"}));
  }
}

TEST_F(OcrSupportTest, ASuccessfulInstallIsSeenByTheNextProbe) {
  // brew "installs" python3 and tesseract into the folder the login shell lists; pip then
  // "installs" the two modules, after which the imports succeed.
  const std::string python =
      "#!/bin/sh\ncase \"$1 $2\" in\n"
      "  '-m pip') echo Collecting pillow; echo done >&2; touch \"$(dirname \"$0\")/modules\"; "
      "exit 0 ;;\n"
      "  '-c import PIL'|'-c import pytesseract') test -f \"$(dirname \"$0\")/modules\" ;;\n"
      "  *) exit 2 ;;\nesac\n";
  m_dir.write("python3.template", python);
  script("bin/brew", "cp \"" + m_dir.file("python3.template") + "\" \"" + bin() + "/python3\"\nchmod 755 \"" + bin() +
                         "/python3\"\nprintf '#!/bin/sh\\nexit 0\\n' > \"" + bin() + "/tesseract\"\nchmod 755 \"" + bin() +
                         "/tesseract\"\necho installed\n");
  const OcrEnvironment environment = shellsFinding(bin());

  std::vector<std::string> lines;
  const Status installed = installOcrSupport([&](const std::string& line) { lines.push_back(line); }, environment);
  ASSERT_TRUE(installed) << installed.error();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "[brew] installed\n");
  EXPECT_EQ(lines[2], "$ " + bin() + "/python3 -m pip install --user --break-system-packages pillow pytesseract\n");

  const OcrStatus status = probeOcrCapability(environment);
  EXPECT_TRUE(status.pilOk);
  EXPECT_TRUE(status.pytesseractOk);
  EXPECT_TRUE(status.tesseractOk);
  EXPECT_EQ(status.tesseractPath, bin() + "/tesseract");
  EXPECT_EQ(status.brewPath, bin() + "/brew");
}

}  // namespace
}  // namespace ombrel
