/*
 * Builds a complete game world for the AI benchmarks and takes it down again. The constructor sets
 * up shared singletons in turn (file paths, application, Lua stubs, map, world) and then the two
 * tables; hero(), monster() and human() add actors to that one world, and frame() drives them
 * through the application. Since the singletons belong to the process, one scene must end before
 * the next is made.
 */
#include "bench/combat/AIScene.h"

#include <string>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/log/SystemLog.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/actor/CharacterFixtures.h"
#include "tests/support/ServerMsgWriter.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace aibench {

AIScene::AIScene(const qztest::MapSpec& map, const std::vector<combattest::AiRow>& ai,
                 const worldtest::MonsterRow& monster) {
  SystemLog::set_echo(false);
  engine::FileUtils::sharedFileUtils()->setWritablePath(dir.path());
  app.reset(new worldtest::WorldTestApp());
  // Stubs let calls into Lua find these names without loading script files. Only
  // QZSkillFunc_canUseSkill gives a result: its true lets through a caller that asks Lua whether a
  // skill may be used.
  engine::LuaEngine::defaultEngine()->executeString(
      "function QZDataEventDispatcher_dispatchEvent() end\n"
      "function onServerMessage() end\n"
      "function QZSkillFunc_canUseSkill() return true end\n"
      "function QZSkillFunc_UseSkillBySkillId() end\n"
      "function onSkillCDChange() end");
  // Loaded as a file: the path finder is built with the map.
  GameMap::shareInstance()->loadFile(dir.write("bench.dkm", qztest::mapFile(map)).c_str());
  GameMap::shareInstance()->setLoadingMap(false);
  QZGameWorld::resetSettingsForTest();
  GameActions::resetForTest();  // loaded once a run: this scene's tables
  world = QZGameWorld::shareInstance();
  world->setMaxHuman(1000);
  app->useWorld(world);
  app->addTicker(world);

  worldtest::registerMonsterTable(dir, {monster});
  combattest::registerAiTable(dir, ai);
}

AIScene::~AIScene() {
  // The main player goes with its scene: released later, by the next
  // scene's main player, its end would switch that one's local logic off.
  if (player != nullptr) player->setLocalLogic(false);
  LocalPlayer::setMainPlayer(nullptr);
  // The application refers to the world as ticker and as current world, so both links are cut
  // before the world is freed. The application itself is a member and outlives this body.
  app->delTicker(world);
  app->useWorld(nullptr);
  BaseActor::setSelectedActor(nullptr);
  QZGameWorld::freeShareInstance();
  // Drained after the world is freed but before the map, tables and Lua engine go, so objects
  // whose last reference is the pool's still end with those in place.
  engine::AutoreleasePool::sharedPool()->clear();
  GameMap::freeShareInstance();
  QZGameDataProvider::destroyInstance();
  engine::LuaEngine::purgeDefaultEngine();
}

LocalPlayer* AIScene::hero(int x, int y, uint32_t nHp) {
  CharDescription desc;
  desc.nJob = 1;  // a fighter: hits without a skill
  player = dynamic_cast<LocalPlayer*>(
      world->createMainActor(1, "hero", uint16_t(x), uint16_t(y), desc, QZActorProperty()));
  if (player == nullptr) return nullptr;
  player->setCurrentXY(x, y);
  player->setLocalLogic(true);
  // In frames of 25 ms, the 900 ms of a hit span 36 calls of frame() and the 600 ms of a cell 24.
  QZActorProperty prop;
  prop.curHp = prop.maxHp = nHp;
  prop.attackSpeed = 900;  // ms a hit, as the monsters
  prop.moveSpeed = 600;    // ms a cell
  world->doPropertyChange(0, prop);
  return player;
}

BaseActor* AIScene::monster(int x, int y, int nAi) {
  BaseActor* m = world->createEntityByConfig(1, x, y);
  if (m != nullptr) m->initAI(nAi);
  // Null covers two cases: no actor came from the row, or the actor still has no AI after
  // initAI().
  return m != nullptr && m->GetAI() != nullptr ? m : nullptr;
}

BaseActor* AIScene::human(unsigned long long qwId, int x, int y) {
  qztest::ServerMsg m(0, 4);
  m.u64(qwId).text("ally").u8(0).u16(uint16_t(x)).u16(uint16_t(y));
  // The buffer is this function's own: filled from the message bytes, handed to the application,
  // then released once. The actor is looked up by id afterwards, so null means the message brought
  // none in.
  QZStreamBuffer* pMsg = QZStreamBuffer::alloc_buffer(0);
  pMsg->append(reinterpret_cast<const char*>(m.bytes().data()), int(m.size()));
  app->onServerMessage(pMsg);
  pMsg->release();
  return world->findActor(qwId);
}

void AIScene::actionTimes() {
  using actortest::Cmd;
  const qztest::CbpItem human =
      actortest::rowItem({Cmd("idle", 0, 1, 400), Cmd("move", 0, 2, 300), Cmd("run", 0, 2, 300),
                          Cmd("hit1", 0, 2, 500), Cmd("readyAttack", 0, 1, 200),
                          Cmd("struck", 0, 1, 200), Cmd("die", 0, 2, 800)});
  const qztest::CbpItem monster =
      actortest::rowItem({Cmd("idle", 0, 1, 400), Cmd("move", 0, 2, 600), Cmd("hit1", 0, 2, 600),
                          Cmd("struck", 0, 1, 200), Cmd("die", 0, 2, 800)});
  actortest::registerActionConfig(dir, {human, human, human}, {}, {monster, monster, monster});
}

void AIScene::frame() {
  app->frame(25);
  engine::AutoreleasePool::sharedPool()->clear();
}

}  // namespace aibench
