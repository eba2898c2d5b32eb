#include "support/secret_service_session.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "core/process.h"
#include "core/text.h"

namespace ombrel::testing {

SecretServiceSession::SecretServiceSession() {
  std::filesystem::create_directories(m_home.file("runtime"));
  std::filesystem::permissions(m_home.file("runtime"), std::filesystem::perms::owner_all);
  m_dataHome.emplace("XDG_DATA_HOME", m_home.file("data"));
  m_runtimeDir.emplace("XDG_RUNTIME_DIR", m_home.file("runtime"));

  const auto bus = runProcess("dbus-daemon", {"--session", "--fork", "--print-address=1", "--print-pid=1"});
  if (!bus || bus->exitCode != 0) {
    m_failure = "dbus-daemon did not start: " + (bus ? bus->standardError : bus.error());
    return;
  }
  const auto lines = splitLines(bus->standardOutput);
  if (lines.size() < 2) {
    m_failure = "dbus-daemon printed no address";
    return;
  }
  m_bus.emplace("DBUS_SESSION_BUS_ADDRESS", lines[0]);
  m_busPid = std::atoi(lines[1].c_str());

  ProcessOptions options;
  options.standardInput = "ombrel-test";  // the new login keyring's password
  const auto keyring = runProcess("gnome-keyring-daemon", {"--unlock", "--components=secrets"}, options);
  if (!keyring || keyring->exitCode != 0) {
    m_failure = "gnome-keyring-daemon did not start: " + (keyring ? keyring->standardError : keyring.error());
    return;
  }
  m_started = true;
}

SecretServiceSession::~SecretServiceSession() {
  // The keyring daemon leaves when its session bus goes away.
  if (m_busPid > 0) ::kill(m_busPid, SIGTERM);
}

}  // namespace ombrel::testing
