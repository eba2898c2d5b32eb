#pragma once
// At start, removes what an earlier run killed mid-write left behind: temporary files (with the
// full content being written) in the configuration folder, the application data folder and the
// workspace recorded in the configuration. Files of processes still running are kept.

#include <string>

namespace ombrel {

// The folders above; returns how many files were removed (each is logged).
int removeCrashDebris();

// The same for one workspace: its data folder, all the way down.
int removeWorkspaceDebris(const std::string& workspaceRoot);

}  // namespace ombrel
