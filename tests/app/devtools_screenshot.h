#pragma once
// A picture of what the web engine actually drew, through its remote-debugging protocol
// (Page.captureScreenshot): grabbing the widget does not capture web content when there is no
// display. The engine listens when QTWEBENGINE_REMOTE_DEBUGGING names an address before the
// application starts.

#include <string>

namespace ombrel::testing {

// A free loopback port for QTWEBENGINE_REMOTE_DEBUGGING.
int freeLoopbackPort();

// The PNG bytes of the first page the engine listening on `port` shows; empty on failure, with
// the reason in `error`. Blocking: call it off the thread that runs the Qt event loop.
std::string captureFirstPage(int port, std::string& error);

}  // namespace ombrel::testing
