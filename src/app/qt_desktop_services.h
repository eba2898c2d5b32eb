#pragma once
// Dialogs and opening with the default application through Qt, for the window. Requests come
// from the bridge's worker threads; each is carried out on the window's thread.

#include <QPointer>
#include <QWidget>

#include "host/desktop_services.h"

namespace ombrel {

class QtDesktopServices final : public DesktopServices {
 public:
  explicit QtDesktopServices(QWidget* window) : m_window(window) {}
  Result<Json> openDialog(const OpenDialogOptions& options) override;
  Result<Json> saveDialog(const OpenDialogOptions& options) override;
  Status message(const std::string& title, const std::string& text) override;
  Result<bool> confirm(const std::string& title, const std::string& text) override;
  Status openExternally(const std::string& target) override;
  void exitApplication(int code) override;
  Status restartApplication() override;

 private:
  QPointer<QWidget> m_window;
};

}  // namespace ombrel
