#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

const CommandTable& commandTable() {
  static const CommandTable table = [] {
    CommandTable built;
    registerHostCommands(built);
    registerFrameCommands(built);
    registerPluginCommands(built);
    registerEngineCommands(built);
    registerAgentsCommands(built);
    registerFormsCommands(built);
    registerIntakeCommands(built);
    registerAssistantCommands(built);
    registerOnboardingCommands(built);
    registerChecklistCommands(built);
    return built;
  }();
  return table;
}

}  // namespace ombrel
