#pragma once
// Each subsystem adds its commands to the table through one function. The table is built
// once, in command_table_instance.cpp, by calling them all.

namespace ombrel {

class CommandTable;

void registerHostCommands(CommandTable& table);
void registerFrameCommands(CommandTable& table);
void registerPluginCommands(CommandTable& table);  // fs, dialog, shell, path, store, log, event
void registerEngineCommands(CommandTable& table);
void registerAgentsCommands(CommandTable& table);
void registerFormsCommands(CommandTable& table);
void registerIntakeCommands(CommandTable& table);
void registerAssistantCommands(CommandTable& table);
void registerOnboardingCommands(CommandTable& table);  // the first-run wizard
void registerChecklistCommands(CommandTable& table);   // the document checklist

}  // namespace ombrel
