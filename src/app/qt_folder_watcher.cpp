#include "app/qt_folder_watcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace ombrel {

namespace {

// Runs `work` on the application's thread and waits for it: Qt's watcher and timers belong to
// the thread with the event loop, while commands arrive on worker threads.
template <class Work>
void onWindowThread(Work work) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
}

class QtWatch final : public QObject {
 public:
  explicit QtWatch(FolderWatch watch) : m_watch(std::move(watch)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_watch.debounceMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
      if (m_watch.changed) m_watch.changed();
    });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
      watchFiles();
      m_timer.start();
    });
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
      if (interesting(QFileInfo(path).fileName())) m_timer.start();
      watchFiles();
    });
  }

  bool begin() {
    if (!m_watcher.addPath(QString::fromStdString(m_watch.folder))) return false;
    watchFiles();
    return true;
  }

 private:
  bool interesting(const QString& name) const { return !m_watch.interesting || m_watch.interesting(name.toStdString()); }

  void watchFiles() {
    const QDir folder(QString::fromStdString(m_watch.folder));
    const QStringList watched = m_watcher.files();
    for (const QString& name : folder.entryList(QDir::Files)) {
      const QString path = folder.filePath(name);
      if (interesting(name) && !watched.contains(path)) m_watcher.addPath(path);
    }
  }

  FolderWatch m_watch;
  QFileSystemWatcher m_watcher;
  QTimer m_timer;
};

class QtFolderWatcher final : public FolderWatcher {
 public:
  explicit QtFolderWatcher(QtWatch* watch) : m_watch(watch) {}
  ~QtFolderWatcher() override {
    QtWatch* watch = m_watch;
    onWindowThread([watch] { delete watch; });
  }

 private:
  QtWatch* m_watch;
};

}  // namespace

std::unique_ptr<FolderWatcher> watchFolderWithQt(FolderWatch watch) {
  QtWatch* created = nullptr;
  onWindowThread([&] {
    auto candidate = std::make_unique<QtWatch>(std::move(watch));
    if (candidate->begin()) created = candidate.release();
  });
  if (!created) return nullptr;
  return std::make_unique<QtFolderWatcher>(created);
}

}  // namespace ombrel
