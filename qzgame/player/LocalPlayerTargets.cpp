// The local player's targets: whom it may attack, the selected target it
// pursues (one step when close, a chase path when far), automatic fighting
// with its target choice and wandering, and the actors around it.
#include <cstdlib>

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/QZSceneProvider.h"
#include "qzgame/player/AttackModes.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "qzgame/world/QZGameWorld.h"

namespace {

// Upper limit of cells flanerieMove tests in one call; if none fits, the player stays where it is.
constexpr int kWanderTries = 30;

QZGameWorld* world() {
  return QZGameWorld::shareInstance();
}

void sendFightEvent(int nEvent) {
  callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "i>", nEvent);
}

// A monster without config or flags table counts as attackable.
bool denyBeAttack(const BaseActor* pActor) {
  DSLData* pFlags = pActor->getMonsterConfig() != nullptr
                        ? pActor->getMonsterConfig()->getTableData("flags")
                        : nullptr;
  return pFlags != nullptr && pFlags->getBool("DenyBeAttack");
}

AttackModes::Side sideOf(Human* pHuman) {
  return AttackModes::Side{pHuman->getTeamID(), pHuman->getGuildName(), pHuman->getNameColor()};
}

}  // namespace

// ---- whom to attack ----

bool LocalPlayer::isAttackTarget(BaseActor* pActor) {
  if (pActor == nullptr || pActor == this || pActor->isDied()) return false;
  const int nRace = pActor->getRace();
  // Actors of these races are never targets, nor is one without hit points, even if it is not yet
  // marked as died.
  if (nRace == 15 || nRace == 2 || nRace == 22 || pActor->getHP() <= 0) return false;
  if ((getSwimming() || getSwimmingKiss()) && nRace == 12) return false;
  // With local logic CanAttack decides alone; the master, team and attack mode rules below are not
  // asked.
  if (getLocalLogic()) return CanAttack(pActor, nullptr, false);
  if (pActor->isMonster() && denyBeAttack(pActor)) return false;
  if (nRace != 0) {
    if (!pActor->isSelectAble()) return false;
    const std::string strMaster = pActor->getMasterName();
    // Without a master any race but 21 may be attacked. Race 12 is accepted here whatever its
    // master.
    if (strMaster.empty() || nRace == 12) return nRace != 21;
    if (strMaster == getCharName()) return false;
    BaseActor* pMaster = world()->findHumanByName(strMaster.c_str());
    // A follower is judged by its master through the same rules, so a teammate's follower is
    // spared wherever the teammate is. If the master is not found, the follower may be attacked.
    return pMaster == nullptr || isAttackTarget(pMaster);
  }
  Human* pOther = dynamic_cast<Human*>(pActor);
  if (pOther == nullptr) return false;
  // A player in state 13 can be attacked just by others in state 13, and then the team alone
  // decides. The attack mode is not used.
  if (pActor->HasState(13)) {
    if (!HasState(13)) return false;
    return AttackModes::otherTeam(getTeamID(), pOther->getTeamID());
  }
  return AttackModes::allows(m_nAttackMode, sideOf(this), sideOf(pOther));
}

