// `ombrel serve [--port N]`: browser mode. Prints the address (with this run's token) and
// serves until interrupted.

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include "cli/subcommand.h"
#include "host/command_table.h"
#include "host/crash_debris.h"
#include "server/browser_server.h"
#include "server/ui_files.h"

namespace ombrel::cli {

namespace {

// Browser mode on 127.0.0.1:`port` (0 picks a free one) until interrupted; the exit status.
int runBrowserMode(int port, std::ostream& out, std::ostream& err) {
  // Interrupts are taken by one waiting thread rather than a handler, so stopping the server
  // happens in ordinary code. Blocked before any other thread starts, so all inherit it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  removeCrashDebris();
  BrowserServer server(commandTable(), OMBREL_EMBEDDED(ui));
  const auto bound = server.bind(port);
  if (!bound) {
    err << "ombrel serve: " << bound.error() << "\n";
    return 1;
  }
  out << "Ombrel is running in browser mode. Open this address in your browser:\n"
      << server.address() << "\n"
      << "Press Ctrl+C to stop." << std::endl;

  std::thread waiter([&] {
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
  });
  const bool served = server.run();
  // A stop that did not come from a signal (none today) still has to release the waiter.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return served ? 0 : 1;
}

int parsePort(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int port = std::atoi(text.c_str());
  return port <= 65535 ? port : -1;
}

OMBREL_SUBCOMMAND(Subcommand{"serve",
                             "serve [--port N]         browser mode: the application on http://127.0.0.1 (N=0 picks a free port)",
                             {"--port"},
                             [](const Arguments& args, std::ostream& out, std::ostream& err) {
                               if (const auto unknown = args.unknown({})) {
                                 err << "ombrel serve: unknown option " << *unknown << "\n";
                                 return 2;
                               }
                               int port = 0;
                               if (const auto given = args.option("--port")) {
                                 port = parsePort(*given);
                                 if (port < 0) {
                                   err << "ombrel serve: --port needs a number from 0 to 65535\n";
                                   return 2;
                                 }
                               }
                               return runBrowserMode(port, out, err);
                             }});

}  // namespace
}  // namespace ombrel::cli
