/*
 * Makes the map's actors from descriptions or from the monster table, finds them again and clears
 * them away. Creation goes through createActor, which picks a maker by race, registers the actor,
 * puts it on the scene map and reports event 8. createMainActor uses the same path and then takes
 * the player out of the list, so a lookup that should include the player has to ask
 * getMainPlayer() as well. Removal is put off: clearActors marks the actors, tickFrame collects
 * them, and onTick reports event 9 for each. BaseActor reaches the instance through two static
 * handlers, set in the constructor and unset in the destructor.
 */
#include "qzgame/world/QZGameWorld.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZMapResLoader.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/BasePlant.h"
#include "qzgame/actor/CQueen.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/StdMonster.h"
#include "qzgame/actor/StdNPC.h"
#include "qzgame/actor/StdTransfer.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZTableNumber.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "qzgame/world/MapItemObject.h"
#include "qzgame/world/QZGameClock.h"

QZGameWorld* QZGameWorld::s_pInstance = nullptr;
int QZGameWorld::s_nMaxHuman = 30;
bool QZGameWorld::s_bShowModel = true;
unsigned long long QZGameWorld::s_nNextEntityId = 1000;

namespace {

BaseActor* makePlain(unsigned long long qwId) {
  return BaseActor::createActor(qwId);
}

BaseActor* makePlant(unsigned long long qwId) {
  return BasePlant::createPlant(qwId);
}

BaseActor* makeMainPlayer(unsigned long long qwId) {
  return LocalPlayer::createLocalPlayer(qwId);
}

BaseActor* makeHuman(unsigned long long qwId) {
  return Human::createHuman(qwId);
}

BaseActor* makeNPC(unsigned long long qwId) {
  return StdNPC::createNPC(qwId);
}

BaseActor* makeTransfer(unsigned long long qwId) {
  return StdTransfer::createTransfer(qwId);
}

BaseActor* makeQueen(unsigned long long qwId) {
  return CQueen::createQueen(qwId);
}

BaseActor* makeMonster(unsigned long long qwId) {
  return StdMonster::createMonster(qwId);
}

// The name before the master's part.
bool sameOwnName(BaseActor* pActor, const char* szName) {
  // A null name is compared as an empty one.
  return pActor->getCharName() == (szName != nullptr ? szName : "");
}

// The makers of the classes, in ActorClass order.
const QZGameWorld::ActorMakers kDefaultMakers = {&makeMainPlayer, &makeHuman,    &makeNPC,
                                                 &makePlant,      &makeTransfer, &makePlain,
                                                 &makeQueen,      &makeMonster};

}  // namespace

// A working copy: setActorMaker changes entries here, and resetActorMakers restores them from the
// defaults.
QZGameWorld::ActorMakers QZGameWorld::s_pfnMakers = kDefaultMakers;

void QZGameWorld::resetActorMakers() {
  s_pfnMakers = kDefaultMakers;
}

void QZGameWorld::setActorMaker(ActorClass eClass, ActorMaker pfnMaker) {
  // A class out of range is ignored. A null maker is accepted; createActor then logs an error and
  // refuses the races of that class.
  if (eClass >= 0 && eClass < kActorClassCount) s_pfnMakers[eClass] = pfnMaker;
}

QZGameWorld::ActorMaker QZGameWorld::getActorMaker(ActorClass eClass) {
  return eClass >= 0 && eClass < kActorClassCount ? s_pfnMakers[eClass] : nullptr;
}

// As an argument -1 means the main player, but as a result it means that no actor is made for the
// race (3, 6 and 7). A race not named here counts as a monster, for example 1, 18, 20 and 22.
int QZGameWorld::actorClassOfRace(int nRace) {
  switch (nRace) {
    case -1:
      return kMainPlayerClass;
    case 0:
    case 14:
    case 16:
      return kHumanClass;
    case 2:
      return kNPCClass;
    case 3:
    case 6:
    case 7:
      return -1;
    case 8:
    case 12:
    case 15:
      return kPlantClass;
    case 9:
      return kTransferClass;
    case 10:
    case 11:
      return kPlainClass;
    case 21:
      return kQueenClass;
    default:
      return kMonsterClass;
  }
}

