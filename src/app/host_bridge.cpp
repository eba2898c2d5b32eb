#include "app/host_bridge.h"

#include <QMetaObject>

#include "core/json.h"
#include "core/json_parse.h"
#include "host/command_table.h"

namespace ombrel {

namespace {
// Long commands (the recognition installer, streamed completions) each hold a worker while
// they run; short ones must still get through.
constexpr int kWorkers = 8;

QString toText(const Json& value) {
  return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
}  // namespace

HostBridge::HostBridge(const CommandTable& commands, QObject* parent) : QObject(parent), m_commands(commands) {
  m_pool.setMaxThreadCount(kWorkers);
  // Events are emitted on whatever thread raised them; the queued call lands on the window's
  // thread and is dropped by Qt if the bridge is gone by then.
  m_forwarder = eventBus().addForwarder([this](const std::string& event, const Json& payload) {
    const QString name = QString::fromStdString(event);
    const QString data = toText(payload);
    QMetaObject::invokeMethod(
        this, [this, name, data] { Q_EMIT hostEvent(name, data); }, Qt::QueuedConnection);
  });
}

HostBridge::~HostBridge() {
  eventBus().removeForwarder(m_forwarder);
  m_pool.waitForDone();
}

void HostBridge::invoke(int requestId, const QString& name, const QString& argsJson) {
  const std::string command = name.toStdString();
  const std::string text = argsJson.toStdString();
  m_pool.start([this, requestId, command, text] {
    const Result<Json> args = text.empty() ? Result<Json>::success(Json::object()) : parseJson(text);
    Result<Json> result = !args ? Result<Json>::failure("invalid args for command `" + command + "`: " + args.error())
                                : m_commands.invoke(command, *args);
    const bool ok = result.ok();
    const QString payload = ok ? toText(result.value()) : QString::fromStdString(result.error());
    QMetaObject::invokeMethod(
        this, [this, requestId, ok, payload] { Q_EMIT replied(requestId, ok, payload); }, Qt::QueuedConnection);
  });
}

}  // namespace ombrel
