// The checklist page asks the host for the parsed checklist on every read and every tick; a
// long checklist (an AI-written one for a busy household runs to a few hundred lines) must
// stay well under a frame.

#include <benchmark/benchmark.h>

#include <string>

#include "assistant/checklist_document.h"

namespace {

// `sections` sections of ten task lines each, every third ticked, with a small table each.
std::string longChecklist(int sections) {
  std::string text = "# 2025 Tax Checklist\n\n";
  for (int s = 0; s < sections; ++s) {
    text += "## Section " + std::to_string(s) + "\n";
    for (int i = 0; i < 10; ++i)
      text += std::string(i % 3 == 0 ? "- [x] " : "- [ ] ") + "Form 1099-INT from payer " + std::to_string(s * 10 + i) +
              " (see the bank's tax documents page)\n";
    text += "\n| Form | Where |\n|---|---|\n| 1099-INT | bank |\n\n";
  }
  return text;
}

void ParseChecklist(benchmark::State& state) {
  const std::string text = longChecklist(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::toJson(ombrel::parseChecklist(text)).dump());
}
BENCHMARK(ParseChecklist)->Arg(5)->Arg(50);

// A tick from an older copy: the item is found by its text, not at its old line.
void ToggleMovedItem(benchmark::State& state) {
  const std::string text = longChecklist(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ombrel::toggleChecklistItem(text, 0, "Form 1099-INT from payer 5 (see the bank's tax documents page)"));
}
BENCHMARK(ToggleMovedItem)->Arg(5)->Arg(50);

}  // namespace
