#pragma once
// An exclusive advisory lock on a lock file, held for the object's lifetime. Two processes on
// the same HOME (the window and a browser-mode server) take it around every read-modify-write
// of a shared file, so neither overwrites the other's change. The lock file itself is empty and
// stays; the kernel drops the lock when the process dies, so a crash never leaves it held.

#include <string>

namespace ombrel {

class FileLock {
 public:
  // Blocks until the lock is held. Creates `path` (0600) when missing; when the file cannot be
  // opened the object holds nothing and held() is false (the caller goes on unlocked: a read-only
  // folder must not stop a save that the process-wide mutex already serialises).
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace ombrel
