#pragma once
// The in-process publish/subscribe bus. Handlers of an event run synchronously in the order
// they were added; a handler that throws is logged as
//   [EventBus] Error in handler for "<event>": <what>
// and the remaining handlers still run. The host forwards events to the page.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"

namespace ombrel {

namespace events {
inline constexpr const char* kNavigateTo = "navigate:to";
inline constexpr const char* kRenderView = "render:view";
inline constexpr const char* kDismissView = "render:dismiss";
inline constexpr const char* kFillField = "field:fill";
inline constexpr const char* kItemSelected = "item:selected";
inline constexpr const char* kSectionComplete = "section:complete";
inline constexpr const char* kDataSaved = "data:saved";
inline constexpr const char* kExportOpen = "export:open";
inline constexpr const char* kRecordAdded = "record:added";
inline constexpr const char* kOcrInstallLog = "ocr-install-log";
// {path, stage, page, pages, message}: how far the reading of a document has come.
inline constexpr const char* kExtractionProgress = "extraction-progress";
}  // namespace events

class EventBus {
 public:
  using Handler = std::function<void(const Json& payload)>;
  using HandlerId = std::uint64_t;
  // Receives every event, after the event's own handlers: how the host forwards to the page.
  using Forwarder = std::function<void(const std::string& event, const Json& payload)>;

  // Adds the handler; the returned function removes it again.
  std::function<void()> on(const std::string& event, Handler handler);
  HandlerId add(const std::string& event, Handler handler);
  void off(const std::string& event, HandlerId id);
  void emit(const std::string& event, const Json& payload = Json());
  void clear();

  HandlerId addForwarder(Forwarder forwarder);
  void removeForwarder(HandlerId id);

 private:
  std::mutex m_mutex;
  HandlerId m_nextId = 1;
  std::map<std::string, std::vector<std::pair<HandlerId, Handler>>> m_handlers;
  std::vector<std::pair<HandlerId, Forwarder>> m_forwarders;
};

// The application's one bus.
EventBus& eventBus();

}  // namespace ombrel
