// Masking runs on every prompt before it leaves the machine and on every exported file, so its
// cost on realistic sizes matters: a chat turn, and a prompt carrying a whole extracted document.

#include <benchmark/benchmark.h>

#include <string>

#include "assistant/ai_service.h"
#include "assistant/redact_pii.h"
#include "core/json.h"

namespace {

// A chat-sized prompt: conversation text with a few identifiers and a JSON snippet.
std::string chatTurn() {
  return "User: My W-2 from Acme Corp shows wages of $85,000 and my SSN is 123-45-6789. "
         "My spouse (DOB: 04/12/1985) has SSN 987 65 4321. Refund to Routing #: 021000021, "
         "account number: 000123456789.\n"
         R"({"taxpayer": {"ssn": "123456789", "firstName": "Ana", "dateOfBirth": "1980-01-02"}})"
         "\nAssistant: Thanks, I will add the W-2.\n";
}

// An extracted document of about `kilobytes` KB of ordinary text with an identifier now and then.
std::string documentText(int kilobytes) {
  std::string text;
  const std::string line = "Box 1 Wages, tips, other compensation 85000.00 Box 2 Federal income tax withheld 9500.00\n";
  for (int i = 0; text.size() < static_cast<std::size_t>(kilobytes) * 1024; ++i) {
    text += line;
    if (i % 50 == 0) text += "Employee's social security number 123-45-6789\n";
  }
  return text;
}

void BM_RedactChatTurn(benchmark::State& state) {
  const std::string prompt = chatTurn();
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::redactPii(std::string_view(prompt)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * prompt.size()));
}
BENCHMARK(BM_RedactChatTurn);

void BM_PrepareDocumentPrompt(benchmark::State& state) {
  const std::string prompt = documentText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::preparePrompt(prompt));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * prompt.size()));
}
BENCHMARK(BM_PrepareDocumentPrompt)->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_RedactHouseholdRecord(benchmark::State& state) {
  ombrel::Json household = {{"taxpayer", {{"firstName", "Ana"}, {"ssn", "123-45-6789"}, {"dateOfBirth", "1980-01-02"}}},
                            {"dependents", ombrel::Json::array()},
                            {"refund", {{"routingNumber", "021000021"}, {"accountNumber", "000123456789"}}}};
  for (int i = 0; i < 6; ++i) {
    household["dependents"].push_back({{"name", "Child " + std::to_string(i)}, {"ssn", "111-22-333" + std::to_string(i)}});
  }
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::redactPii(household));
}
BENCHMARK(BM_RedactHouseholdRecord);

}  // namespace
