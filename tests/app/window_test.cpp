// The real window, without a display (QT_QPA_PLATFORM=offscreen): its identity and size, the
// compiled-in page loading with its security policy, a round trip over the bridge, and a
// screenshot of the drawn page in test-output/ for a person to look at.

#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRectF>
#include <QThread>
#include <QVariantList>
#include <QWebEnginePage>
#include <algorithm>
#include <functional>
#include <unordered_map>

#include "app/main_window.h"
#include "app/qt_folder_watcher.h"
#include "core/app_identity.h"
#include "host/command_table.h"
#include "support/test_support.h"

namespace ombrel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

constexpr int kPatienceMs = 60'000;         // a cold web engine on a busy machine is slow to start
constexpr int kDrawingPatienceMs = 20'000;  // a loaded page's next frame

QApplication& application() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    registerAppScheme();
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);  // kept to the end of the process, as the engine expects
  }();
  return *app;
}

bool waitUntil(const std::function<bool()>& done, int patienceMs = kPatienceMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > patienceMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// Evaluates `script` in the page; promises are awaited by polling a slot they fill.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
  std::optional<QVariant> answer;
  page->runJavaScript(script, [&](const QVariant& value) { answer = value; });
  EXPECT_TRUE(waitUntil([&] { return answer.has_value(); })) << script.toStdString();
  return answer.value_or(QVariant());
}

QString awaitPromise(QWebEnginePage* page, const QString& promise) {
  evaluate(page, "window.__answer = undefined; (" + promise +
                     ").then(v => { window.__answer = 'ok:' + JSON.stringify(v); },"
                     " e => { window.__answer = 'error:' + String(e); }); 0");
  QString answer;
  EXPECT_TRUE(waitUntil([&] {
    const QVariant value = evaluate(page, "window.__answer === undefined ? null : window.__answer");
    answer = value.toString();
    return !value.isNull() && value.isValid();
  }));
  return answer;
}

// The share of the pixels of `area` in `picture` that differ from the area's most common colour:
// nothing drawn there is 0.
double drawnShare(const QImage& picture, const QRect& area) {
  const QRect inside = area.intersected(picture.rect());
  if (inside.isEmpty()) return 0;
  std::unordered_map<QRgb, long> colours;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) ++colours[picture.pixel(x, y)];
  }
  long background = 0;
  for (const auto& [colour, count] : colours) background = std::max(background, count);
  const long pixels = static_cast<long>(inside.width()) * inside.height();
  return static_cast<double>(pixels - background) / static_cast<double>(pixels);
}

std::size_t distinctColours(const QImage& picture) {
  std::unordered_map<QRgb, bool> colours;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) colours[picture.pixel(x, y)] = true;
  }
  return colours.size();
}

