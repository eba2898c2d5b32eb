// Commands of the forms subsystem for the front end.

#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

void registerFormsCommands(CommandTable&) {}

}  // namespace ombrel
