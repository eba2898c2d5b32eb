// Commands of the intake subsystem for the front end.

#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

void registerIntakeCommands(CommandTable&) {}

}  // namespace ombrel
