// ombrel-window: the application's window. `ombrel` starts it when a display is available.

#include <pthread.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/qt_desktop_services.h"
#include "app/qt_folder_watcher.h"
#include "core/app_identity.h"
#include "host/command_table.h"
#include "host/crash_debris.h"

namespace {

constexpr std::size_t kContextStackBytes = 8u * 1024 * 1024;
constexpr int kContextFailureStatus = 101;

double epochMilliseconds() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Runs `work` on a thread with its own 8 MiB stack and waits for it: building the command table
// and checking the compiled-in pages must not depend on the main thread's stack limit.
std::string runOnLargeStack(const std::function<std::string()>& work) {
  struct Task {
    const std::function<std::string()>* work;
    std::string failure;
  } task{&work, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        auto* t = static_cast<Task*>(raw);
        try {
          t->failure = (*t->work)();
        } catch (const std::exception& error) {
          t->failure = error.what();
        } catch (...) {
          t->failure = "unknown error";
        }
        return nullptr;
      },
      &task);
  pthread_attr_destroy(&attributes);
  if (started != 0) return "could not start the set-up thread";
  pthread_join(thread, nullptr);
  return task.failure;
}

// With OMBREL_STARTUP_REPORT set, prints when the page first painted content (the engine's own
// first-contentful-paint mark), counted from main(); "exit" also closes the window afterwards.
void reportFirstPaint(ombrel::MainWindow& window, double mainEpochMs, bool exitAfter) {
  const QString script = QStringLiteral(
      "(() => { const e = performance.getEntriesByName('first-contentful-paint')[0];"
      " return e ? performance.timeOrigin + e.startTime : 0; })()");
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&window, mainEpochMs, exitAfter, script, poll] {
    window.page()->runJavaScript(script, [mainEpochMs, exitAfter, poll](const QVariant& value) {
      const double paintedAt = value.toDouble();
      if (paintedAt <= 0) {
        QTimer::singleShot(10, *poll);
        return;
      }
      std::fprintf(stderr, "startup: first contentful paint %.0f ms after main()", paintedAt - mainEpochMs);
      if (const char* launched = std::getenv("OMBREL_LAUNCH_EPOCH_MS")) {
        std::fprintf(stderr, ", %.0f ms after launch", paintedAt - std::atof(launched));
      }
      std::fprintf(stderr, "\n");
      if (exitAfter) QApplication::quit();
    });
  };
  QObject::connect(&window, &QWebEngineView::loadFinished, &window, [poll](bool) { (*poll)(); });
}

}  // namespace

int main(int argc, char** argv) {
  const double mainEpochMs = epochMilliseconds();
  // The engine's sandbox refuses to run as root; root sessions (containers, CI) need it off.
  if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

  ombrel::registerAppScheme();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(ombrel::kProductName));
  QApplication::setApplicationDisplayName(QString::fromUtf8(ombrel::kProductName));
  QApplication::setApplicationVersion(QString::fromUtf8(ombrel::kProductVersion));
  QApplication::setDesktopFileName(QString::fromUtf8(ombrel::kBundleIdentifier));

  const std::string failure = runOnLargeStack([] {
    (void)ombrel::commandTable();
    ombrel::removeCrashDebris();
    if (!ombrel::frontEndCompiledIn()) return std::string("the front end is missing from this build");
    return std::string();
  });
  if (!failure.empty()) {
    std::cerr << "Ombrel could not build its application context: " << failure << "\n";
    return kContextFailureStatus;
  }

  ombrel::MainWindow window(ombrel::commandTable());
  ombrel::installDesktopServices(std::make_shared<ombrel::QtDesktopServices>(&window));
  ombrel::installFolderWatcherFactory(ombrel::watchFolderWithQt);
  if (const char* report = std::getenv("OMBREL_STARTUP_REPORT")) {
    reportFirstPaint(window, mainEpochMs, std::string(report) == "exit");
  }
  window.show();
  window.start();
  const int status = QApplication::exec();
  ombrel::installDesktopServices(nullptr);
  ombrel::installFolderWatcherFactory(nullptr);
  if (status != 0) std::cerr << "Ombrel stopped: the application failed to run (status " << status << ")\n";
  return status;
}
