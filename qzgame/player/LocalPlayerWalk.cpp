// The local player's walking: cell steps, turning, the direction pad, path
// requests on one map and across maps, path following and what happens
// when the player's cell changes.
#include <cstring>

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/map/ASPath.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/QZSceneProvider.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/player/PathSteps.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZMsgSender.h"
#include "qzgame/world/QZGameClock.h"

namespace {

// Delay before a pressed pad starts walking; a shorter press just turns the player.
constexpr float kPadStartDelay = 0.1f;  // s

GameMap* sceneMap() {
  return GameMap::shareInstance();
}

QZGameWorld* world() {
  return QZGameWorld::shareInstance();
}

// The world's passability: a moveable cell with no blocking actor.
struct WorldCells {
  QZGameWorld* pWorld;
  // PathSteps asks this for the cells of a step, so other actors block a step as well as the map
  // does.
  bool operator()(int x, int y) const { return pWorld->getPosMovable(x, y); }
};

// The scripts get the bare address of the point. In pathTo that is a local variable, so a handler
// must not keep it after the call.
void sendPathEvent(int nEvent, const engine::Point* pTarget) {
  if (pTarget != nullptr)
    callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "ip>", nEvent,
                          const_cast<void*>(static_cast<const void*>(pTarget)));
  else
    callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "i>", nEvent);
}

}  // namespace

// Directions run from 0 to 7, one for each neighbouring cell. Anything else is logged with the
// caller's name and refused.
bool LocalPlayer::validStepDirection(int nDir, const char* szWhere) {
  if (nDir >= 0 && nDir <= 7) return true;
  QZSingleton<QZLog>::get_instance().error(" ... LocalPlayer::%s refused direction %d", szWhere,
                                           nDir);
  return false;
}

// ---- steps ----

int LocalPlayer::doMove(int nSteps, int nDir) {
  // State 8 holds the player in place; padStep and moveOnPath test it too.
  if (HasState(8)) return 0;
  if (!validStepDirection(nDir, "doMove")) return 0;
  m_MoveAction.nDir = nDir;
  // A step count of 0 is carried out as one step; padStep passes 0 for the first step of a pad
  // walk.
  m_MoveAction.nStep = nSteps != 0 ? nSteps : 1;
  int x = getCurrentX(), y = getCurrentY();
  QZMathUtils::NewPosition(x, y, nDir, nSteps);
  GameMap* pMap = sceneMap();
  if (x < 0 || y < 0 || x >= pMap->getMapWidth() || y >= pMap->getMapHeight()) return 0;
  if (!confimMoveAction(m_MoveAction)) return 0;
  // Action and direction are read back from m_MoveAction, which confimMoveAction received by
  // reference. They must therefore be taken after the confirmation.
  rawSetNextAction(m_MoveAction.action, uint32_t(m_MoveAction.nDir));
  return 1;
}

int LocalPlayer::confimMoveAction(MoveAction& move) {
  WorldCells cells{world()};
  return PathSteps::confirm(move, getCurrentX(), getCurrentY(), getMoveSpeed(), cells) ? 1 : 0;
}

bool LocalPlayer::canMoveForward(int nDir, int nSteps) {
  WorldCells cells{world()};
  return PathSteps::canMoveForward(getCurrentX(), getCurrentY(), nDir, nSteps, cells);
}

// Despite its name this makes a step. It tries the eight directions beginning with the current
// one, so facing 6 gives 6, 7, 0, 1 and so on. The first cell open on the map decides, and
// doMove's answer for it is returned.
int LocalPlayer::isMovable() {
  GameMap* pMap = sceneMap();
  for (int i = 0; i < 8; ++i) {
    const int nDir = (getDirection() + i) & 7;
    int x = getCurrentX(), y = getCurrentY();
    QZMathUtils::NewPosition(x, y, nDir, 1);
    if (pMap->isMoveable(x, y)) return doMove(1, nDir);
  }
  return 0;
}

// The next action is a single slot, so a later call replaces an action that has not started yet.
void LocalPlayer::rawSetNextAction(int nType, uint32_t nParam) {
  m_nNextActionType = nType;
  m_nNextActionParam = nParam;
}

void LocalPlayer::turnTo(int nDir) {
  // The mask brings any value into 0 to 7: 8 becomes 0 and -1 becomes 7.
  nDir &= 7;
  if (nDir == getDirection()) return;
  postActionMessage(20001, getDestX(), getDestY(), nDir);
  if (!getLocalLogic()) QZMsgSender::sendTurn(uint8_t(nDir));
}

