#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace ombrel {

namespace {
std::string systemError(int error) {
  return std::strerror(error);
}

std::string temporaryPathFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}
}  // namespace

Status writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

  const std::string temporary = temporaryPathFor(path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errorStatus("Failed to write " + path + ": " + systemError(errno));

  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return errorStatus("Failed to write " + path + ": " + systemError(error));
  };

  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // The creation mode was filtered by the umask; an existing file keeps its exact bits.
  (void)::fchmod(fd, mode);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return errorStatus("Failed to write " + path + ": " + systemError(error));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return errorStatus("Failed to write " + path + ": " + systemError(error));
  }
  return okStatus();
}

Status createPrivateFolders(const std::string& path) {
  if (path.empty()) return okStatus();
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return okStatus();
    return errorStatus("Could not create folder " + path + ": it exists and is not a folder");
  }
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const Status parent = createPrivateFolders(path.substr(0, slash));
    if (!parent) return parent;
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return errorStatus("Could not create folder " + path + ": " + systemError(errno));
  (void)::chmod(path.c_str(), 0700);  // exactly 0700, whatever the umask
  return okStatus();
}

namespace {

// The whole of the file open as `fd`, which is closed.
Result<std::string> readOpenedFile(int fd, std::size_t maxBytes) {
  using R = Result<std::string>;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return R::failure(systemError(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return R::failure(S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
  }
  const auto tooLarge = [&] {
    ::close(fd);
    return R::failure("it is larger than " + std::to_string(maxBytes) + " bytes");
  };
  if (static_cast<std::size_t>(info.st_size) > maxBytes) return tooLarge();
  // Room for one byte more than the file's size: a read that leaves room over has reached the
  // end, so a file is read in one call. A file that grows meanwhile gets more room, up to the
  // limit.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return R::failure(systemError(error));
    }
    used += static_cast<std::size_t>(n);
    if (used > maxBytes) return tooLarge();  // a file that grew while it was read
    if (n == 0 || used < bytes.size()) break;
    bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
  }
  ::close(fd);
  bytes.resize(used);
  return R::success(std::move(bytes));
}

// O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
int openForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

Result<std::string> readRegularFile(const std::string& path, std::size_t maxBytes) {
  const int fd = openForReading(path);
  if (fd < 0) return Result<std::string>::failure(systemError(errno));
  return readOpenedFile(fd, maxBytes);
}

Result<std::optional<std::string>> readRegularFileIfThere(const std::string& path, std::size_t maxBytes) {
  using R = Result<std::optional<std::string>>;
  const int fd = openForReading(path);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return R::success(std::nullopt);
    return R::failure(systemError(errno));
  }
  auto bytes = readOpenedFile(fd, maxBytes);
  if (!bytes) return R::failure(bytes.error());
  return R::success(std::move(bytes).value());
}

std::optional<std::string> readWholeFile(const std::string& path) {
  auto bytes = readRegularFile(path, std::size_t{1} << 30);
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace ombrel
