// Whole-process CPU time (user + system, as the kernel accounts it to the child) of one run of
// `ombrel compute --json` on the 30-document household, of `ombrel --version`, and of a C++
// hello world compiled with the same flags (linked as the toolchain links by default, and
// statically as `ombrel` is), side by side: starting the program, loading what it links and
// exiting all count, as they do for a person at a terminal.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The CPU seconds one run of `arguments` took, or a negative number when it failed.
double runCpuSeconds(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (child < 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A copy of the fixture, since computing rewrites the workspace's notes.
const std::string& householdWorkspace() {
  static const std::string folder = [] {
    const fs::path copy = fs::temp_directory_path() / ("ombrel-bench-household-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(std::string(OMBREL_FIXTURES_DIR) + "/input/household-30", copy, fs::copy_options::recursive);
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("ombrel-bench-household-" + std::to_string(::getpid()))); });
    return copy.string();
  }();
  return folder;
}

void measure(benchmark::State& state, const std::vector<std::string>& arguments) {
  for (auto _ : state) {
    const double seconds = runCpuSeconds(arguments);
    if (seconds < 0) {
      state.SkipWithError(("failed: " + arguments.front()).c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void HelloWorld(benchmark::State& state) {
  measure(state, {std::string(OMBREL_BINARY_DIR) + "/bench/hello_world"});
}

// The same program linked statically, as `ombrel` is: what starting costs without the dynamic
// loader.
void HelloWorldStatic(benchmark::State& state) {
  measure(state, {std::string(OMBREL_BINARY_DIR) + "/bench/hello_world_static"});
}

void OmbrelVersion(benchmark::State& state) {
  measure(state, {std::string(OMBREL_BINARY_DIR) + "/bin/ombrel", "--version"});
}

void OmbrelComputeHousehold30(benchmark::State& state) {
  measure(state, {std::string(OMBREL_BINARY_DIR) + "/bin/ombrel", "compute", "--workspace", householdWorkspace(), "--json"});
}

constexpr int kRuns = 50;

BENCHMARK(HelloWorld)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(HelloWorldStatic)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(OmbrelVersion)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(OmbrelComputeHousehold30)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}  // namespace
