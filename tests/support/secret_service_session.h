#pragma once
// A private D-Bus session with an unlocked GNOME Keyring, so key-store tests talk to a real
// Secret Service without touching the developer's own keyring. Start it before the first
// libsecret call in the process (libsecret binds to the session bus it first sees).

#include <optional>
#include <string>

#include "support/test_support.h"

namespace ombrel::testing {

class SecretServiceSession {
 public:
  SecretServiceSession();
  ~SecretServiceSession();
  bool started() const { return m_started; }
  const std::string& failure() const { return m_failure; }

 private:
  TempDir m_home;
  bool m_started = false;
  std::string m_failure;
  int m_busPid = 0;
  int m_keyringPid = 0;
  std::optional<ScopedEnv> m_bus, m_dataHome, m_runtimeDir;
};

}  // namespace ombrel::testing
