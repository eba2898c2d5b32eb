#include "host/folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace ombrel {

namespace {

std::mutex& factoryLock() {
  static std::mutex lock;
  return lock;
}

FolderWatcherFactory& installedFactory() {
  static FolderWatcherFactory factory;
  return factory;
}

// One inotify instance on one folder, read by a thread that waits on it and on an eventfd
// used to stop. Writes are reported on close (IN_CLOSE_WRITE) and on rename into the folder
// (IN_MOVED_TO: the atomic save of Ombrel and of most editors), so a half-written file is not
// read; IN_MODIFY would fire on every block of a long write.
class InotifyWatcher final : public FolderWatcher {
 public:
  static std::unique_ptr<FolderWatcher> start(FolderWatch watch) {
    const int notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify < 0) return nullptr;
    constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ONLYDIR;
    if (inotify_add_watch(notify, watch.folder.c_str(), kEvents) < 0) {
      ::close(notify);
      return nullptr;
    }
    const int stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop < 0) {
      ::close(notify);
      return nullptr;
    }
    return std::unique_ptr<FolderWatcher>(new InotifyWatcher(std::move(watch), notify, stop));
  }

  ~InotifyWatcher() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_stop, &one, sizeof one);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_notify);
    ::close(m_stop);
  }

 private:
  InotifyWatcher(FolderWatch watch, int notify, int stop) : m_watch(std::move(watch)), m_notify(notify), m_stop(stop) {
    m_thread = std::thread([this] { run(); });
  }

  // True when an interesting entry changed; false when only others did.
  bool drain() {
    bool interesting = false;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
      const ssize_t length = ::read(m_notify, buffer.data(), buffer.size());
      if (length <= 0) return interesting;
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const std::string name = event->len > 0 ? std::string(event->name) : std::string();
        if (!m_watch.interesting || m_watch.interesting(name)) interesting = true;
      }
    }
  }

  void run() {
    std::array<pollfd, 2> fds{pollfd{m_notify, POLLIN, 0}, pollfd{m_stop, POLLIN, 0}};
    bool pending = false;
    for (;;) {
      // Waiting with a pending change: the debounce; without one: until something happens.
      const int ready = ::poll(fds.data(), fds.size(), pending ? m_watch.debounceMs : -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents & POLLIN) return;
      if (ready == 0) {
        pending = false;
        if (m_watch.changed) m_watch.changed();
        continue;
      }
      if (fds[0].revents & POLLIN) pending = drain() || pending;
    }
  }

  FolderWatch m_watch;
  int m_notify;
  int m_stop;
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<FolderWatcher> watchFolderWithInotify(FolderWatch watch) {
  return InotifyWatcher::start(std::move(watch));
}

std::unique_ptr<FolderWatcher> watchFolder(FolderWatch watch) {
  FolderWatcherFactory factory;
  {
    std::lock_guard lock(factoryLock());
    factory = installedFactory();
  }
  return factory ? factory(std::move(watch)) : watchFolderWithInotify(std::move(watch));
}

void installFolderWatcherFactory(FolderWatcherFactory factory) {
  std::lock_guard lock(factoryLock());
  installedFactory() = std::move(factory);
}

}  // namespace ombrel
