// Commands of the engine subsystem for the front end.

#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

void registerEngineCommands(CommandTable&) {}

}  // namespace ombrel
