#pragma once

#include <iosfwd>

namespace ombrel::cli {

// Browser mode on 127.0.0.1:`port` (0 picks a free one) until interrupted; the exit status.
int runBrowserMode(int port, std::ostream& out, std::ostream& err);

}  // namespace ombrel::cli