// ---- direction pad ----

void LocalPlayer::startPassiveMoving(int nDir) {
  if (isDied() || getSwimmingKiss() || getPassengger()) return;
  if (nDir != -1 && !validStepDirection(nDir, "startPassiveMoving")) return;
  // The old direction is needed below: -1 means the pad was let go, and the player then turns the
  // way it was last pushed.
  const int nPrevious = m_nPassiveDir;
  m_nPassiveDir = nDir;
  if (nDir == -1) {
    // Letting go within the start delay cancels the walk, so a short tap ends in the turn below.
    cancelPadStart();
    if (m_bPassiveAttacking) {
      stopNewMove();
    } else {
      if (nPrevious >= 0) turnTo(nPrevious);
      stopAction();
    }
    return;
  }
  // Further pushes while the start is pending or the walk runs just change m_nPassiveDir, which
  // padStep reads at each step. The start is thus scheduled once.
  if (!m_bPassiveMoving && !m_bPadStartPending) {
    m_bPadStartPending = true;
    s_btPassivePending = 1;
    engine::Director::sharedDirector()->getScheduler()->scheduleSelector(
        static_cast<engine::SEL_SCHEDULE>(&LocalPlayer::doStartPassiveMove), this, 0.f, 0,
        kPadStartDelay, false);
  }
}

void LocalPlayer::cancelPadStart() {
  if (m_bPadStartPending)
    engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<engine::SEL_SCHEDULE>(&LocalPlayer::doStartPassiveMove), this);
  m_bPadStartPending = false;
  s_btPassivePending = 0;
}

void LocalPlayer::cleanup() {
  // The pending start points at this player, so it is cancelled before the base class cleans up.
  cancelPadStart();
  Human::cleanup();
}

void LocalPlayer::doStartPassiveMove(float fDelay) {
  (void)fDelay;
  m_bPadStartPending = false;
  s_btPassivePending = 0;
  clearReadyEndTime();
  // The pad takes over from path walking and pursuit, so the path's nodes are dropped here and
  // m_bAttackTarget is cleared below.
  releasePath();
  m_bPassiveMoving = true;
  m_bPassiveFirstStep = true;
  m_bAttackTarget = false;
}

bool LocalPlayer::padStep() {
  if (HasState(8)) return false;
  if (!getLocalLogic()) {
    if (m_nPassiveDir < 0) return false;
    // The first-step flag is cleared after doMove has accepted the step. A refused step leaves it
    // set for the next try.
    if (!doMove(m_bPassiveFirstStep ? 0 : 1, m_nPassiveDir)) return false;
    m_bPassiveFirstStep = false;
    return true;
  }
  if (m_nPassiveDir < 0) return false;
  // With local logic the player moves continuously: the move is started once and later calls just
  // change its direction. If action 2 already runs, the direction alone is set, so the action is
  // not started anew.
  if (getNewMoveing()) {
    if (m_nPassiveDir != getDirection()) {
      if (getAction() == 2)
        setDirection(m_nPassiveDir);
      else
        setAction(2, m_nPassiveDir);
    }
  } else {
    startNewMove(m_nPassiveDir);
    setAction(2, m_nPassiveDir);
  }
  return true;
}

// ---- path requests ----

bool LocalPlayer::mayLeave() const {
  return !isStalling() && !getFastBattling() && !getSwimmingKiss() && !getPassengger();
}

// Unlike internalPathTo, this first stops the current action and ends the old path. tryAttackActor
// uses the other one, so a chase does not stop the player's action.
int LocalPlayer::leaveFor(int x, int y, PathEndAction& endAction, const char* szMapName) {
  if (!mayLeave()) return 0;
  CombatHold<LocalPlayer> self(this);  // the end of the old path is told to the scripts
  stopAction();
  abortFindPath();
  return pathTo(x, y, endAction, szMapName);
}

int LocalPlayer::internalPathTo(int x, int y, PathEndAction& endAction, const char* szMapName) {
  if (!mayLeave()) return 0;
  return pathTo(x, y, endAction, szMapName);
}