QZGameWorld* QZGameWorld::shareInstance() {
  if (s_pInstance == nullptr) s_pInstance = new QZGameWorld();
  return s_pInstance;
}

void QZGameWorld::freeShareInstance() {
  QZGameWorld* p = s_pInstance;
  // Cleared before the delete, so the static handlers find no instance while the destructor runs.
  s_pInstance = nullptr;
  delete p;
}

void QZGameWorld::resetSettingsForTest() {
  s_nMaxHuman = 30;
  s_bShowModel = true;
  s_nNextEntityId = 1000;
  s_fSlowRate = 1.0f;
  s_nSlowEndTime = 0;
}

// Messages the actors build for the world (knock-backs) reach the
// category-0 handlers without the scripts.
int QZGameWorld::onActorWorldMessage(uint16_t wSubId, QZStreamBuffer* pBody) {
  // Without an instance the answer is 0, the value for a message not handled.
  return s_pInstance != nullptr ? s_pInstance->onNetMessage(wSubId, pBody) : 0;
}

void QZGameWorld::onActorCellChanged(BaseActor* pActor) {
  // Goes straight to the index without the length check of actorIndex(), so a cell change never
  // sets off a rebuild.
  if (s_pInstance != nullptr) s_pInstance->m_ActorIndex.moved(pActor);
}

QZGameWorld::QZGameWorld() : m_nNextClearTime(0) {
  BaseActor::setWorldMessageHandler(&QZGameWorld::onActorWorldMessage);
  BaseActor::setCellHandler(&QZGameWorld::onActorCellChanged);
}

QZGameWorld::~QZGameWorld() {
  // The handlers go first, so nothing the actors do during the teardown comes back into this
  // half-destroyed object.
  BaseActor::setWorldMessageHandler(nullptr);
  BaseActor::setCellHandler(nullptr);
  setMainPlayer(nullptr);
  // The event handlers are scripts and may change the list, hence the walk over a snapshot. The
  // loop after it detaches what the list holds by then; the base destructor empties the list
  // itself.
  Walk walk(*this, m_pActors);
  for (engine::Object* p : walk) dispatchActorEvent(9, static_cast<BaseActor*>(p));
  walk.release();
  for (engine::Object* p : *m_pActors) {
    engine::Node* pNode = static_cast<BaseActor*>(p);
    if (pNode->getParent() != nullptr) pNode->removeFromParent();
  }
}

void QZGameWorld::init() {
  QZMapResLoader* pLoader = new QZMapResLoader("map", emLoadAsync);
  GameMap::shareInstance()->setResourceLoader(pLoader);
  // Gives up the reference from new once the map has the loader.
  pLoader->release();
}

// Event 8 is sent for an actor just created, event 9 for one that has left or is about to go with
// the world.
void QZGameWorld::dispatchActorEvent(int nEvent, BaseActor* pActor) {
  callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "ip>", nEvent,
                        static_cast<void*>(pActor));
}

void QZGameWorld::onTick(uint32_t now) {
  tickFrame(now);
  if (m_pRemovedActors->count() > 0) {
    Walk walk(*this, m_pRemovedActors);
    // Emptied before the events are sent, so an actor that a handler puts on the list waits for
    // the next tick instead of being wiped unreported. The walk keeps the leaving actors alive
    // until they are reported.
    m_pRemovedActors->removeAllObjects();
    for (engine::Object* p : walk) dispatchActorEvent(9, static_cast<BaseActor*>(p));
    walk.release();
  }
  // Timed on the application clock. The next time starts at 0, so the first tick sweeps. Sprite
  // frames go before textures, so a texture used only by a dropped frame can go in the same sweep.
  if (now >= m_nNextClearTime) {
    QZResourceManager& res = QZSingleton<QZResourceManager>::get_instance();
    res.clearUnusedMDP();
    res.clearUnusedTexture();
    engine::SpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
    engine::TextureCache::sharedTextureCache()->removeUnusedTextures();
    m_nNextClearTime = now + kClearInterval;
  }
}

// ---- lookups ----

