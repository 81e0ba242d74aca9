/*
 * Passes the job on to the world registry's own reset.
 */
#include "qzgame/actor/ActorMakers.h"

#include "qzgame/world/QZGameWorld.h"

void installActorMakers() {
  QZGameWorld::resetActorMakers();
}
