#pragma once
// Watching files for the page: each watch polls its paths every `delayMs` on its own thread and
// reports what changed since the last look as one event on the application's event bus, under
// the channel name the page gave. Polling (rather than inotify) keeps it portable and naturally
// debounced: a burst of writes inside one interval is one event.
//
// Event payload: {"type": "create" | "modify" | "remove", "paths": [absolute paths]}; one event
// per kind of change in an interval.

#include <cstdint>
#include <string>
#include <vector>

namespace ombrel {

struct WatchRequest {
  std::vector<std::string> paths;  // already checked against the file-system scope
  int delayMs = 2000;
  bool recursive = false;  // for folders: children at every depth, else direct children
  std::string channel;     // event name the changes are emitted under
};

// Starts a watch and returns its resource id (never 0).
std::uint32_t startWatch(WatchRequest request);
// Stops and forgets the watch; false when the id is unknown.
bool stopWatch(std::uint32_t id);

}  // namespace ombrel
