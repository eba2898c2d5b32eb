#pragma once
// The page's end of the command table inside the window, published over QWebChannel as
// "ombrel". Each call runs on a worker pool so the window never waits for a command; the answer
// and every host event travel back as signals.

#include <QObject>
#include <QString>
#include <QThreadPool>

#include "core/event_bus.h"

namespace ombrel {

class CommandTable;

class HostBridge : public QObject {
  Q_OBJECT
 public:
  HostBridge(const CommandTable& commands, QObject* parent = nullptr);
  ~HostBridge() override;

 public Q_SLOTS:
  // `argsJson` is the JSON object of named arguments.
  void invoke(int requestId, const QString& name, const QString& argsJson);

 Q_SIGNALS:
  // `payload` is the result as JSON when `ok`, else the plain error text.
  void replied(int requestId, bool ok, const QString& payload);
  void hostEvent(const QString& name, const QString& payloadJson);

 private:
  const CommandTable& m_commands;
  QThreadPool m_pool;
  EventBus::HandlerId m_forwarder = 0;
};

}  // namespace ombrel
