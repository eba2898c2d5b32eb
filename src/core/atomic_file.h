#pragma once
// Whole-file writes that never leave half a file behind: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the target.
// A crash, a full disk or a size limit leaves the previous file byte-for-byte.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ombrel {

// Errors read "<what failed> <path>: <system error>". `mode` applies to a newly created file;
// an existing file keeps its permission bits.
Status writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace ombrel
