#include "engine/tax_rules.h"
#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

const CommandTable& commandTable() {
  static const CommandTable table = [] {
    // The default year's rules are read before the window or browser mode serves anything: a
    // broken default rules file stops the application at start (defaultRules() says why and
    // exits) rather than failing the first computation. The command line reads rules only
    // when a command needs them.
    (void)defaultRules();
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
