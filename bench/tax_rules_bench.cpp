// Reading a year's rules document runs once per year and process, on the way to the first
// computation of every `ombrel compute`; writing it answers `ombrel rules` and the page. The
// rules are read straight from their text when its keys come in the described order (the
// files' own), and through the JSON tree otherwise: both are measured on the same text.

#include <benchmark/benchmark.h>

#include <string>

#include "core/json_parse.h"
#include "engine/describe_in_order.h"
#include "engine/tax_rules.h"
#include "engine/tax_rules_description.h"

namespace {

const std::string& rulesText() {
  static const std::string text = ombrel::toDocumentText(ombrel::toJson(ombrel::defaultRules()));
  return text;
}

void BM_ReadTaxRules(benchmark::State& state) {
  const ombrel::Json document = ombrel::toJson(ombrel::defaultRules());
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::parseTaxRules(document));
}
BENCHMARK(BM_ReadTaxRules)->Unit(benchmark::kMicrosecond);

void BM_ReadTaxRulesTextInOrder(benchmark::State& state) {
  for (auto _ : state) {
    auto rules = ombrel::described::InOrderTextReader::read<ombrel::TaxRules>(rulesText());
    if (!rules) state.SkipWithError("the text was not read straight");
    benchmark::DoNotOptimize(rules);
  }
}
BENCHMARK(BM_ReadTaxRulesTextInOrder)->Unit(benchmark::kMicrosecond);

void BM_ReadTaxRulesTextThroughTheTree(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::parseTaxRules(*ombrel::parseJson(rulesText())));
}
BENCHMARK(BM_ReadTaxRulesTextThroughTheTree)->Unit(benchmark::kMicrosecond);

void BM_WriteTaxRules(benchmark::State& state) {
  const ombrel::TaxRules& rules = ombrel::defaultRules();
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::toJson(rules));
}
BENCHMARK(BM_WriteTaxRules)->Unit(benchmark::kMicrosecond);

}  // namespace