// The lookups by id and by cell (in the header) ask the actor index,
// which gives the first match of the list as a walk would.
BaseActor* QZGameWorld::findActorByXYAnew(uint16_t x, uint16_t y) {
  // Uses the checked index, so a list changed past the registry is indexed again before the
  // search. A listed actor wins over the main player on the same cell, and disappeared actors are
  // not passed over.
  BaseActor* pFirst = actorIndex().firstOnCell(x, y);
  return pFirst != nullptr ? pFirst : mainPlayerOn(x, y);
}

BaseActor* QZGameWorld::findNPCByName(const char* szName) {
  for (engine::Object* p : *m_pActors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    if (pActor->getRace() == 2 && !pActor->isDisappeared() && sameOwnName(pActor, szName))
      return pActor;
  }
  return nullptr;
}

// Matches race 0 only, not races 14 and 16, which are also made as humans. The main player is not
// in the list, so it is compared last, and a listed human of the same name comes first.
BaseActor* QZGameWorld::findHumanByName(const char* szName) {
  for (engine::Object* p : *m_pActors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    if (pActor->getRace() == 0 && sameOwnName(pActor, szName)) return pActor;
  }
  if (getMainPlayer() != nullptr && sameOwnName(getMainPlayer(), szName)) return getMainPlayer();
  return nullptr;
}

// CombatWorld::getAllActorsInPlace hands out the same two without the copy.
engine::Array* QZGameWorld::getAllActors() {
  // A new array on each call, in list order with the main player last; the caller can change it
  // without touching the registry.
  engine::Array* pAll = engine::Array::createWithCapacity(m_pActors->count() + 1);
  pAll->addObjectsFromArray(m_pActors);
  if (getMainPlayer() != nullptr) pAll->addObject(getMainPlayer());
  return pAll;
}

// The four window values are signed offsets from (x, y), so left and top are normally negative: x
// = 5 with nLeft = -8 and nRight = 8 covers columns 0 to 13 on a map at least that wide. pOut is
// emptied first and then gets the main player, if inside, followed by the others in list order.
// Dead and disappeared actors are not filtered out.
void QZGameWorld::getVisibleList(int x, int y, engine::Array* pOut, int nLeft, int nRight, int nTop,
                                 int nBottom) {
  if (pOut == nullptr) return;
  pOut->removeAllObjects();
  GameMap* pMap = GameMap::shareInstance();
  // Wide arithmetic: scripts may hand any window.
  const long long x0 = std::max(0LL, (long long)x + nLeft);
  const long long x1 = std::min((long long)x + nRight, (long long)pMap->getMapWidth());
  const long long y0 = std::max(0LL, (long long)y + nTop);
  const long long y1 = std::min((long long)y + nBottom, (long long)pMap->getMapHeight());
  auto inside = [&](BaseActor* a) {
    const long long ax = a->getDestX(), ay = a->getDestY();
    return ax >= x0 && ax <= x1 && ay >= y0 && ay <= y1;
  };
  if (getMainPlayer() != nullptr && inside(getMainPlayer())) pOut->addObject(getMainPlayer());
  // The blocks the window covers, unless they outnumber what a walk of the
  // list costs.
  static std::vector<QZActorIndex::Slot> s_vFound;
  s_vFound.clear();
  // With 100 actors up to 29 blocks are read. A window of 8 cells to each side touches at most 2 x
  // 2 blocks, so it uses the index however short the list is.
  const size_t nMaxBlocks = 4 + m_pActors->count() / 4;
  if (actorIndex().collect(x0, y0, x1, y1, nMaxBlocks, s_vFound)) {
    // collect gives no particular order; sorting makes the result the same as that of the walk
    // below.
    QZActorIndex::sortByOrder(s_vFound);
    pOut->reserve(pOut->count() + unsigned(s_vFound.size()));
    for (const QZActorIndex::Slot& s : s_vFound) pOut->addObject(s.pActor);
    s_vFound.clear();
    return;
  }
  // Reached when the window covers too many blocks. collect has then appended nothing, so no actor
  // is added twice.
  for (engine::Object* p : *m_pActors)
    if (inside(static_cast<BaseActor*>(p))) pOut->addObject(p);
}

