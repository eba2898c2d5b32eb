/*
 * Sweeps temporary files out of a chain of folders and adds up the counts. The folders with known
 * paths come first; the workspace comes last because its path has to be read out of config.json. A
 * step that yields nothing to go on ends the sweep early with the count so far.
 */
#include "host/crash_debris.h"

#include "core/app_log.h"
#include "core/app_paths.h"
#include "core/atomic_file.h"
#include "core/json_parse.h"
#include "core/stale_files.h"
#include "host/config_folder.h"

namespace ombrel {

namespace {
// Deep enough for any workspace layout (data/income/<kind>/...), shallow enough to stay quick.
constexpr int kWorkspaceDepth = 12;

int cleaned(const std::string& folder, int depth) {
  const int removed = removeStaleTemporaryFiles(folder, depth);
  if (removed > 0)
    appLog::info("host", "Removed temporary files left by a stopped run", Json{{"folder", folder}, {"files", removed}});
  return removed;
}
}  // namespace

int removeWorkspaceDebris(const std::string& workspaceRoot) {
  // An empty root would otherwise become "/data", a folder at the top of the file system.
  if (workspaceRoot.empty()) return 0;
  return cleaned(workspaceRoot + "/data", kWorkspaceDepth);
}

int removeCrashDebris() {
  int removed = cleaned(appDataDirectory(), 0);
  const auto configFolder = userConfigDirPath();
  if (!configFolder) return removed;
  removed += cleaned(*configFolder, 0);
  const auto text = readRegularFile(*configFolder + "/config.json");
  if (!text) return removed;
  const auto config = parseJson(*text);
  if (!config || !config->is_object()) return removed;
  const auto folder = config->find("workingDirectory");
  // A workspace that is missing or not a string, such as null, adds nothing to the count.
  if (folder != config->end() && folder->is_string()) removed += removeWorkspaceDebris(folder->get<std::string>());
  return removed;
}

}  // namespace ombrel
