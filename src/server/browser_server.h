#pragma once
// Browser mode: the front end and the command table over HTTP, for machines without a display.
//
// It listens on 127.0.0.1 only and requires the random token generated for this run on every
// request: the page's first load carries it as the `token` query parameter (the answer sets a
// same-site cookie so the page's scripts and styles load), and every call to the host sends it
// in the X-Ombrel-Token header. Requests whose Origin or Host is not this server are refused,
// so another web site open in the same browser cannot drive the host.
//
// Both checks, and a declared body larger than 64 MiB (413), are settled when the headers are
// in, before any body is read. Slow or idle connections and open event streams cannot block the
// calls: reads and writes time out after 10 s, 96 workers serve the connections, event streams
// are capped at 16 (503 beyond), and the listen queue is the system's maximum.
//
//   GET  /...                 the compiled-in front end, with the security policy as a header
//   POST /invoke/<command>    JSON object of arguments -> JSON result, or the plain error text
//                             with status 400 (404 for an unknown command)
//   GET  /events              host events as server-sent events ("event: <name>", "data: <json>")

#include <memory>
#include <span>
#include <string>

#include "core/embedded.h"
#include "core/result.h"

namespace ombrel {

class CommandTable;

class BrowserServer {
 public:
  // `files` is the built front end (index.html at its root).
  BrowserServer(const CommandTable& commands, std::span<const EmbeddedFile> files, std::string token = {});
  ~BrowserServer();
  BrowserServer(const BrowserServer&) = delete;
  BrowserServer& operator=(const BrowserServer&) = delete;

  // Binds 127.0.0.1:`port` (0 picks a free port) and returns the port.
  Result<int> bind(int port);
  // Serves until stop(); returns false when serving failed.
  bool run();
  void stop();

  const std::string& token() const;
  // "http://127.0.0.1:<port>/?token=<token>": the address to open.
  std::string address() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// 32 random bytes as hexadecimal, from the system's random source.
std::string randomToken();

// The content of the page's Content-Security-Policy meta tag, or "" when it has none.
std::string securityPolicyOf(std::string_view html);

}  // namespace ombrel