bool QZGameWorld::getPosMovable(int x, int y) {
  if (!GameMap::shareInstance()->isMoveable(x, y)) return false;
  // Actor cells are 16 bits wide; without this test the casts below would ask about some other
  // cell.
  if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return true;  // no actor's cell
  const QZActorIndex& index = actorIndex();
  // Settles an empty cell from the first-actor lookup, before the cell's full list is fetched.
  if (index.firstOnCell(uint16_t(x), uint16_t(y)) == nullptr) return true;
  // An actor of race 15 blocks its cell wherever it stands in the cell's list, so looking at the
  // first entry would not be enough. Other races leave the cell free.
  if (const std::vector<QZActorIndex::Slot>* pOn = index.onCell(uint16_t(x), uint16_t(y)))
    for (const QZActorIndex::Slot& s : *pOn)
      if (s.pActor->getRace() == 15) return false;
  return true;
}

int QZGameWorld::getMonsterCountByID(int nId) {
  int n = 0;
  for (engine::Object* p : *m_pActors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    if (pActor->isMonster() && !pActor->isDied() && int(pActor->getId()) == nId) ++n;
  }
  return n;
}

// Counts across all ids, but only monsters for which getEnemy() holds, a test getMonsterCountByID
// does not make.
int QZGameWorld::GetLiveMonsterCount() {
  int n = 0;
  for (engine::Object* p : *m_pActors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    if (pActor->isMonster() && !pActor->isDied() && pActor->getEnemy()) ++n;
  }
  return n;
}

// ---- creation and change ----

BaseActor* QZGameWorld::createActor(unsigned long long qwId, int x, int y,
                                    const CharDescription& desc, bool bPlace) {
  // Only logged: the actor is still made. Note that doPropertyChange reads id 0 as the main
  // player, so such an actor cannot be reached there by its id.
  if (qwId == 0)
    QZSingleton<QZLog>::get_instance().error(" ... QZGameWorld::createActor recog == 0");
  const int nClass = actorClassOfRace(desc.nRace);
  // Races without a class are turned down without a log entry. Every refusal comes before
  // addActor, so a failed creation leaves the list and the map as they were.
  if (nClass < 0) return nullptr;
  ActorMaker pfnMake = s_pfnMakers[nClass];
  if (pfnMake == nullptr) {
    QZSingleton<QZLog>::get_instance().error(" ... QZGameWorld::createActor no class for race %d",
                                             desc.nRace);
    return nullptr;
  }
  BaseActor* pActor = pfnMake(qwId);
  if (pActor == nullptr) {
    QZSingleton<QZLog>::get_instance().error(" ... QZGameWorld::createActor race %d not made",
                                             desc.nRace);
    return nullptr;
  }
  CharDescription applied = desc;
  // Race -1 serves only to choose the maker; the actor itself is given race 0. The change is made
  // on a copy because desc belongs to the caller.
  if (applied.nRace == -1) applied.nRace = 0;
  addActor(pActor);
  // Placed before it joins the map's object layer, which then files it at
  // its depth at once: where the move after joining would put it, without
  // taking it along the layer.
  if (bPlace) pActor->setCurrentXY(x, y);
  GameMap::shareInstance()->addObject(pActor);
  // Message 42 carries the description. The copy lives on this stack frame, so the pointer is good
  // only during the call.
  pActor->doActorMsg(42, 0, 0, 0, &applied);
  // The mask clears the top bit, so the direction is never negative: 0x80000003 becomes 3.
  pActor->setDirection(int(applied.nDir & 0x7FFFFFFF));
  pActor->setShowModel(s_bShowModel);
  // Sent last, so scripts see the actor described, turned and on the map. For a main player this
  // is still before createMainActor takes it out of the list and makes it the main player.
  dispatchActorEvent(8, pActor);
  return pActor;
}