int LocalPlayer::pathTo(int x, int y, PathEndAction& endAction, const char* szMapName) {
  GameMap* pMap = sceneMap();
  // An empty or null map name means the current map.
  const std::string strMap = szMapName != nullptr ? szMapName : "";
  if (!strMap.empty() && strMap != pMap->getMapName()) {
    abortFindPath();
    DSLData* pCurrent = QZSceneProvider::getSceneById(pMap->getSceneId());
    DSLData* pTarget = QZSceneProvider::getSceneByName(strMap.c_str());
    if (pCurrent == nullptr || pTarget == nullptr) return 0;
    // Two names can lead to the same scene row. The walk is then planned on this map alone.
    if (pCurrent == pTarget) return pathTo(x, y, endAction, "");
    const engine::Point link = QZSceneProvider::findLinkPos(pCurrent, pTarget);
    if (link.x == -1) return 0;
    // For another map the player walks to the cell linking the two scenes. The mark keeps the
    // path's last node, as the player has to step onto that cell itself.
    endAction.isLinkPoint = true;
    if (pathTo(int(link.x), int(link.y), endAction, "") == 0) return 0;
    // The final goal is stored after the first leg has been accepted. abortFindPath clears
    // m_strTargetMap, so setting it earlier could lose it, and a refused leg leaves no goal
    // behind.
    m_strTargetMap = strMap;
    m_nFinalTargetX = x;
    m_nFinalTargetY = y;
    return 1;
  }
  if (m_bUnderPath) {
    // A request for the cell already being walked to keeps the path and replaces just what is done
    // on arrival.
    if (x == m_nPathTargetX && y == m_nPathTargetY) {
      m_EndAction = endAction;
      return 1;
    }
    abortFindPath();
  }
  if (x == getDestX() && y == getDestY()) {
    // The path is opened even though the player already stands there, because
    // targetLocationArrived reads m_EndAction and ends through abortFindPath, which does nothing
    // without a path under way.
    startPath(x, y, endAction, nullptr);
    targetLocationArrived();
    return 1;
  }
  // This kind of ride needs no nodes: moveOnPath steers straight at the target cell.
  if (isBarrierFreeRide()) {
    startPath(x, y, endAction, nullptr);
    return 1;
  }
  engine::Array* pPath = pMap->getPath(x, y, getDestX(), getDestY());
  if (pPath == nullptr) return 0;
  // Node 0 is the target's end of the path. Without it the player stops one node before the person
  // or monster and does not try to enter its cell.
  if (endAction.m_nAction == PathEndAction::kTalkOrFight && !endAction.isLinkPoint &&
      pPath->count() > 0)
    pPath->removeObjectAtIndex(0);
  startPath(x, y, endAction, pPath);  // takes the reference getPath gave
  const engine::Point target{float(x), float(y)};
  sendPathEvent(1, &target);
  return 1;
}

void LocalPlayer::startPath(int x, int y, const PathEndAction& endAction, engine::Array* pPath) {
  // The old nodes are released first, and from here on the player owns pPath. A null pPath is
  // allowed and means a path without nodes.
  releasePath();
  m_pPath = pPath;
  m_bUnderPath = true;
  m_bPathSuspended = false;
  m_nPathTargetX = x;
  m_nPathTargetY = y;
  m_EndAction = endAction;
}

// The nodes alone go; m_bUnderPath and the target stay. recoveryNextPathPoint relies on this to
// plan again to the same goal.
void LocalPlayer::releasePath() {
  if (m_pPath != nullptr) m_pPath->release();
  m_pPath = nullptr;
}

bool LocalPlayer::isAcrossPath() const {
  return m_bUnderPath && !m_strTargetMap.empty();
}

void LocalPlayer::abortFindPath() {
  // Without this check the scripts would be told of an end when no path was running.
  if (!m_bUnderPath) return;
  CombatHold<LocalPlayer> self(this);  // the handler may let go of the main player
  sendPathEvent(2, nullptr);
  m_bUnderPath = false;
  m_bPathSuspended = false;
  m_bChasePath = false;
  releasePath();
  m_strTargetMap.clear();
}

// The path and its nodes are kept while moveOnPath stands still. Map and cell are noted so that
// resumeFindPath can tell whether the player was moved meanwhile.
void LocalPlayer::suspendFindPath() {
  if (!m_bUnderPath || m_bPathSuspended) return;
  m_bPathSuspended = true;
  m_strSuspendMap = sceneMap()->getMapName();
  m_nSuspendX = getDestX();
  m_nSuspendY = getDestY();
}

