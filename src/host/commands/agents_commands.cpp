// Commands of the agents subsystem for the front end.

#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

void registerAgentsCommands(CommandTable&) {}

}  // namespace ombrel