int LocalPlayer::checkAroundActorCount(int n) {
  static const int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                     {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
  QZGameWorld* pWorld = world();
  int nCount = 0;
  for (const auto& o : kOffsets) {
    const int x = getDestX() + o[0], y = getDestY() + o[1];
    // A negative cell must be skipped before the cast: -1 would become 65535 as uint16_t.
    if (x < 0 || y < 0) continue;
    BaseActor* pActor = pWorld->findActorByXY(uint16_t(x), uint16_t(y));
    // Counting ends as soon as n targets are found, so the result is a yes or no and not the
    // count.
    if (pActor != nullptr && isAttackTarget(pActor) && ++nCount >= n) return 1;
  }
  return 0;
}

BaseActor* LocalPlayer::setAttackTarget(BaseActor* pActor, bool bStop) {
  CombatHold<LocalPlayer> self(this);  // a stopped path's end is told to the scripts
  // The stop happens before the actor is checked, so a null actor with bStop set just halts the
  // player.
  if (bStop) {
    stopAction();
    abortFindPath();
  }
  if (pActor == nullptr || pActor->isDied() || isStalling()) return nullptr;
  // A newly selected actor breaks off a skill being sung for the old one. Choosing the same actor
  // again lets the singing go on.
  if (pActor != BaseActor::getSelectedActor()) {
    BaseActor::setSelectedActor(pActor);
    onBreakSkillPreparative();
  }
  m_bAttackTarget = true;
  return pActor;
}

// ---- automatic fighting ----

void LocalPlayer::startAutoFight() {
  if (m_bAutoFighting) return;
  m_bAutoFighting = true;
  m_nFightSkillIndex = 0;
  sendFightEvent(10);
}

void LocalPlayer::startautoFightWith(const std::string& strName) {
  // The name is added even if automatic fighting already runs, in which case startAutoFight does
  // nothing more.
  m_vMonsterNames.push_back(strName);
  startAutoFight();
}

void LocalPlayer::stopAutoFight() {
  if (!m_bAutoFighting) return;
  // The flag is cleared before the scripts hear of the path's end, so a stop called from their
  // handler returns at once.
  m_bAutoFighting = false;
  m_vMonsterNames.clear();
  {
    CombatHold<LocalPlayer> self(this);  // the path's end is told to the scripts
    abortFindPath();
    stopAction();
  }
  sendFightEvent(11);
}

void LocalPlayer::autoFight() {
  QZGameWorld* pWorld = world();
  BaseActor* pSelected = BaseActor::getSelectedActor();
  // A valid selected target has priority over drops and new targets. The pursuit is just switched
  // on again if it was off.
  if (pSelected != nullptr && isAttackTarget(pSelected)) {
    if (!m_bAttackTarget) setAttackTarget(pSelected, false);
    return;
  }
  if (m_bAttackTarget && pSelected != nullptr && pSelected->getHP() > 0) return;
  BaseActor::setSelectedActor(nullptr);
  if (MapDropItemPacket* pItem = pWorld->getNearestDropPacket(false)) {
    // The stop must come before leaveFor, because it aborts the current path. Fighting starts
    // again on arrival through kPickUpAndFight; the monster names are cleared by the stop.
    stopAutoFight();
    PathEndAction endAction;
    endAction.m_nAction = PathEndAction::kPickUpAndFight;
    endAction.m_nItemId = pItem->getDropId();
    leaveFor(pItem->getCurrentX(), pItem->getCurrentY(), endAction, "");
    return;
  }
  BaseActor* pTarget = pWorld->getNearestTarget(
      m_nAttackMode != 0, engine::Point(), engine::Point(), &m_vMonsterNames, &excludedRaces());
  if (pTarget != nullptr && pTarget->getMonPosition() != 5) setAttackTarget(pTarget, false);
  if (m_bAttackTarget && BaseActor::getSelectedActor() != nullptr) return;
  // Wandering starts when nothing was found and no path is running, so a walk under way is not
  // replaced at each call.
  if (!m_bUnderPath) flanerieMove();
}

// Race 12 is collected and not fought, so the automatic choice leaves it out. The list is static,
// so its address stays valid for the search.
const std::vector<int>& LocalPlayer::excludedRaces() {
  static const std::vector<int> kRaces{12};
  return kRaces;
}

void LocalPlayer::flanerieMove() {
  const uint32_t dwNow = getTime();
  uint32_t t = dwNow;
  GameMap* pMap = GameMap::shareInstance();
  const std::string strScene = pMap->getMapName();
  for (int i = 0; i < kWanderTries; ++i) {
    // Each coordinate falls between 20 below and 19 above the player's. With t = 1000, x gets 100
    // % 40 = 20, an offset of 0, and y gets 62 % 40 = 22, an offset of +2. The next try adds 1000
    // % 328 = 16, and t = 1016 gives +1 and +3.
    const uint32_t x = uint32_t(getDestX()) - 20u + (t / 10u) % 40u;
    const uint32_t y = uint32_t(getDestY()) - 20u + (t / 16u) % 40u;
    // Teleport cells are passed over so that wandering does not lead off the map.
    if (!QZSceneProvider::getTeleportByXY(strScene.c_str(), int16_t(x), int16_t(y)) &&
        pMap->isMoveable(int(x), int(y))) {
      PathEndAction endAction;
      endAction.m_nAction = PathEndAction::kAutoFight;
      leaveFor(int(x), int(y), endAction, "");
      return;
    }
    t += dwNow % 328u;
  }
}

// ---- pursuing the selected actor ----

void LocalPlayer::tryAttackActor(BaseActor* pActor) {
  const int tx = pActor->getDestX(), ty = pActor->getDestY();
  const engine::Point own{float(getDestX()), float(getDestY())};
  const engine::Point target{float(tx), float(ty)};
  const int nDir = QZMathUtils::calcForwardDirection(own, target);
  const bool bAttackable = isAttackTarget(pActor);
  int nReach = 1;
  // Race 12 is collected without a skill, so reach 1 holds and no script is asked.
  QZUserSkill* pSkill = pActor->getRace() == 12 ? nullptr : getAttackSkill();
  if (pSkill != nullptr) {
    nReach = skillReach(pSkill);
  } else if (pActor->getRace() != 12) {
    if (!canNormHit()) return;
    if (!bAttackable || m_nDenyAttackStateCount > 0) {
      stopAction();
      return;
    }
  }
  const int dx = std::abs(getDestX() - tx), dy = std::abs(getDestY() - ty);
  // Both axes are compared on their own, so a diagonal neighbour with dx = 1 and dy = 1 is within
  // reach 1.
  if (dx > nReach || dy > nReach) {
    const int nChaseNodes = m_bChasePath && m_pPath != nullptr ? int(m_pPath->count()) : 0;
    // Close targets are approached by a single step without planning: dx = 2 and dy = 1 at reach 1
    // comes here. A chase path with more than two nodes left is followed instead, since it leads
    // around something.
    if (dx <= 2 && dy <= 2 && nChaseNodes <= 2) {
      abortFindPath();
      doMove(1, nDir);
      return;
    }
    // The target has moved since the chase was planned, so the old path is dropped and a new one
    // is planned below.
    if (m_bChasePath && (m_nPathTargetX != tx || m_nPathTargetY != ty)) abortFindPath();
    if (!m_bChasePath) {
      m_bChasePath = true;
      PathEndAction endAction;
      endAction.m_nAction = PathEndAction::kFightActor;
      endAction.m_nTargetRecog = pActor->getServerRecog();
      if (internalPathTo(tx, ty, endAction, "")) {
        m_bAttackTarget = true;
      } else {
        m_bAttackTarget = false;
        m_bChasePath = false;
      }
    }
    if (m_bUnderPath) moveOnPath();
    return;
  }
  // Standing on the target's own cell gives no direction to hit, so isMovable takes a step to a
  // neighbouring cell first.
  if (dx == 0 && dy == 0) {
    isMovable();
    return;
  }
  if (m_bChasePath) abortFindPath();
  doAttackTarget(nDir, pActor, pSkill);
  if (!bAttackable) stopAction();
}

void LocalPlayer::doAttackTarget(int nDir, BaseActor* pActor, QZUserSkill* pSkill) {
  if (pActor->getRace() == 12) {
    m_qwHitTarget = pActor->getServerRecog();
    rawSetNextAction(ACT_COLLECT, uint32_t(nDir));
  } else if (pSkill != nullptr) {
    // The zero point means no cell was chosen, so the skill is aimed at the actor.
    prepareSkill(nDir, pActor, pSkill, engine::Point());
  } else {
    m_qwHitTarget = pActor->getServerRecog();
    rawSetNextAction(ACT_ATTACK, uint32_t(nDir));
  }
}
