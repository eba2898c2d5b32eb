#pragma once
// The window's folder watcher: QFileSystemWatcher on the window's event loop. It watches the
// folder (entries added, removed or renamed in: the atomic save of most editors) and the
// matching files in it (written in place), re-adding files that a rename replaced.

#include "host/folder_watcher.h"

namespace ombrel {

std::unique_ptr<FolderWatcher> watchFolderWithQt(FolderWatch watch);

}  // namespace ombrel
