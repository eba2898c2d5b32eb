// Reading a year's rules document runs once per year and process, on the way to the first
// computation of every `ombrel compute`; writing it answers `ombrel rules` and the page.

#include <benchmark/benchmark.h>

#include "engine/tax_rules.h"

namespace {

void BM_ReadTaxRules(benchmark::State& state) {
  const ombrel::Json document = ombrel::toJson(ombrel::defaultRules());
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::parseTaxRules(document));
}
BENCHMARK(BM_ReadTaxRules)->Unit(benchmark::kMicrosecond);

void BM_WriteTaxRules(benchmark::State& state) {
  const ombrel::TaxRules& rules = ombrel::defaultRules();
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::toJson(rules));
}
BENCHMARK(BM_WriteTaxRules)->Unit(benchmark::kMicrosecond);

}  // namespace
