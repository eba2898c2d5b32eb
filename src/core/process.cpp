#include "core/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/text.h"

extern char** environ;

namespace ombrel {

namespace {

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Splits arriving bytes into lines for a streaming callback.
struct LineSplitter {
  std::function<void(const std::string&)> callback;
  std::string pending;
  void feed(const char* data, std::size_t size) {
    if (!callback) return;
    pending.append(data, size);
    std::size_t start = 0;
    for (std::size_t newline; (newline = pending.find('\n', start)) != std::string::npos; start = newline + 1) {
      std::string line = pending.substr(start, newline - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      callback(line);
    }
    pending.erase(0, start);
  }
  void finish() {
    if (callback && !pending.empty()) callback(pending);
    pending.clear();
  }
};

}  // namespace

std::optional<std::string> findOnSearchPath(const std::string& program) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string::npos) {
    return isExecutableFile(program) ? std::optional<std::string>(program) : std::nullopt;
  }
  const char* searchPath = std::getenv("PATH");
  const std::string path = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = path.find(':', start);
    std::string folder = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + program;
    if (isExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

Result<ProcessOutcome> runProcess(const std::string& program, const std::vector<std::string>& arguments,
                                  const ProcessOptions& options) {
  // A child that exits before reading all of its input must not take this process down.
  static std::once_flag ignorePipeSignal;
  std::call_once(ignorePipeSignal, [] { ::signal(SIGPIPE, SIG_IGN); });

  const auto resolved = findOnSearchPath(program);
  if (!resolved) return Result<ProcessOutcome>::failure(std::strerror(ENOENT));

  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, execPipe[2] = {-1, -1};
  const auto closeAll = [&] {
    for (int* p : {inPipe, outPipe, errPipe, execPipe}) {
      closeIfOpen(p[0]);
      closeIfOpen(p[1]);
    }
  };
  if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 ||
      ::pipe2(execPipe, O_CLOEXEC) != 0) {
    const int error = errno;
    closeAll();
    return Result<ProcessOutcome>::failure(std::strerror(error));
  }

  std::vector<std::string> argvStorage;
  argvStorage.reserve(arguments.size() + 1);
  argvStorage.push_back(program);
  for (const auto& argument : arguments) argvStorage.push_back(argument);
  std::vector<char*> argv;
  for (auto& argument : argvStorage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    closeAll();
    return Result<ProcessOutcome>::failure(std::strerror(error));
  }
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on.
    ::dup2(inPipe[0], STDIN_FILENO);
    if (options.captureOutput || options.onStdoutLine || options.onStderrLine) {
      ::dup2(outPipe[1], STDOUT_FILENO);
      ::dup2(errPipe[1], STDERR_FILENO);
    } else {
      const int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
    }
    ::signal(SIGPIPE, SIG_DFL);
    if (options.stopWhen) ::setpgid(0, 0);
    if (options.workingDirectory && ::chdir(options.workingDirectory->c_str()) != 0) {
      const int error = errno;
      (void)!::write(execPipe[1], &error, sizeof error);
      ::_exit(127);
    }
    ::execve(resolved->c_str(), argv.data(), environ);
    const int error = errno;
    (void)!::write(execPipe[1], &error, sizeof error);
    ::_exit(127);
  }

  closeIfOpen(inPipe[0]);
  closeIfOpen(outPipe[1]);
  closeIfOpen(errPipe[1]);
  closeIfOpen(execPipe[1]);

  int execError = 0;
  const ssize_t got = ::read(execPipe[0], &execError, sizeof execError);
  closeIfOpen(execPipe[0]);
  if (got == static_cast<ssize_t>(sizeof execError)) {
    closeAll();
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Result<ProcessOutcome>::failure(std::strerror(execError));
  }

  ProcessOutcome outcome;
  LineSplitter stdoutLines{options.onStdoutLine, {}};
  LineSplitter stderrLines{options.onStderrLine, {}};
  std::size_t inputWritten = 0;
  const std::string& input = options.standardInput;
  if (input.empty())
    closeIfOpen(inPipe[1]);
  else
    ::fcntl(inPipe[1], F_SETFL, O_NONBLOCK);

  bool stopSent = false;
  const auto stopIfAsked = [&] {
    if (stopSent || !options.stopWhen || !options.stopWhen()) return;
    stopSent = true;
    // The group may not exist yet if the child has not run setpgid; the child itself is then
    // signalled.
    if (::kill(-pid, SIGTERM) != 0) ::kill(pid, SIGTERM);
  };
  const int pollTimeout = options.stopWhen ? 250 : -1;
  while (outPipe[0] >= 0 || errPipe[0] >= 0 || inPipe[1] >= 0) {
    stopIfAsked();
    pollfd fds[3];
    int count = 0;
    if (outPipe[0] >= 0) fds[count++] = {outPipe[0], POLLIN, 0};
    if (errPipe[0] >= 0) fds[count++] = {errPipe[0], POLLIN, 0};
    if (inPipe[1] >= 0) fds[count++] = {inPipe[1], POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(count), pollTimeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inPipe[1]) {
        if (fds[i].revents & (POLLERR | POLLHUP)) {
          closeIfOpen(inPipe[1]);
          continue;
        }
        const ssize_t n = ::write(inPipe[1], input.data() + inputWritten, input.size() - inputWritten);
        if (n > 0) inputWritten += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || inputWritten >= input.size()) closeIfOpen(inPipe[1]);
        continue;
      }
      char buffer[8192];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        if (fds[i].fd == outPipe[0]) {
          outcome.standardOutput.append(buffer, static_cast<std::size_t>(n));
          stdoutLines.feed(buffer, static_cast<std::size_t>(n));
        } else {
          outcome.standardError.append(buffer, static_cast<std::size_t>(n));
          stderrLines.feed(buffer, static_cast<std::size_t>(n));
        }
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        if (fds[i].fd == outPipe[0])
          closeIfOpen(outPipe[0]);
        else
          closeIfOpen(errPipe[0]);
      }
    }
  }
  stdoutLines.finish();
  stderrLines.finish();
  closeAll();

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return Result<ProcessOutcome>::success(std::move(outcome));
}

}  // namespace ombrel
