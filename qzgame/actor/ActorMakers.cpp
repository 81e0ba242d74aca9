#include "qzgame/actor/ActorMakers.h"

#include "qzgame/actor/CQueen.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/StdMonster.h"
#include "qzgame/actor/StdNPC.h"
#include "qzgame/actor/StdTransfer.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"

void installActorMakers() {
  using W = QZGameWorld;
  W::setActorMaker(W::kMainPlayerClass, [](unsigned long long id) -> BaseActor* {
    return LocalPlayer::createLocalPlayer(id);
  });
  W::setActorMaker(W::kHumanClass,
                   [](unsigned long long id) -> BaseActor* { return Human::createHuman(id); });
  W::setActorMaker(W::kNPCClass,
                   [](unsigned long long id) -> BaseActor* { return StdNPC::createNPC(id); });
  W::setActorMaker(W::kTransferClass, [](unsigned long long id) -> BaseActor* {
    return StdTransfer::createTransfer(id);
  });
  W::setActorMaker(W::kQueenClass,
                   [](unsigned long long id) -> BaseActor* { return CQueen::createQueen(id); });
  W::setActorMaker(W::kMonsterClass, [](unsigned long long id) -> BaseActor* {
    return StdMonster::createMonster(id);
  });
}
