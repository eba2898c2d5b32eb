// Commands of the plugin subsystem for the front end.

#include "host/command_table.h"
#include "host/commands/register.h"

namespace ombrel {

void registerPluginCommands(CommandTable&) {}

}  // namespace ombrel
