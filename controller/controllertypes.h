#pragma once

// Registers every type that the controller's queued signals and queued slot invocations carry
// (variables, wire types, channel modes, recipes and the value lists). A queued signal whose
// argument type is not registered is dropped with only a warning, so every program that runs
// the controller in its own thread calls this before connecting to it. Calling it again is
// harmless.
void registerControllerTypes();
