#pragma once
// Files compiled into the binary by the build's ombrel_embed(); see cmake/Ombrel.cmake.

#include <optional>
#include <span>
#include <string_view>

namespace ombrel {

struct EmbeddedFile {
  std::string_view name;  // path relative to the embedded folder, with "/" separators
  std::string_view data;
};

inline std::optional<std::string_view> findEmbedded(std::span<const EmbeddedFile> files, std::string_view name) {
  for (const auto& file : files) {
    if (file.name == name) return file.data;
  }
  return std::nullopt;
}

}  // namespace ombrel

// Declares the accessor that ombrel_embed(<target> <tag> ...) generates.
#define OMBREL_DECLARE_EMBEDDED(tag) std::span<const ombrel::EmbeddedFile> ombrel_embedded_files_##tag()
#define OMBREL_EMBEDDED(tag) ombrel_embedded_files_##tag()