void LocalPlayer::resumeFindPath() {
  if (!m_bUnderPath || !m_bPathSuspended) return;
  const bool bSameMap = m_strSuspendMap == sceneMap()->getMapName();
  // The player has not moved since, so the old nodes still fit and the walk just goes on.
  if (bSameMap && m_nSuspendX == getDestX() && m_nSuspendY == getDestY()) {
    m_bPathSuspended = false;
    return;
  }
  if (bSameMap && m_pPath != nullptr && m_pPath->count() > 0) {
    int nIndex = 0;
    if (recoveryNextPathPoint(nIndex) != nullptr) {
      m_bPathSuspended = false;
      return;
    }
    return;  // recovery re-planned (or left the path suspended)
  }
  // The end action and map name are copied because leaveFor aborts the old path, which clears
  // m_strTargetMap, and then stores a new end action.
  PathEndAction endAction = m_EndAction;
  if (isAcrossPath()) {
    const std::string strMap = m_strTargetMap;
    leaveFor(m_nFinalTargetX, m_nFinalTargetY, endAction, strMap.c_str());
  } else if (bSameMap) {
    const std::string strMap = m_strTargetMap;
    leaveFor(m_nPathTargetX, m_nPathTargetY, endAction, strMap.c_str());
  } else {
    // The target cell belonged to a map the player has left, so the path has no meaning any more.
    abortFindPath();
  }
}

// ---- following ----

bool LocalPlayer::moveOnPath() {
  // These conditions just hold the walk: false is returned but the path stays and can go on later.
  if (m_bPathSuspended || m_n163BuffCount > 0 || HasState(8)) return false;
  if (isBarrierFreeRide()) {
    if (getCurrentX() == m_nPathTargetX && getCurrentY() == m_nPathTargetY) {
      targetLocationArrived();
      return true;
    }
    return doMove(1, QZMathUtils::calcDirection(getCurrentX(), getCurrentY(), m_nPathTargetX,
                                                m_nPathTargetY)) != 0;
  }
  if (moveToNextPathPoint()) return true;
  // No next step could be made, so the path is given up and the scripts are told.
  abortFindPath();
  return false;
}

int LocalPlayer::moveToNextPathPoint() {
  if (m_pPath == nullptr) return 0;
  if (m_pPath->count() > 0) {
    // Node 0 is the end of the path. Being on its cell, or having no nodes left, counts as
    // arrived.
    const ASPathNode* pEnd = static_cast<const ASPathNode*>(m_pPath->objectAtIndex(0));
    if (getCurrentX() != pEnd->x || getCurrentY() != pEnd->y) {
      int nIndex = 0;
      const ASPathNode* pNext = recoveryNextPathPoint(nIndex);
      if (pNext == nullptr) return 0;
      return doMove(1,
                    QZMathUtils::calcDirection(getCurrentX(), getCurrentY(), pNext->x, pNext->y));
    }
  }
  if (isAcrossPath()) return 1;  // the server's map change goes on from the link cell
  targetLocationArrived();
  return 1;
}

ASPathNode* LocalPlayer::recoveryNextPathPoint(int& nIndex) {
  // The index is looked up from the player's current cell at each step, so the path keeps no count
  // of its own progress. A negative result means the cell does not fit the path.
  const int n = PathSteps::nextNodeIndex(m_pPath, getCurrentX(), getCurrentY());
  if (n >= 0) {
    nIndex = n;
    return static_cast<ASPathNode*>(m_pPath->objectAtIndex(unsigned(n)));
  }
  // Pushed off the path: plan again from here.
  suspendFindPath();
  // -1 matches no cell, so resumeFindPath cannot take the player for unmoved. With the nodes
  // released it also skips its search for a node, which would lead back here, and plans anew.
  m_nSuspendX = -1;
  releasePath();
  resumeFindPath();
  if (m_bUnderPath && m_pPath != nullptr && m_pPath->count() > 0) {
    nIndex = 0;
    return static_cast<ASPathNode*>(m_pPath->objectAtIndex(0));
  }
  return nullptr;
}

