#pragma once
// The application's one window, labelled "main": a web view showing the compiled-in front end
// under the ombrel:// scheme, with the host bridge published to the page.

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <optional>

namespace ombrel {

class CommandTable;
class HostBridge;

inline constexpr const char* kAppScheme = "ombrel";
inline constexpr const char* kAppUrl = "ombrel://app/index.html";

// Must run before the QApplication is created.
void registerAppScheme();
// True when the built front end (index.html) is among the compiled-in resources.
bool frontEndCompiledIn();

// Serves ":/ui/<path>" (the built front end) for ombrel://app/<path>. Nothing comes from disk.
class FrontEndSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// Keeps the view on the application's own pages: the bridge is published to whatever page is
// shown, so a link that would take the main frame to a web site opens in the default browser
// instead, and other schemes are refused.
// Only the application's own page may be offered the microphone (for the voice advisor);
// every other permission request, and any other origin, is refused.
bool microphoneMayBeOffered(const QUrl& securityOrigin, QWebEnginePage::Feature feature);

class AppPage : public QWebEnginePage {
  Q_OBJECT
 public:
  AppPage(QWebEngineProfile* profile, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  // The user is asked the first time the microphone is wanted; the answer holds for this run.
  void answerPermission(const QUrl& securityOrigin, Feature feature);
  std::optional<bool> m_microphoneAllowed;
};

class MainWindow : public QWebEngineView {
  Q_OBJECT
 public:
  explicit MainWindow(const CommandTable& commands, QWidget* parent = nullptr);
  // The page goes before its profile, as the engine requires.
  ~MainWindow() override;
  // Loads index.html; loadFinished(bool) reports the outcome.
  void start();

 private:
  HostBridge* m_bridge = nullptr;
};

}  // namespace ombrel
