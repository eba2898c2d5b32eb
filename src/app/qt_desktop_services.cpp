#include "app/qt_desktop_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QUrl>

namespace ombrel {

namespace {

// Runs `work` on the application's thread and waits for its answer.
template <class T, class Work>
T onGuiThread(Work work) {
  T answer{};
  if (QThread::currentThread() == qApp->thread()) {
    answer = work();
  } else {
    QMetaObject::invokeMethod(
        qApp, [&] { answer = work(); }, Qt::BlockingQueuedConnection);
  }
  return answer;
}

QString filterText(const OpenDialogOptions& options) {
  QStringList parts;
  for (const auto& filter : options.filters) {
    QStringList patterns;
    for (const auto& extension : filter.extensions) {
      patterns << (extension == "*" ? QStringLiteral("*") : QStringLiteral("*.") + QString::fromStdString(extension));
    }
    parts << QString::fromStdString(filter.name) + " (" + patterns.join(' ') + ")";
  }
  return parts.join(QStringLiteral(";;"));
}

}  // namespace

Result<Json> QtDesktopServices::openDialog(const OpenDialogOptions& options) {
  const auto chosen = onGuiThread<QStringList>([&] {
    const QString title = QString::fromStdString(options.title);
    const QString start = QString::fromStdString(options.defaultPath);
    if (options.directory) {
      const QString folder = QFileDialog::getExistingDirectory(m_window, title, start);
      return folder.isEmpty() ? QStringList() : QStringList{folder};
    }
    if (options.multiple) return QFileDialog::getOpenFileNames(m_window, title, start, filterText(options));
    const QString file = QFileDialog::getOpenFileName(m_window, title, start, filterText(options));
    return file.isEmpty() ? QStringList() : QStringList{file};
  });
  if (chosen.isEmpty()) return Result<Json>::success(nullptr);
  if (!options.multiple) return Result<Json>::success(chosen.front().toStdString());
  Json list = Json::array();
  for (const auto& path : chosen) list.push_back(path.toStdString());
  return Result<Json>::success(std::move(list));
}

Result<Json> QtDesktopServices::saveDialog(const OpenDialogOptions& options) {
  const auto chosen = onGuiThread<QString>([&] {
    return QFileDialog::getSaveFileName(m_window, QString::fromStdString(options.title),
                                        QString::fromStdString(options.defaultPath), filterText(options));
  });
  return Result<Json>::success(chosen.isEmpty() ? Json(nullptr) : Json(chosen.toStdString()));
}

Status QtDesktopServices::message(const std::string& title, const std::string& text) {
  // Shown without waiting: window.alert returns at once in the page.
  QMetaObject::invokeMethod(
      qApp,
      [window = m_window, title, text] {
        auto* box = new QMessageBox(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(text),
                                    QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
      },
      Qt::QueuedConnection);
  return okStatus();
}

Result<bool> QtDesktopServices::confirm(const std::string& title, const std::string& text) {
  const bool yes = onGuiThread<bool>([&] {
    return QMessageBox::question(m_window, QString::fromStdString(title), QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
  });
  return Result<bool>::success(yes);
}

Status QtDesktopServices::openExternally(const std::string& target) {
  const QString text = QString::fromStdString(target);
  const QUrl url = text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::StrictMode);
  if (!url.isValid()) return errorStatus("Cannot open " + target + ": not a valid address");
  const bool opened = onGuiThread<bool>([&] { return QDesktopServices::openUrl(url); });
  return opened ? okStatus() : errorStatus("No application could open " + target);
}

void QtDesktopServices::exitApplication(int code) {
  QMetaObject::invokeMethod(
      qApp, [code] { QApplication::exit(code); }, Qt::QueuedConnection);
}

Status QtDesktopServices::restartApplication() {
  const bool started = onGuiThread<bool>([] {
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    return QProcess::startDetached(QApplication::applicationFilePath(), arguments);
  });
  if (!started) return errorStatus("Could not start Ombrel again");
  exitApplication(0);
  return okStatus();
}

}  // namespace ombrel
