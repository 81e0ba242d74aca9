// The world demo's script: the global functions the world, the player and
// the scene call, as the game's scripts define them. It counts what it
// hears in the global table `worldDemo` (data events by id, server
// messages handed to the scripts, the loading panel's state).
#pragma once

namespace qzhost {

// Runs the script on the engine's default script state; false on an error.
bool installWorldDemoScript();
// The count of data event `id` the script heard.
int worldDemoDataEvents(int id);

}  // namespace qzhost
