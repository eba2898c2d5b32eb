// The AI Tax Advisor page rebuilds its profile from the workspace after every saved document,
// and every answer runs the form inference: scenarios "household of about 30 documents" and
// "inference on a self-employed profile".

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "assistant/tax_advisor_page.h"
#include "assistant/tax_profile.h"
#include "frame/workspace_store.h"

namespace {

std::string workspaceCopy() {
  const auto target = std::filesystem::temp_directory_path() / ("ombrel-profile-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(target);
  std::filesystem::copy(std::string(OMBREL_FIXTURES_DIR) + "/input/household-30", target,
                        std::filesystem::copy_options::recursive);
  return target.string();
}

void BM_TaxAdvisorRefresh_Household30(benchmark::State& state) {
  const std::string root = workspaceCopy();
  const ombrel::WorkspaceStore store(root);
  ombrel::TaxAdvisorPage page;
  for (auto _ : state) benchmark::DoNotOptimize(page.refresh(store));
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_TaxAdvisorRefresh_Household30)->Unit(benchmark::kMicrosecond);

void BM_AnswerQuestion_SelfEmployed(benchmark::State& state) {
  const ombrel::ProfileSession session = ombrel::addProfileDocuments(
      ombrel::newProfileSession(), {{"1099-NEC", 0.94, "Client", ombrel::Json{{"nonemployeeCompensation", 40000}}},
                                    {"W-2", 0.96, "Acme", ombrel::Json{{"wages", 52000}}}});
  for (auto _ : state) {
    benchmark::DoNotOptimize(ombrel::answerProfileQuestion(session, "health-insurance", true));
  }
}
BENCHMARK(BM_AnswerQuestion_SelfEmployed)->Unit(benchmark::kMicrosecond);

}  // namespace
