#pragma once
// Clean-up of what a killed process of this product leaves behind. Whole-file writes go through
// ".<name>.tmp-<pid>-<n>" beside the target and copies through "<name>.ombrel-copy-<pid>"; a
// process killed mid-write leaves that file, with the full personal content it was writing.
// The writer's pid is in the name, so a file is removed only when that process no longer runs
// (another process writing the same folder right now keeps its file).

#include <string>
#include <string_view>

namespace ombrel {

// True for a process id that is running (or that exists under another user).
bool isProcessRunning(long pid);

// The writer's pid for a temporary name of this product, or 0 when `name` is not one.
long temporaryFileOwner(std::string_view name);

// Removes the temporary files of ended writers in `folder`, and in its subfolders down to
// `depth` levels when depth > 0 (links are not followed). Returns how many were removed.
int removeStaleTemporaryFiles(const std::string& folder, int depth = 0);

}  // namespace ombrel
