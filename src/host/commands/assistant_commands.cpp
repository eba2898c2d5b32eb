// Commands of the assistant subsystem for the front end.

#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

void registerAssistantCommands(CommandTable&) {}

}  // namespace ombrel
