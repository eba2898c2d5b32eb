#pragma once
// What the operating system's desktop offers the page beyond files: native dialogs and opening
// a web address or a file with the user's default application. The window installs an
// implementation backed by its toolkit; without one (browser mode, the command line) dialogs
// are refused with a clear message and the front end falls back to typed paths.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

struct FileDialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot, "*" for any
};

struct OpenDialogOptions {
  bool directory = false;
  bool multiple = false;
  std::string title;
  std::string defaultPath;
  std::vector<FileDialogFilter> filters;
};

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // The chosen path (a list of them with `multiple`), or null when the user cancelled.
  virtual Result<Json> openDialog(const OpenDialogOptions& options) = 0;
  virtual Result<Json> saveDialog(const OpenDialogOptions& options) = 0;
  // Shows the text and returns once the dialog is up or dismissed, as the platform allows.
  virtual Status message(const std::string& title, const std::string& text) = 0;
  virtual Result<bool> confirm(const std::string& title, const std::string& text) = 0;
  // A URL (http, https, mailto, tel) or an absolute local path, already checked by the caller.
  virtual Status openExternally(const std::string& target) = 0;
  // Ends the application with `code` soon after the reply is on its way.
  virtual void exitApplication(int code) = 0;
  virtual Status restartApplication() = 0;
};

// The message every dialog gives without a window.
inline constexpr const char* kDialogsUnavailable = "Native dialogs are not available in browser mode; type the path instead";

// The services in use. Until a window installs its own, dialogs are refused and opening goes
// through the desktop's opener program (xdg-open, or open on macOS).
DesktopServices& desktopServices();
void installDesktopServices(std::shared_ptr<DesktopServices> services);

}  // namespace ombrel
