#include "host/ocr_support.h"

#include <algorithm>
#include <filesystem>

#include "core/process.h"
#include "core/text.h"

namespace ombrel {

namespace {

const std::vector<std::string>& fallbackSearchPath() {
  static const std::vector<std::string> folders = {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin", "/opt/local/bin"};
  return folders;
}

// Added to a login shell's list when missing; login shells always carry /bin.
const std::vector<std::string>& appendedFolders() {
  static const std::vector<std::string> folders = {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/opt/local/bin"};
  return folders;
}

// The search path a login shell prints, or nothing when it cannot start, fails or prints nothing.
std::optional<std::string> loginShellPath(const std::string& shell) {
  // A fixed script: nothing from outside reaches the shell.
  const auto run = runProcess(shell, {"-l", "-c", "echo $PATH"});
  if (!run || run->exitCode != 0) return std::nullopt;
  std::string text = trim(toValidUtf8(run->standardOutput));
  if (text.empty()) return std::nullopt;
  return text;
}

std::vector<std::string> splitFolders(const std::string& text) {
  std::vector<std::string> folders;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    folders.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) return folders;
    start = colon + 1;
  }
}

// Runs a check with no input and its output thrown away; true when it exited with 0.
bool succeeds(const std::string& program, const std::vector<std::string>& arguments) {
  ProcessOptions options;
  options.captureOutput = false;
  const auto run = runProcess(program, arguments, options);
  return run && run->exitCode == 0;
}

// Runs an installer step, forwarding each output line as "[label] line". The result is the
// exit code, -1 when the child was ended by a signal; an error when it could not start.
Result<int> streamChild(const std::string& program, const std::vector<std::string>& arguments, const std::string& label,
                        const std::function<void(const std::string&)>& emit) {
  ProcessOptions options;
  auto forward = [&](const std::string& line) { emit("[" + label + "] " + toValidUtf8(line) + "\n"); };
  options.onStdoutLine = forward;
  options.onStderrLine = forward;
  const auto run = runProcess(program, arguments, options);
  if (!run) return Result<int>::failure(run.error());
  return Result<int>::success(run->exitCode.value_or(-1));
}

std::string commandEcho(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = "$ " + program;
  for (const std::string& argument : arguments) line += " " + argument;
  return line + "\n";
}

}  // namespace

Json toJson(const OcrStatus& status) {
  auto path = [](const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); };
  return {{"python_path", path(status.pythonPath)}, {"tesseract_path", path(status.tesseractPath)},
          {"brew_path", path(status.brewPath)},     {"pil_ok", status.pilOk},
          {"pytesseract_ok", status.pytesseractOk}, {"tesseract_ok", status.tesseractOk},
          {"search_path", status.searchPath}};
}

std::vector<std::string> userLoginPath(const OcrEnvironment& environment) {
  for (const std::string& shell : environment.loginShells) {
    const auto text = loginShellPath(shell);
    if (!text) continue;
    std::vector<std::string> folders = splitFolders(*text);
    for (const std::string& folder : appendedFolders()) {
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
  }
  return fallbackSearchPath();
}

std::optional<std::string> locateProgram(const std::vector<std::string>& searchPath, const std::string& program) {
  for (const std::string& folder : searchPath) {
    const std::string candidate = (std::filesystem::path(folder) / program).string();
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return toValidUtf8(candidate);
  }
  return std::nullopt;
}

OcrStatus probeOcrCapability(const OcrEnvironment& environment) {
  OcrStatus status;
  status.searchPath = userLoginPath(environment);
  for (std::string& folder : status.searchPath) folder = toValidUtf8(folder);
  status.pythonPath = locateProgram(status.searchPath, "python3");
  status.tesseractPath = locateProgram(status.searchPath, "tesseract");
  status.brewPath = locateProgram(status.searchPath, "brew");
  if (status.pythonPath) {
    status.pilOk = succeeds(*status.pythonPath, {"-c", "import PIL"});
    status.pytesseractOk = succeeds(*status.pythonPath, {"-c", "import pytesseract"});
  }
  if (status.tesseractPath) status.tesseractOk = succeeds(*status.tesseractPath, {"--version"});
  return status;
}

Status installOcrSupport(const std::function<void(const std::string& line)>& emit, const OcrEnvironment& environment) {
  const auto brew = locateProgram(userLoginPath(environment), "brew");
  if (!brew) return Status::failure("NO_BREW");

  const std::vector<std::string> brewArguments = {"install", "python", "tesseract"};
  emit(commandEcho(*brew, brewArguments));
  const auto brewExit = streamChild(*brew, brewArguments, "brew", emit);
  if (!brewExit) return Status::failure("Failed to spawn brew: " + brewExit.error());
  if (*brewExit != 0) return Status::failure("brew install exited " + std::to_string(*brewExit));

  // The installation may have added folders to the login shell's search path.
  const auto python = locateProgram(userLoginPath(environment), "python3");
  if (!python) return Status::failure("python3 still missing after brew install");

  const std::vector<std::string> pipArguments = {"-m",     "pip",        "install", "--user", "--break-system-packages",
                                                 "pillow", "pytesseract"};
  emit(commandEcho(*python, pipArguments));
  const auto pipExit = streamChild(*python, pipArguments, "pip", emit);
  if (!pipExit) return Status::failure("Failed to spawn pip: " + pipExit.error());
  if (*pipExit != 0) return Status::failure("pip install exited " + std::to_string(*pipExit));
  return okStatus();
}

}  // namespace ombrel
