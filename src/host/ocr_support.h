#pragma once
// Character recognition needs three programs the application does not ship: python3 with the
// imaging library (pillow) and pytesseract, and tesseract. The probe finds them on the user's
// own search path (the one a login shell sees, not the sparse one a desktop application
// inherits); the installer adds what is missing with Homebrew and pip, passing every line the
// installers print to `emit`.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

struct OcrStatus {
  std::optional<std::string> pythonPath;
  std::optional<std::string> tesseractPath;
  std::optional<std::string> brewPath;
  bool pilOk = false;
  bool pytesseractOk = false;
  bool tesseractOk = false;
  std::vector<std::string> searchPath;
};

// python_path, tesseract_path, brew_path, pil_ok, pytesseract_ok, tesseract_ok, search_path.
Json toJson(const OcrStatus& status);

// Which login shells are asked for the search path, in order. Tests substitute stand-ins.
struct OcrEnvironment {
  std::vector<std::string> loginShells = {"/bin/zsh", "/bin/bash"};
};

// The folders of the first login shell that prints a search path, with the usual program
// folders appended when missing; without one, a fixed list.
std::vector<std::string> userLoginPath(const OcrEnvironment& environment = {});

// The first folder of `searchPath` holding a regular file (or a link to one) named `program`.
std::optional<std::string> locateProgram(const std::vector<std::string>& searchPath, const std::string& program);

// Never fails: whatever cannot be found or run reads as false.
OcrStatus probeOcrCapability(const OcrEnvironment& environment = {});

// Installs python and tesseract with Homebrew, then pillow and pytesseract with pip. Each step
// is announced with a "$ " line, then its output lines follow as "[brew] ..." / "[pip] ...",
// all before the call returns. Errors: "NO_BREW" (nothing emitted), "Failed to spawn brew: ...",
// "brew install exited N" (-1 for a signal), "python3 still missing after brew install",
// "Failed to spawn pip: ...", "pip install exited N".
Status installOcrSupport(const std::function<void(const std::string& line)>& emit, const OcrEnvironment& environment = {});

}  // namespace ombrel
