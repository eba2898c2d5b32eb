/*
 * Finds file changes by comparing snapshots of path, time and size. startWatch() creates a Watch,
 * whose thread takes a baseline and then alternates between waiting, scanning and emitting the
 * differences. A global map owns the watches by id under its own mutex; each Watch has another
 * mutex just for its stop flag.
 */
#include "host/file_watcher.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/event_bus.h"
#include "core/json.h"

namespace ombrel {

namespace {

namespace fs = std::filesystem;

constexpr int kMinDelayMs = 50;
constexpr int kMaxDelayMs = 60'000;
constexpr std::size_t kMaxEntriesPerWatch = 20'000;  // a watch on a huge tree stays bounded

// Two stamps are equal when both fields are, so a write that keeps the old time but changes the
// length still counts as a change.
struct Stamp {
  fs::file_time_type modified{};
  std::uintmax_t size = 0;
  bool operator==(const Stamp&) const = default;
};

using Snapshot = std::map<std::string, Stamp>;

void addEntry(Snapshot& snapshot, const fs::path& path) {
  std::error_code ec;
  Stamp stamp;
  stamp.modified = fs::last_write_time(path, ec);
  if (ec) return;
  const bool regular = fs::is_regular_file(path, ec);
  // Folders get size 0 and are compared by time alone. Adding a file to a watched folder therefore
  // reports "create" for the file and usually "modify" for the folder.
  stamp.size = regular ? fs::file_size(path, ec) : 0;
  snapshot[path.string()] = stamp;
}

Snapshot takeSnapshot(const WatchRequest& request) {
  Snapshot snapshot;
  for (const auto& path : request.paths) {
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    addEntry(snapshot, path);
    if (!fs::is_directory(path, ec)) continue;
    const auto options = fs::directory_options::skip_permission_denied;
    if (request.recursive) {
      for (fs::recursive_directory_iterator it(path, options, ec), end; !ec && it != end; it.increment(ec)) {
        // The cap counts entries over all paths of the watch. Once it is reached no folder is
        // walked further, but each remaining requested path is still added itself.
        if (snapshot.size() >= kMaxEntriesPerWatch) break;
        addEntry(snapshot, it->path());
      }
    } else {
      for (fs::directory_iterator it(path, options, ec), end; !ec && it != end; it.increment(ec)) {
        if (snapshot.size() >= kMaxEntriesPerWatch) break;
        addEntry(snapshot, it->path());
      }
    }
  }
  return snapshot;
}

class Watch {
 public:
  explicit Watch(WatchRequest request) : m_request(std::move(request)) {
    // A delay of 0 becomes 50 and 100000 becomes 60000. This comes before the thread starts, since
    // run() reads the request without a lock.
    m_request.delayMs = std::clamp(m_request.delayMs, kMinDelayMs, kMaxDelayMs);
    m_thread = std::thread([this] { run(); });
  }
  // Setting the flag under the mutex keeps the thread from missing the wake-up between its check
  // and its sleep. The join waits for a scan in progress.
  ~Watch() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  void run() {
    // The baseline emits nothing, so files already present are not reported as created.
    Snapshot previous = takeSnapshot(m_request);
    std::unique_lock lock(m_mutex);
    // A timeout gives false and leads to one scan; a stop gives true and ends the loop. The delay
    // is the pause between scans, so a slow scan lengthens the cycle.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(m_request.delayMs), [this] { return m_stopping; })) {
      lock.unlock();
      Snapshot current = takeSnapshot(m_request);
      Json created = Json::array(), modified = Json::array(), removed = Json::array();
      for (const auto& [path, stamp] : current) {
        const auto before = previous.find(path);
        if (before == previous.end()) {
          created.push_back(path);
        } else if (!(before->second == stamp)) {
          modified.push_back(path);
        }
      }
      // Renaming a.txt to b.txt shows up as a "create" for b.txt and then a "remove" for a.txt. A
      // file made and deleted between two scans is in neither snapshot and goes unreported.
      for (const auto& [path, stamp] : previous) {
        if (!current.count(path)) removed.push_back(path);
      }
      previous = std::move(current);
      for (const auto& [type, paths] :
           {std::pair<const char*, Json&>{"create", created}, {"modify", modified}, {"remove", removed}}) {
        if (!paths.empty()) eventBus().emit(m_request.channel, Json{{"type", type}, {"paths", paths}});
      }
      lock.lock();
    }
  }

  WatchRequest m_request;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};

std::mutex g_watchesMutex;
std::uint32_t g_nextId = 1;
std::map<std::uint32_t, std::unique_ptr<Watch>>& watches() {
  static auto* all = new std::map<std::uint32_t, std::unique_ptr<Watch>>();  // lives to exit
  return *all;
}

}  // namespace

std::uint32_t startWatch(WatchRequest request) {
  auto watch = std::make_unique<Watch>(std::move(request));
  std::lock_guard lock(g_watchesMutex);
  const std::uint32_t id = g_nextId++;
  watches().emplace(id, std::move(watch));
  return id;
}

bool stopWatch(std::uint32_t id) {
  std::unique_ptr<Watch> stopped;
  {
    std::lock_guard lock(g_watchesMutex);
    const auto it = watches().find(id);
    if (it == watches().end()) return false;
    // Taken out of the map first, because erasing the owning pointer would join the thread with
    // the lock held and block other starts and stops. The watch's own thread must not call this,
    // as it would join itself.
    stopped = std::move(it->second);
    watches().erase(it);
  }
  return true;  // `stopped` joins its thread here, outside the lock
}

}  // namespace ombrel
