#include "app/main_window.h"

#include <QBuffer>
#include <QFile>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "app/host_bridge.h"
#include "core/app_identity.h"
#include "core/app_log.h"
#include "host/desktop_services.h"
#include "host/live_endpoint.h"

#include <mutex>

static void initFrontEndResources() {
  // Resources compiled into a static library need an explicit start (outside any namespace).
  static std::once_flag once;
  std::call_once(once, [] {
    Q_INIT_RESOURCE(ombrel_ui);
    Q_INIT_RESOURCE(ombrel_page_scripts);
  });
}

namespace ombrel {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

QString readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

QByteArray mimeTypeFor(const QString& path) {
  if (path.endsWith(".html")) return "text/html";
  if (path.endsWith(".js") || path.endsWith(".mjs")) return "text/javascript";
  if (path.endsWith(".css")) return "text/css";
  if (path.endsWith(".json") || path.endsWith(".map")) return "application/json";
  if (path.endsWith(".svg")) return "image/svg+xml";
  return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

}  // namespace

void registerAppScheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure so the page is a secure context (crypto.randomUUID, clipboard); CORS-enabled so its
  // module scripts load.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

bool frontEndCompiledIn() {
  initFrontEndResources();
  return QFile::exists(QStringLiteral(":/ui/index.html"));
}

void FrontEndSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (job->requestMethod() != "GET" || job->requestUrl().host() != "app") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  QString path = job->requestUrl().path();
  if (path.isEmpty() || path == "/") path = "/index.html";
  QString resource = ":/ui" + path;
  // Screens without a file of their own get the page, which routes them itself.
  if (!QFile::exists(resource) && !path.section('/', -1).contains('.')) resource = ":/ui/index.html";
  QFile file(resource);
  if (path.contains("..") || !file.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QByteArray content = file.readAll();
  // A page's policy tag names the live endpoint this run connects to.
  if (resource.endsWith(".html")) {
    content = QByteArray::fromStdString(withLiveEndpoint(content.toStdString(), geminiLiveEndpoint()));
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(content);
  buffer->open(QIODevice::ReadOnly);
  job->reply(mimeTypeFor(resource), buffer);
}

bool microphoneMayBeOffered(const QUrl& securityOrigin, QWebEnginePage::Feature feature) {
  return feature == QWebEnginePage::MediaAudioCapture && securityOrigin.scheme() == kAppScheme && securityOrigin.host() == "app";
}

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &AppPage::answerPermission);
}

void AppPage::answerPermission(const QUrl& securityOrigin, Feature feature) {
  if (!microphoneMayBeOffered(securityOrigin, feature)) {
    appLog::warn("window", "refused a permission request",
                 Json{{"origin", securityOrigin.toString().toStdString()}, {"feature", static_cast<int>(feature)}});
    setFeaturePermission(securityOrigin, feature, PermissionDeniedByUser);
    return;
  }
  if (!m_microphoneAllowed) {
    auto* parentWidget = qobject_cast<QWidget*>(parent());
    const auto answer = QMessageBox::question(
        parentWidget, QStringLiteral("Microphone"),
        QStringLiteral("The voice advisor Zeru listens through your microphone while a conversation is on. Allow "
                       "Ombrel to use the microphone?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    m_microphoneAllowed = answer == QMessageBox::Yes;
    appLog::info("window", *m_microphoneAllowed ? "microphone allowed" : "microphone refused");
  }
  setFeaturePermission(securityOrigin, feature, *m_microphoneAllowed ? PermissionGrantedByUser : PermissionDeniedByUser);
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (url.scheme() == kAppScheme && url.host() == "app") return true;
  if (url.scheme() == "data" || url.scheme() == "blob" || url.scheme() == "about") return !isMainFrame;
  const QString scheme = url.scheme();
  if (isMainFrame && type == NavigationTypeLinkClicked &&
      (scheme == "https" || scheme == "http" || scheme == "mailto" || scheme == "tel")) {
    (void)desktopServices().openExternally(url.toString().toStdString());
  }
  appLog::warn("window", "refused to navigate away from the application", Json{{"url", url.toString().toStdString()}});
  return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType) {
  return nullptr;
}  // one window only

void AppPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                       const QString& source) {
  const Json data{{"source", source.toStdString()}, {"line", line}};
  const std::string text = maskAddressSecrets(message.toStdString());
  // The page's own logger prints "[scope] message" here and sends the same line to the file
  // through the log plug-in; only the page's other messages (uncaught errors) go to the file.
  if (!text.empty() && text.front() == '[' && text.find("] ") != std::string::npos) {
    appLog::consoleOnly("webview", text, data);
  } else if (level == ErrorMessageLevel) {
    appLog::warn("webview", text, data);
  } else {
    appLog::debug("webview", text, data);
  }
}

MainWindow::MainWindow(const CommandTable& commands, QWidget* parent) : QWebEngineView(parent) {
  initFrontEndResources();
  setObjectName("main");
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  resize(kWidth, kHeight);

  // An off-the-record profile: the web view keeps no cookies, caches or storage on disk; the
  // front end keeps its state in the workspace and configuration files through the host.
  auto* profile = new QWebEngineProfile(this);
  profile->installUrlSchemeHandler(kAppScheme, new FrontEndSchemeHandler(profile));

  QWebEngineScript script;
  script.setName("ombrel-host");
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(readResource(":/qtwebchannel/qwebchannel.js") + "\n" + readResource(":/app/host.js"));
  profile->scripts()->insert(script);

  auto* page = new AppPage(profile, this);
  m_bridge = new HostBridge(commands, page);
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("ombrel"), m_bridge);
  page->setWebChannel(channel);
  setPage(page);
}

MainWindow::~MainWindow() {
  delete page();
}

void MainWindow::start() {
  load(QUrl(QString::fromLatin1(kAppUrl)));
}

}  // namespace ombrel
