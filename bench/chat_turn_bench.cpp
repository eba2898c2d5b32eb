// A chat turn resends the whole conversation and the whole checklist every time, and the reply's
// tool-call blocks are found and cut out on the way back: what that costs as a conversation grows,
// before the prompt goes through masking and the network.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "assistant/assistant_tools.h"
#include "assistant/chat_turn.h"

namespace {

using ombrel::ChatMessage;

// A checklist of about 40 lines, as onboarding writes for a household with several income kinds.
std::string checklist() {
  std::string text = "# 2025 Tax Checklist\n\n";
  for (int section = 0; section < 8; ++section) {
    text += "## Section " + std::to_string(section) + "\n";
    for (int item = 0; item < 5; ++item)
      text += "- [ ] Document " + std::to_string(item) + ": what to look for and where to find it\n";
    text += "\n";
  }
  return text;
}

std::vector<ChatMessage> conversation(int turns) {
  std::vector<ChatMessage> messages;
  for (int i = 0; i < turns; ++i) {
    messages.push_back({"user", "I received my 1099-INT from Example Bank with $1,234.56 of interest. Can you add it?"});
    messages.push_back({"assistant", "[add_1099] Added 1099-INT from Example Bank ($1,234.56)\n\nDone. Anything else?"});
  }
  return messages;
}

void BM_ChatPrompt(benchmark::State& state) {
  const auto messages = conversation(static_cast<int>(state.range(0)));
  const std::string list = checklist();
  const auto& tools = ombrel::assistantToolDeclarations();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string prompt = ombrel::chatPrompt(messages, list, tools);
    size = prompt.size();
    benchmark::DoNotOptimize(prompt.data());
  }
  state.counters["prompt_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ChatPrompt)->Arg(1)->Arg(50)->Arg(200);

// A long reply with ten tool blocks, the tools answering at once: the parsing and splicing alone.
void BM_ApplyToolCallBlocks(benchmark::State& state) {
  std::string reply;
  for (int i = 0; i < 10; ++i) {
    reply += "Here is what I did for item " + std::to_string(i) + ". ";
    reply += R"(<tool_call>{"name": "update_checklist", "args": {"action": "check", "item": "Document )" + std::to_string(i) +
             "\"}}</tool_call>\n";
  }
  const ombrel::ChatToolRunner answer = [](const std::string&, const ombrel::Json&) {
    return ombrel::ToolResult{true, "Checklist updated", std::nullopt};
  };
  for (auto _ : state) benchmark::DoNotOptimize(ombrel::applyToolCallBlocks(reply, answer));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_ApplyToolCallBlocks);

}  // namespace
