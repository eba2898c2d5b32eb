#include "support/secret_service_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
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

  // The keyring runs in the foreground as this process's child, so it can be ended with the
  // session; a daemonised one would outlive the test.
  int input[2];
  if (::pipe(input) != 0) {
    m_failure = "pipe failed";
    return;
  }
  m_keyringPid = ::fork();
  if (m_keyringPid == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[0]);
    ::close(input[1]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets", nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  constexpr char kPassword[] = "ombrel-test";  // the new login keyring's password
  (void)!::write(input[1], kPassword, sizeof kPassword - 1);
  ::close(input[1]);

  // Wait until the keyring owns the Secret Service name, so nothing activates a second one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto owned =
        runProcess("dbus-send", {"--session", "--dest=org.freedesktop.DBus", "--print-reply", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
    if (owned && owned->standardOutput.find("boolean true") != std::string::npos) {
      m_started = true;
      return;
    }
    ::usleep(50'000);
  }
  m_failure = "gnome-keyring-daemon did not take the Secret Service name";
}
SecretServiceSession::~SecretServiceSession() {
  if (m_keyringPid > 0) {
    ::kill(m_keyringPid, SIGTERM);
    ::waitpid(m_keyringPid, nullptr, 0);
  }
  if (m_busPid > 0) ::kill(m_busPid, SIGTERM);
}

}  // namespace ombrel::testing
