// qzhost --game: the game application started as the shell starts it.
#pragma once

#include "HostOptions.h"

namespace qzhost {

// Opens the application package as the engine's package, makes the
// writable folder the engine's, then calls qzgame::surfaceReady at the
// frame size (the delegate launches the game, which runs the package's
// "platform/preMain.lua"). False with a message when the package cannot be
// opened or the game did not start.
bool startGame(const HostOptions& options);

}  // namespace qzhost
