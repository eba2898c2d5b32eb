#pragma once
// Helpers shared by the test binaries: temporary folders, scoped environment variables and
// fixture paths.

#include <optional>
#include <string>

namespace ombrel::testing {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string file(const std::string& relative) const { return m_path + "/" + relative; }
  // Writes `text` to path()/relative, creating folders.
  void write(const std::string& relative, const std::string& text) const;

 private:
  std::string m_path;
};

// Sets (or unsets, with nullopt) an environment variable for the scope's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_previous;
};

std::string fixturePath(const std::string& relative);
std::string readFile(const std::string& path);
// The permission bits of a file or folder (st_mode & 07777).
unsigned permissionBits(const std::string& path);

}  // namespace ombrel::testing
