// The actors' members for the scripts: the native classes of the actor,
// player and combat folders the game module binds, and the members the
// binding computes or writes by hand.
#pragma once

#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/BasePlant.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/bindings/GameSystemValues.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CMovementSystem.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/player/LocalPlayer.h"
