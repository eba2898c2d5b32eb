#pragma once
// Telling the application that files in one folder changed, as they change: the form the
// checklist page uses to follow an outside editor. Browser mode and the command line use the
// kernel's inotify; the window installs one backed by its toolkit's watcher, which runs on
// the window's event loop. Both report a burst of changes once, `debounceMs` after the last.
//
// `changed` runs on the watcher's own thread (inotify) or the window's thread (the toolkit)
// and must not block. A change may be reported that did not alter the file's text (a rename
// in the folder, a save of the same text): callers compare what they read.

#include <functional>
#include <memory>
#include <string>

namespace ombrel {

class FolderWatcher {
 public:
  virtual ~FolderWatcher() = default;  // stops watching; `changed` is not called afterwards
};

struct FolderWatch {
  std::string folder;
  // Names (not paths) inside the folder worth reporting; empty reports every entry.
  std::function<bool(const std::string& name)> interesting;
  int debounceMs = 500;
  std::function<void()> changed;
};

using FolderWatcherFactory = std::function<std::unique_ptr<FolderWatcher>(FolderWatch watch)>;

// Starts watching with the installed factory, or inotify when none is installed. Fails (null)
// when the folder cannot be watched, for instance because it does not exist.
std::unique_ptr<FolderWatcher> watchFolder(FolderWatch watch);
void installFolderWatcherFactory(FolderWatcherFactory factory);
std::unique_ptr<FolderWatcher> watchFolderWithInotify(FolderWatch watch);

}  // namespace ombrel
