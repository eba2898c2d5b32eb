// Any bytes as a workspace: the input is cut at each 0xFF byte into the documents the engine
// reads most (taxpayer, W-2s, 1099-INT, Schedule C, deductions, payments), written into a
// temporary workspace, then assembled and validated. Nothing may crash, hang or leak.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/computation_input.h"
#include "engine/computation_input_loader.h"
#include "frame/workspace_store.h"

namespace {

constexpr const char* kDocuments[] = {"taxpayer", "income/w2s", "income/1099-int", "income/schedule-c", "deductions", "payments"};

const std::string& workspaceRoot() {
  static const std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::create_directories(pattern + "/data/income");
    return pattern;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& root = workspaceRoot();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* name : kDocuments) {
    const std::string path = root + "/data/" + name + ".json";
    const auto cut = rest.find('\xFF');
    const std::string_view document = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (document.empty()) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    } else {
      // Plain writes: the atomic writer's flush to disk would make each run a hundred times slower.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(document.data(), static_cast<std::streamsize>(document.size()));
      if (!out) std::abort();
    }
  }
  const ombrel::WorkspaceStore store(root);
  const ombrel::AssembledInput assembled = ombrel::assembleComputationInput(store, 2026);
  (void)ombrel::parseComputationInput(assembled.input);
  for (const auto& note : assembled.notes) (void)ombrel::toJson(note);
  return 0;
}
