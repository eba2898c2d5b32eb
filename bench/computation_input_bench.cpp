// Assembling the computation input runs after every saved change while the live summary is
// shown, so it must stay far below a frame: scenario "household of about 30 documents".

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/computation_input.h"
#include "engine/computation_input_loader.h"
#include "frame/workspace_store.h"

namespace {

// A private copy of the fixture, since loading writes the marshaller notes into the workspace.
std::string workspaceCopy() {
  const auto target = std::filesystem::temp_directory_path() / ("ombrel-input-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(target);
  std::filesystem::copy(std::string(OMBREL_FIXTURES_DIR) + "/input/household-30", target,
                        std::filesystem::copy_options::recursive);
  return target.string();
}

void BM_LoadComputationInput_Household30(benchmark::State& state) {
  const std::string root = workspaceCopy();
  const ombrel::WorkspaceStore store(root);
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::loadComputationInput(store));
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadComputationInput_Household30)->Unit(benchmark::kMicrosecond);

// Reading and assembling only, without the notes document.
void BM_AssembleComputationInput_Household30(benchmark::State& state) {
  const std::string root = workspaceCopy();
  const ombrel::WorkspaceStore store(root);
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::assembleComputationInput(store, 2026));
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_AssembleComputationInput_Household30)->Unit(benchmark::kMicrosecond);

void BM_LoadAndValidate_Household30(benchmark::State& state) {
  const std::string root = workspaceCopy();
  const ombrel::WorkspaceStore store(root);
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::loadValidatedComputationInput(store));
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadAndValidate_Household30)->Unit(benchmark::kMicrosecond);

}  // namespace