void LocalPlayer::targetLocationArrived() {
  // A copy is used because the steps below run script handlers, which may set another end action.
  const PathEndAction endAction = m_EndAction;
  QZGameWorld* pWorld = world();
  switch (endAction.m_nAction) {
    case PathEndAction::kPickUp:
    case PathEndAction::kPickUpAndFight:
      // With automatic pick-up the arrival on the cell has asked already.
      if (AutoPick == 0 && !getLocalLogic()) {
        // The item may have been taken during the walk; the server is asked just if it is still
        // known.
        if (MapDropItemPacket* pItem = pWorld->getDropItemById(endAction.m_nItemId)) {
          QZMsgSender::sendPickupDropItem(endAction.m_nItemId);
          pItem->setPickupTime(qzAppTime());
        }
      }
      if (endAction.m_nAction == PathEndAction::kPickUpAndFight) {
        if (LocalPlayer* pMain = getMainPlayer()) pMain->startAutoFight();
      }
      break;
    case PathEndAction::kFightActor:
      // If the actor is gone, the path ends without a fight.
      if (BaseActor* pActor = pWorld->findActor(endAction.m_nTargetRecog)) {
        BaseActor::setSelectedActor(pActor);
        startAutoFight();
      }
      break;
    case PathEndAction::kTalkOrFight:
      // An NPC of that name has priority and is talked to. Otherwise the nearest target of the
      // name is selected and automatic fighting starts with that name.
      if (BaseActor* pNpc = pWorld->findNPCByName(endAction.m_szName.c_str())) {
        BaseActor::setSelectedActor(pNpc);
        QZMsgSender::sendTalkToNPC(pNpc->getServerRecog(), "");
      } else if (BaseActor* pActor = pWorld->getNearestNamedTarget(endAction.m_szName.c_str())) {
        BaseActor::setSelectedActor(pActor);
        if (LocalPlayer* pMain = getMainPlayer()) pMain->startautoFightWith(pActor->getCharName());
      } else {
        QZSingleton<QZLog>::get_instance().debug(
            " ... PE_ACT_TALKNPC_OR_ATTACKMON  not find entity by name: %s",
            endAction.m_szName.c_str());
      }
      break;
    case PathEndAction::kAutoFight:
      startAutoFight();
      break;
    default:
      break;
  }
  abortFindPath();
}

// ---- cells and camera ----

void LocalPlayer::onSetCurrentXY(int x, int y) {
  Human::onSetCurrentXY(x, y);
  GameMap* pMap = sceneMap();
  // During a sprint the map's position is left alone; onEndSprint sets it once for the final cell.
  if (!m_bSprinting) pMap->setCurrentPosition(x, y);
  QZGameWorld* pWorld = world();
  pWorld->checkEnetityVisible();
  if (AutoPick != 0 && !isDied() && !getLocalLogic()) {
    if (MapDropItemPacket* pItem = pWorld->getDropItemByXY(int16_t(x), int16_t(y))) {
      QZMsgSender::sendPickupDropItem(pItem->getDropId());
      pItem->setPickupTime(qzAppTime());
    }
  }
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(QZ_LOCAL_POSCHANGED);
  sendPathEvent(19, nullptr);
}

void LocalPlayer::setNewXY(int x, int y) {
  // Setting the same cell again must not play the step sound or tell the listeners.
  if (x == getCurrentX() && y == getCurrentY()) return;
  Human::setNewXY(x, y);
  GameSounds::getInstance()->playSound(kStepSound);
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(QZ_LOCAL_POSCHANGED);
  sendPathEvent(19, nullptr);
  world()->checkEnetityVisible();
}

void LocalPlayer::setPosition(const engine::Point& point) {
  Human::setPosition(point);
  followWithCamera(point);
}

void LocalPlayer::followWithCamera(const engine::Point& point) {
  GameMap* pMap = sceneMap();
  // The point is shifted by half a cell: with cells 60 wide and 40 high, (600, 400) centres the
  // view on (570, 420).
  pMap->setDisplayOffsetFromCenter(point.x - pMap->getMapCellWidth() / 2,
                                   point.y + pMap->getMapCellHeight() / 2);
}

void LocalPlayer::onUpdateJumpOffset(const engine::Point& point) {
  setPosition(point);
}

void LocalPlayer::onEndJump() {
  // Without jump points there is no jump to end, so neither the base class nor the map is touched.
  if (m_vJumpPoints.empty()) return;
  Human::onEndJump();
  sceneMap()->forceUpdateDisplayOffset();
}

int LocalPlayer::onRunSprint() {
  return Human::onRunSprint();
}

void LocalPlayer::onEndSprint() {
  CombatHold<LocalPlayer> self(this);  // the path's end is told to the scripts
  abortFindPath();
  stopAction();
  Human::onEndSprint();
  // This makes up for the updates that onSetCurrentXY left out while sprinting.
  sceneMap()->setCurrentPosition(getCurrentX(), getCurrentY());
}

void LocalPlayer::setMoveSpeed(uint32_t nSpeed) {
  Human::setMoveSpeed(nSpeed);
  // A continuous move already running is started again after the base class has the new speed.
  if (getNewMoveing()) startNewMove(m_nPassiveDir);
}

void LocalPlayer::updateActorState() {
  Human::updateActorState();
  // States 8 and 9 end a continuous move that began before they were set; without this it would
  // run on.
  if (getNewMoveing() && (HasState(8) || HasState(9))) {
    stopNewMove();
    setAction(0, getDirection());
  }
  sendPathEvent(7, nullptr);
}
