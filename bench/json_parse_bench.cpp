// Every workspace document is parsed on each computation: the 30-document household's
// documents read by parseJson (the quick reader, which gives up to the library's parser on
// anything unusual) and by the library's own parser.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/json_parse.h"

namespace {

const std::vector<std::string>& householdDocuments() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    const std::string root = std::string(OMBREL_FIXTURES_DIR) + "/input/household-30/data";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") out.push_back(*ombrel::readRegularFile(entry.path()));
    }
    return out;
  }();
  return texts;
}

void BM_ParseJson_Household(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& text : householdDocuments()) benchmark::DoNotOptimize(ombrel::parseJson(text));
  }
}
BENCHMARK(BM_ParseJson_Household)->Unit(benchmark::kMicrosecond);

void BM_LibraryParser_Household(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& text : householdDocuments()) benchmark::DoNotOptimize(ombrel::Json::parse(text));
  }
}
BENCHMARK(BM_LibraryParser_Household)->Unit(benchmark::kMicrosecond);

}  // namespace