BaseActor* QZGameWorld::createMainActor(unsigned long long qwId, const char* szName, uint16_t x,
                                        uint16_t y, const CharDescription& desc,
                                        const QZActorProperty& prop) {
  CharDescription d = desc;
  d.setName(szName);
  // The packed values are read from the untouched desc, not from d, whose fields the setters
  // write.
  d.setPackedBody(uint32_t(desc.nBody));
  d.setPackedWeapon(uint32_t(desc.nWeapon));
  d.setPackedWing(uint32_t(desc.nWing));
  d.nRace = -1;
  d.nNameColor = 0xFFFFFFFFu;
  d.nHitPause = 300;
  // With bPlace false x and y go unused, so the player is not placed on a cell here.
  BaseActor* pActor = createActor(qwId, x, y, d, false);
  if (pActor == nullptr) return nullptr;
  // The main player gets a tick of its own in tickFrame; left in the list it would be ticked twice
  // a frame.
  removeActor(pActor);
  // setActorMaker can put in a maker that returns another class. Such an actor has already left
  // the list, so it is also taken off the map before giving up.
  LocalPlayer* pPlayer = dynamic_cast<LocalPlayer*>(pActor);
  if (pPlayer == nullptr) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZGameWorld::createMainActor not a local player");
    pActor->removeFromParent();
    return nullptr;
  }
  LocalPlayer::setMainPlayer(pPlayer);
  // Message 10000 carries a property set, here as in createEntityByConfig and doPropertyChange.
  pActor->doActorMsg(10000, 0, 0, 0, &prop);
  return pActor;
}

DSLData* QZGameWorld::monsterRow(int nMonsterId) {
  // Ids count from 1 and rows from 0, so id 37 reads row 36. An id below 1, a table that is absent
  // or not valid, and a row that is absent or not valid all give null.
  if (nMonsterId < 1) return nullptr;
  QZCBPReader* pReader = QZGameDataProvider::shareInstance()->getDataProvider(CBP_MONSTER);
  DSLData* pRoot = pReader != nullptr ? pReader->getDSLData() : nullptr;
  if (pRoot == nullptr || !pRoot->isValid()) return nullptr;
  DSLData* pRow = pRoot->getObjectByIndex(nMonsterId - 1);
  return pRow != nullptr && pRow->isValid() ? pRow : nullptr;
}

BaseActor* QZGameWorld::createEntityByConfig(int nMonsterId, int x, int y) {
  DSLData* pRow = monsterRow(nMonsterId);
  if (pRow == nullptr) return nullptr;
  int nRace = qzTrunc<uint8_t>(pRow->getNumber("race"));
  // A row with race 0 is judged by its entityType instead. Of the races let through, 16 is made as
  // a human and the others as monsters.
  if (nRace == 0) nRace = qzTrunc<uint8_t>(pRow->getNumber("entityType"));
  if (nRace != 1 && nRace != 16 && nRace != 18 && nRace != 20 && nRace != 22) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZGameWorld::createEntityByConfig race is err : %d", nRace);
    return nullptr;
  }
  // Ids for entities made here count up from 1000 and pass over those already taken: with 1000 and
  // 1001 in use the new one gets 1002. The counter moves on even if the creation below fails.
  unsigned long long qwId = s_nNextEntityId++;
  while (findActor(qwId) != nullptr) qwId = s_nNextEntityId++;

  // Two records are filled from the same row: desc goes to createActor and is applied through
  // message 42, prop follows in message 10000 once the actor exists.
  CharDescription desc;
  desc.setName(pRow->getString("name"));
  desc.nRace = nRace;
  desc.nLevel = qzTruncInt(pRow->getNumber("level"));
  desc.nMoveSpeed = qzTruncInt(pRow->getNumber("nMoveOneSlotTime"));
  desc.nHitSpeed = qzTruncInt(pRow->getNumber("nAttackSpeed"));
  desc.nFuncState1 = 0;
  desc.nNameColor = 0xFF0000;
  // The low four bits of monsterType move up by four: type 4 gives 0x40, and type 18 (0x12) keeps
  // only the 2 and gives 0x20.
  desc.nWing = (qzTruncInt(pRow->getNumber("monsterType")) & 0x0F) << 4;
  desc.nBody = qzTruncInt(pRow->getNumber("modelid"));
  QZActorProperty prop;
  prop.id = uint32_t(nMonsterId);
  prop.modelId = qzTrunc<uint32_t>(pRow->getNumber("modelid"));
  prop.dir = 0;
  prop.level = qzTrunc<uint32_t>(pRow->getNumber("level"));
  prop.curHp = prop.maxHp = qzTrunc<uint32_t>(pRow->getNumber("nMaxHp"));
  prop.curMp = prop.maxMp = qzTrunc<uint32_t>(pRow->getNumber("nMaxMp"));
  prop.moveSpeed = qzTrunc<uint32_t>(pRow->getNumber("nMoveOneSlotTime"));
  prop.attackSpeed = qzTrunc<uint32_t>(pRow->getNumber("nAttackSpeed"));
  prop.state = 0;
  // For race 16 the model and weapon numbers are packed values, so setPackedBody replaces the
  // plain nBody set above.
  if (nRace == 16) {
    prop.weapon = qzTruncInt(pRow->getNumber("weaponid"));
    prop.swing = qzTruncInt(pRow->getNumber("swingid"));
    desc.setPackedBody(qzTrunc<uint32_t>(pRow->getNumber("modelid")));
    desc.setPackedWeapon(qzTrunc<uint32_t>(pRow->getNumber("weaponid")));
    desc.nHitPause = 300;
  }
  // Event 8 goes out inside this call, so its handlers see the actor before the properties, bar,
  // scale and configuration below are set.
  BaseActor* pActor = createActor(qwId, x, y, desc, true);
  if (pActor == nullptr) return nullptr;
  pActor->setNameShow(false);
  pActor->doActorMsg(10000, 0, 0, 0, &prop);
  const bool bHideBar = (pActor->isMonster() && pActor->getMonPosition() == 4) ||
                        pActor->getRace() == 15 || pActor->getRace() == 22;
  pActor->setProgressBarVisible(!bHideBar);
  // modelsize is a percentage: 150 gives a scale of 1.5.
  pActor->setBodyScale(float(pRow->getNumber("modelsize") / 100.0));
  pActor->initConfig(pRow);
  return pActor;
}