TEST(WindowTest, OpensTheFrontEndAndAnswersOverTheBridge) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv liveEnv("OMBREL_GEMINI_LIVE_URL", "ws://127.0.0.1:4321");
  application();

  MainWindow window(commandTable());
  bool loaded = false, finished = false;
  QObject::connect(&window, &QWebEngineView::loadFinished, [&](bool ok) {
    finished = true;
    loaded = ok;
  });
  window.show();
  window.start();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  ASSERT_TRUE(loaded);

  EXPECT_EQ(window.windowTitle().toStdString(), kWindowTitle);
  EXPECT_EQ(window.size(), QSize(1200, 800));
  EXPECT_EQ(window.objectName(), "main");
  EXPECT_EQ(window.url().toString(), "ombrel://app/index.html");

  QWebEnginePage* page = window.page();
  const QString policy =
      evaluate(page, "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content").toString();
  EXPECT_TRUE(policy.startsWith("default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline';"));
  // The voice advisor may reach this run's live endpoint, and no other.
  EXPECT_TRUE(policy.endsWith(" ws://127.0.0.1:4321")) << policy.toStdString();
  EXPECT_FALSE(policy.contains("generativelanguage")) << policy.toStdString();

  const QString configPath = QString::fromStdString(home.path() + "/.ombrel/config.json");
  EXPECT_EQ(awaitPromise(page, "window.__OMBREL_HOST__.invoke('get_user_config_path', {})"), "ok:\"" + configPath + "\"");
  EXPECT_TRUE(awaitPromise(page, "window.__OMBREL_HOST__.invoke('plugin:fs|read_text_file', {path: '/etc/hosts'})")
                  .startsWith("error:forbidden path"));

  // The shell has asked the host for the configuration: nobody is onboarded in a new HOME.
  ASSERT_TRUE(waitUntil(
      [&] { return evaluate(page, "document.querySelector('h1')?.textContent ?? ''").toString() == "Welcome to Ombrel"; }));

  // The engine draws a frame a moment after the page's script has put the heading in, and the
  // window shows the last frame drawn (a spinner, or nothing at all, just before): the picture
  // is taken again until the heading shows where the page laid it out.
  const QVariantList box = evaluate(page,
                                    "(() => { const r = document.querySelector('h1').getBoundingClientRect();"
                                    " return [r.left, r.top, r.width, r.height]; })()")
                               .toList();
  ASSERT_EQ(box.size(), 4);
  QImage shot;
  const bool drawn = waitUntil(
      [&] {
        shot = window.grab().toImage();
        const qreal scale = shot.devicePixelRatio();
        const QRectF heading(box[0].toDouble() * scale, box[1].toDouble() * scale, box[2].toDouble() * scale,
                             box[3].toDouble() * scale);
        return drawnShare(shot, heading.toAlignedRect()) > 0.02;
      },
      kDrawingPatienceMs);

  const QString folder = QStringLiteral(OMBREL_SOURCE_DIR "/test-output");
  QDir().mkpath(folder);
  EXPECT_TRUE(shot.save(folder + "/window.png"));
  ASSERT_TRUE(drawn) << "the window's picture (test-output/window.png) does not show the page's heading after "
                     << kDrawingPatienceMs / 1000 << " s";
  EXPECT_EQ(shot.size(), QSize(1200, 800));
  // Blank is one colour everywhere; the welcome page's text, card and button bring many.
  EXPECT_GT(distinctColours(shot), 16u) << "the picture is blank";
  EXPECT_GT(drawnShare(shot, shot.rect()), 0.01) << "almost nothing is drawn";
}

// The window's folder watcher follows both ways an editor saves: a temporary file renamed over
// the checklist, and the file written in place. Other files of the folder are not reported.
TEST(WindowTest, FolderWatcherReportsRenamedAndRewrittenFiles) {
  application();
  TempDir dir;
  dir.write("data/2025-checklist.md", "## A\n");
  int reports = 0;
  auto watcher = watchFolderWithQt(
      FolderWatch{dir.file("data"), [](const std::string& name) { return name == "2025-checklist.md"; }, 50, [&] { ++reports; }});
  ASSERT_NE(watcher, nullptr);

  dir.write("data/.2025-checklist.md.swp", "## A\n- [ ] W-2\n");
  QDir().rename(QString::fromStdString(dir.file("data/.2025-checklist.md.swp")),
                QString::fromStdString(dir.file("data/2025-checklist.md")));
  ASSERT_TRUE(waitUntil([&] { return reports == 1; }));

  {
    QFile file(QString::fromStdString(dir.file("data/2025-checklist.md")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("- [ ] 1099-INT\n");
  }
  ASSERT_TRUE(waitUntil([&] { return reports == 2; }));
  EXPECT_EQ(watchFolderWithQt(FolderWatch{dir.file("missing"), nullptr, 50, [] {}}), nullptr);
}

struct PermissionCase {
  const char* name;
  const char* origin;
  QWebEnginePage::Feature feature;
  bool offered;
};

class MicrophonePermission : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(MicrophonePermission, OnlyTheAppsOwnPageMayBeOfferedTheMicrophone) {
  const auto& c = GetParam();
  EXPECT_EQ(microphoneMayBeOffered(QUrl(QString::fromUtf8(c.origin)), c.feature), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MicrophonePermission,
    ::testing::Values(PermissionCase{"AppPageMicrophone", "ombrel://app", QWebEnginePage::MediaAudioCapture, true},
                      PermissionCase{"AppPageCamera", "ombrel://app", QWebEnginePage::MediaVideoCapture, false},
                      PermissionCase{"AppPageCameraAndMicrophone", "ombrel://app", QWebEnginePage::MediaAudioVideoCapture, false},
                      PermissionCase{"AppPageLocation", "ombrel://app", QWebEnginePage::Geolocation, false},
                      PermissionCase{"OtherHostOfTheScheme", "ombrel://other", QWebEnginePage::MediaAudioCapture, false},
                      PermissionCase{"WebSite", "https://example.com", QWebEnginePage::MediaAudioCapture, false}),
    [](const ::testing::TestParamInfo<PermissionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrel

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
