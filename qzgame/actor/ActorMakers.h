#pragma once
// Gives the world registry back the makers of its actor classes:
// player characters (Human), the local player, NPCs, transfer points,
// queens and monsters. Call once before the world creates actors (again
// after a test has put other makers in).
void installActorMakers();