void QZGameWorld::doPropertyChange(unsigned long long qwId, const QZActorProperty& prop) {
  // Id 0 stands for the main player. A change for an id that is not found is dropped.
  BaseActor* pActor = qwId == 0 ? getMainPlayer() : findActor(qwId);
  if (pActor != nullptr) pActor->doActorMsg(10000, 0, 0, 0, &prop);
}

// ---- clearing ----

void QZGameWorld::clearActors() {
  // The actors are only told to disappear; they stay in the list and the index until the next
  // tickFrame takes them out. Code that runs before that still finds them and has to check
  // isDisappeared().
  Walk walk(*this, m_pActors);
  for (engine::Object* p : walk) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    pActor->setHumanCounted(false);  // counted out here, not again on the tick
    pActor->disappear();
  }
  walk.release();
  m_pIgnoreTargets->removeAllObjects();
  // Goes with the flags cleared above: the tick then finds nobody left to count out, so humans who
  // arrive meanwhile are not subtracted.
  m_nHumanCount = 0;
}

void QZGameWorld::clearMagicEffects() {
  for (engine::Object* p : *m_pMagicEffects) static_cast<engine::Node*>(p)->removeFromParent();
  m_pMagicEffects->removeAllObjects();
}

void QZGameWorld::clearDropItemPackets() {
  for (engine::Object* p : *m_pDropPackets) {
    engine::Node* pNode = static_cast<engine::Node*>(p);
    pNode->stopAllActions();
    pNode->removeFromParent();
  }
  m_pDropPackets->removeAllObjects();
}

void QZGameWorld::clearSpecialEntity() {
  // Taken off the map and dropped at once, not marked and left to the tick as actors are. The list
  // holds each object until after it is detached.
  for (engine::Array* pList : {m_pSpecialEntities, m_pFires}) {
    for (engine::Object* p : *pList) static_cast<engine::Node*>(p)->removeFromParent();
    pList->removeAllObjects();
  }
}

void QZGameWorld::clearIgnoreTargets() {
  m_pIgnoreTargets->removeAllObjects();
}

