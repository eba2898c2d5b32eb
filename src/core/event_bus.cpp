#include "core/event_bus.h"

#include <exception>

#include "core/app_log.h"

namespace ombrel {

std::function<void()> EventBus::on(const std::string& event, Handler handler) {
  const HandlerId id = add(event, std::move(handler));
  return [this, event, id] { off(event, id); };
}

EventBus::HandlerId EventBus::add(const std::string& event, Handler handler) {
  std::lock_guard lock(m_mutex);
  const HandlerId id = m_nextId++;
  m_handlers[event].emplace_back(id, std::move(handler));
  return id;
}

void EventBus::off(const std::string& event, HandlerId id) {
  std::lock_guard lock(m_mutex);
  const auto it = m_handlers.find(event);
  if (it == m_handlers.end()) return;
  std::erase_if(it->second, [id](const auto& entry) { return entry.first == id; });
  if (it->second.empty()) m_handlers.erase(it);
}

void EventBus::emit(const std::string& event, const Json& payload) {
  // Handlers run on a snapshot without the lock held, so a handler may subscribe,
  // unsubscribe or emit without deadlocking.
  std::vector<std::pair<HandlerId, Handler>> handlers;
  std::vector<std::pair<HandlerId, Forwarder>> forwarders;
  {
    std::lock_guard lock(m_mutex);
    if (const auto it = m_handlers.find(event); it != m_handlers.end()) handlers = it->second;
    forwarders = m_forwarders;
  }
  for (const auto& [id, handler] : handlers) {
    try {
      handler(payload);
    } catch (const std::exception& error) {
      appLog::error("EventBus", "Error in handler for \"" + event + "\":", Json(error.what()));
    } catch (...) {
      appLog::error("EventBus", "Error in handler for \"" + event + "\":", Json("unknown error"));
    }
  }
  for (const auto& [id, forwarder] : forwarders) {
    try {
      forwarder(event, payload);
    } catch (const std::exception& error) {
      appLog::error("EventBus", "Error in handler for \"" + event + "\":", Json(error.what()));
    }
  }
}

void EventBus::clear() {
  std::lock_guard lock(m_mutex);
  m_handlers.clear();
}

EventBus::HandlerId EventBus::addForwarder(Forwarder forwarder) {
  std::lock_guard lock(m_mutex);
  const HandlerId id = m_nextId++;
  m_forwarders.emplace_back(id, std::move(forwarder));
  return id;
}

void EventBus::removeForwarder(HandlerId id) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_forwarders, [id](const auto& entry) { return entry.first == id; });
}

EventBus& eventBus() {
  static EventBus bus;
  return bus;
}

}  // namespace ombrel
