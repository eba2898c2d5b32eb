#include "host/dropped_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/atomic_file.h"
#include "core/text.h"

namespace ombrel {

namespace fs = std::filesystem;

namespace {

// The last part of a name as the page gave it, without folders and without characters a file
// name cannot hold; "" when nothing is left.
std::string plainFileName(const std::string& name) {
  const auto slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  base.erase(std::remove_if(base.begin(), base.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }), base.end());
  base = trim(base);
  if (base == "." || base == "..") return {};
  return toValidUtf8(base);
}

}  // namespace

Result<std::string> keepDroppedFile(const std::string& folder, const std::string& name, std::string_view bytes,
                                    std::initializer_list<std::string_view> extensions, std::string_view kinds) {
  using Failure = Result<std::string>;
  const std::string base = plainFileName(name);
  const std::string extension = fs::path(base).extension().string();
  std::string lowered = extension;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool allowed = !lowered.empty() && std::any_of(extensions.begin(), extensions.end(),
                                                       [&](std::string_view e) { return lowered == "." + std::string(e); });
  if (base.empty() || !allowed) {
    return Failure::failure("Only " + std::string(kinds) + " can be read: " + (base.empty() ? "a file without a name" : base));
  }
  if (bytes.size() > kMaxDroppedFileBytes) {
    return Failure::failure(base + " is larger than " + std::to_string(kMaxDroppedFileBytes >> 20) + " MiB");
  }
  if (Status made = createPrivateFolders(folder); !made) return Failure::failure(made.error());

  const std::string stem = fs::path(base).stem().string();
  for (int copy = 1; copy < 1000; ++copy) {
    const std::string candidate = folder + "/" + (copy == 1 ? base : stem + " (" + std::to_string(copy) + ")" + extension);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (Status written = writeFileAtomically(candidate, bytes); !written) return Failure::failure(written.error());
    return Failure::success(candidate);
  }
  return Failure::failure("Too many dropped files named " + base + " in " + folder);
}

}  // namespace ombrel
