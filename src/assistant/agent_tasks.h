#pragma once
// The Agent Tasks page's fixed tasks, and the way a running task or chat turn is stopped.
// Three of the four fixed tasks stay disabled: they would have the model scan, create or move
// files, which the assistant never does.

#include <mutex>
#include <set>
#include <string>

#include "core/json.h"

namespace ombrel {

// [{id, title, icon, description, disabled, disabledReason?, prompt}], the years in the texts
// being `taxYear`.
Json agentTaskCatalogue(int taxYear);

// Requests the user stopped, by their id. A request checks `stopped` at its next step (a reply
// arriving, the next streamed piece) and `finish` forgets it.
class StopRequests {
 public:
  void stop(const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_stopped.insert(id);
  }
  bool stopped(const std::string& id) const {
    std::lock_guard lock(m_mutex);
    return m_stopped.contains(id);
  }
  void finish(const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_stopped.erase(id);
  }

 private:
  mutable std::mutex m_mutex;
  std::set<std::string> m_stopped;
};

}  // namespace ombrel
