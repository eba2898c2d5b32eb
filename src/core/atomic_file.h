#pragma once
// Whole-file writes that never leave half a file behind: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the target.
// A crash, a full disk or a size limit leaves the previous file byte-for-byte.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ombrel {

// Errors read "<what failed> <path>: <system error>". `mode` applies to a newly created file
// (private by default: what the product writes is personal data); an existing file keeps its
// permission bits.
Status writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0600);

// Creates `path` and its missing parents as private folders (0700 whatever the umask);
// folders that exist keep their bits.
Status createPrivateFolders(const std::string& path);

// The whole of a regular file, or the reason it cannot be read: the system's error ("No such
// file or directory", "Too many levels of symbolic links"), "it is a folder", "it is not a
// regular file" (a FIFO or a device would block or never end) or "it is larger than N bytes".
// Opening never blocks and at most `maxBytes` + 1 bytes are read.
inline constexpr std::size_t kMaxDocumentBytes = 64u << 20;
Result<std::string> readRegularFile(const std::string& path, std::size_t maxBytes = kMaxDocumentBytes);
// The same, where nothing at `path` (no file, a link to nothing, a parent that is not a folder)
// is no error but an empty answer.
Result<std::optional<std::string>> readRegularFileIfThere(const std::string& path, std::size_t maxBytes = kMaxDocumentBytes);

// The whole of a regular file of at most 1 GiB, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace ombrel