void QZGameWorld::doMapChangeComplete() {
  if (getMainPlayer() != nullptr) {
    // The player is put on its destination cell, whatever part of a step it was in.
    const int x = getMainPlayer()->getDestX(), y = getMainPlayer()->getDestY();
    getMainPlayer()->setCurrentXY(x, y);
    getMainPlayer()->sortOnContainer(x, x, y, y);
  }
  for (engine::Array* pList : {m_pSpecialEntities, m_pActors, m_pDropPackets}) {
    for (engine::Object* p : *pList) {
      MapDisplayObject* pObject = static_cast<MapDisplayObject*>(p);
      int x = 0, y = 0;
      // The cell stays the same; setting it again lets the object work out its place anew once the
      // map has changed. Fires and magic effects are not gone through here.
      pObject->GetPosition(x, y);
      pObject->setCurrentXY(x, y);
    }
  }
  checkEnetityVisible();
}

void QZGameWorld::doSpecialEntityDisappear(unsigned long long qwId) {
  for (engine::Object* p : *m_pSpecialEntities) {
    MapSpecialObject* pItem = static_cast<MapSpecialObject*>(p);
    if (pItem->getId() != qwId) continue;
    if (pItem->getParent() != nullptr) pItem->removeFromParent();
    // The walk must end here: the removal changes the list being walked, and it may have ended
    // pItem. Only the first object with the id is taken.
    m_pSpecialEntities->removeObject(pItem);
    return;
  }
}

// A pick-up time of 0 means offered at once; otherwise the item is held back for
// Pickup_Item_Interval after it. At the exact end nPast is 0, which counts only with bAtEnd; one
// unit later both forms agree. The signed difference survives a wrap: with the end at 0xFFFFFFF0
// and now at 0x10 it is 32, so the end has passed.
bool QZGameWorld::isPickupOffered(const MapDropItemPacket* pItem, uint32_t now, bool bAtEnd) {
  const uint32_t t = pItem->getPickupTime();
  if (t == 0) return true;
  const int32_t nPast = int32_t(now - (t + Pickup_Item_Interval));  // wraps with the clock
  return bAtEnd ? nPast >= 0 : nPast > 0;
}

MapDropItemPacket* QZGameWorld::getDropItemByXY(short x, short y) {
  // The delay runs on the application clock, so slow play does not lengthen it.
  const uint32_t now = qzAppTime();
  for (engine::Object* p : *m_pDropPackets) {
    MapDropItemPacket* pItem = static_cast<MapDropItemPacket*>(p);
    if (pItem->getCurrentX() == x && pItem->getCurrentY() == y &&
        isPickupOffered(pItem, now, false))
      return pItem;
  }
  return nullptr;
}

engine::Array* QZGameWorld::getDropItemArrByXY(short x, short y) {
  const uint32_t now = qzAppTime();
  engine::Array* pNear = engine::Array::create();
  for (engine::Object* p : *m_pDropPackets) {
    MapDropItemPacket* pItem = static_cast<MapDropItemPacket*>(p);
    // Takes the 3 x 3 cells around (x, y): for x = 10 the columns 9 to 11. The subtraction is done
    // in int, so it cannot overflow at the edges of short.
    if (std::abs(pItem->getCurrentX() - x) <= 1 && std::abs(pItem->getCurrentY() - y) <= 1 &&
        isPickupOffered(pItem, now, true))
      pNear->addObject(pItem);
  }
  return pNear;
}

// Does not look at the pick-up delay, so it also finds items not yet offered; a caller that cares
// has to ask isPickupOffered.
MapDropItemPacket* QZGameWorld::getDropItemById(uint32_t dwId) {
  for (engine::Object* p : *m_pDropPackets) {
    MapDropItemPacket* pItem = static_cast<MapDropItemPacket*>(p);
    if (pItem->getDropId() == dwId) return pItem;
  }
  return nullptr;
}

// Does nothing for null or for an actor that is not a LocalPlayer.
void QZGameWorld::mainPlayerLeavesMap(BaseActor* pActor) {
  LocalPlayer* pPlayer = dynamic_cast<LocalPlayer*>(pActor);
  if (pPlayer == nullptr) return;
  // A path that leads across maps is only suspended, so that it can be taken up again; any other
  // is given up with the map. The step and the action under way end in both cases.
  if (pPlayer->isAcrossPath())
    pPlayer->suspendFindPath();
  else
    pPlayer->abortFindPath();
  pPlayer->endCellMove();
  pPlayer->stopAction();
}
