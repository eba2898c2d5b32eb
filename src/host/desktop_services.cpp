/*
 * Keeps one desktop services object for the whole process and supplies the fallback for running
 * without a window. desktopServices() creates the fallback when it finds nothing installed, and
 * installing null brings it back on the next call. The mutex covers the lookup and the swap, not
 * the use of the returned reference, so a replacement belongs before callers hold one.
 */
#include "host/desktop_services.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/process.h"

namespace ombrel {

namespace {

class HeadlessDesktopServices final : public DesktopServices {
 public:
  Result<Json> openDialog(const OpenDialogOptions&) override { return Result<Json>::failure(kDialogsUnavailable); }
  Result<Json> saveDialog(const OpenDialogOptions&) override { return Result<Json>::failure(kDialogsUnavailable); }
  Status message(const std::string&, const std::string&) override { return errorStatus(kDialogsUnavailable); }
  Result<bool> confirm(const std::string&, const std::string&) override { return Result<bool>::failure(kDialogsUnavailable); }
  Status openExternally(const std::string& target) override {
#ifdef __APPLE__
    const std::string opener = "open";
#else
    const std::string opener = "xdg-open";
#endif
    ProcessOptions options;
    // Captured so that the opener's own error text can go into the message below.
    options.captureOutput = true;
    // The target is one argument of an argument vector: no shell ever sees it.
    const auto outcome = runProcess(opener, {target}, options);
    if (!outcome) return errorStatus("Failed to run " + opener + ": " + outcome.error());
    // The opener did start here, but reported failure through its exit code.
    if (outcome->exitCode != 0) {
      return errorStatus(opener + " could not open " + target +
                         (outcome->standardError.empty() ? "" : ": " + outcome->standardError));
    }
    return okStatus();
  }
  void exitApplication(int code) override {
    // The wait runs on a detached thread, so this call returns at once. `code` is captured by
    // value because the call's frame is gone when the 200 ms are over.
    std::thread([code] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::exit(code);
    }).detach();
  }
  Status restartApplication() override {
    return errorStatus("Restarting is only available in the window");
  }
};

std::mutex g_mutex;
std::shared_ptr<DesktopServices> g_services;

}  // namespace

DesktopServices& desktopServices() {
  std::lock_guard lock(g_mutex);
  if (!g_services) g_services = std::make_shared<HeadlessDesktopServices>();
  return *g_services;
}

void installDesktopServices(std::shared_ptr<DesktopServices> services) {
  std::lock_guard lock(g_mutex);
  g_services = std::move(services);
}

}  // namespace ombrel
