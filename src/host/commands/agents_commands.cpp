// Commands of the agents subsystem for the front end.

#include "agents/review.h"
#include "engine/workspace_return.h"
#include "frame/workspace_store.h"
#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

void registerAgentsCommands(CommandTable& table) {
  // The review of the current workspace: the input read afresh, the return computed with the
  // rules of its tax year, every review agent run. Fails with the loading or computing message,
  // which the review panel shows after "Review failed: ".
  table.add("run_review", {}, [](const Json&) {
    const auto computed = computeWorkspaceReturn(currentWorkspace());
    if (!computed) return Result<Json>::failure(computed.error());
    Json record = toJson(runReview(computed->input, computed->federal));
    // Documents left out because they could not be read, for the review panel to show first.
    if (!computed->unreadable.empty()) record["unreadable"] = unreadableJson(computed->unreadable);
    return Result<Json>::success(std::move(record));
  });
}

}  // namespace ombrel
