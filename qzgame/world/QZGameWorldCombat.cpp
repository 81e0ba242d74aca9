// Category 0: fighting and its side effects (skills prepared and cast,
// normal hits, misses, leaps, knock-backs, rapid moves, deaths, effects,
// lost targets, quest marks, names, screen shakes).
#include "platform/engine/Array.h"
#include "platform/engine/Number.h"
#include "platform/engine/String.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/actor/ActorMessage.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZTableNumber.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZWorldBody.h"

using qzworld::field;
using qzworld::handOver;
using qzworld::id64;

namespace {

// With no app object the answer is true, so effects show by default. addActorEffect and
// addSceneEffect ask this before they read anything, and drop the whole message when the answer is
// false.
bool showSkillEffect() {
  return g_pCoreApp == nullptr || g_pCoreApp->getShowSkillEffect();
}

// Sound id 0 stands for no sound, so callers can pass the id from the message without testing it.
void playEffectSound(int nSound) {
  if (nSound != 0) GameSounds::getInstance()->playEffectSound(nSound, 2);
}

// The steps of the skill's sub-level: row skill id of "skill", its
// "skillSubLevel" array, level 0 and levels past the last meaning the last.
engine::Array* skillSteps(uint16_t wSkill, uint8_t btLevel) {
  // Created before any lookup, so each early return hands back an empty array and never null.
  // doActivateSkill relies on this when it passes the result straight to handOver.
  engine::Array* pSteps = engine::Array::create();
  QZCBPReader* pReader = QZGameDataProvider::shareInstance()->getDataProvider(CBP_SKILL);
  DSLData* pRoot = pReader != nullptr ? pReader->getDSLData() : nullptr;
  if (pRoot == nullptr || !pRoot->isValid()) return pSteps;
  DSLData* pRow = pRoot->getObjectByIndex(wSkill);
  DSLData* pLevels = pRow != nullptr ? pRow->getArrayData("skillSubLevel") : nullptr;
  const unsigned nLevels = pLevels != nullptr ? pLevels->getArraySize() : 0;
  // With no levels the clamp below would set nLevel to 0, and nLevel - 1 would wrap to a huge
  // index.
  if (nLevels == 0) return pSteps;
  unsigned nLevel = btLevel;
  // One unsigned test covers both ends. With 5 levels, level 3 gives 2 and stays, so index 2 is
  // read; level 9 gives 8 and becomes 5; level 0 wraps to 4294967295 and also becomes 5, so index
  // 4 is read.
  if (unsigned(nLevel - 1) >= nLevels) nLevel = nLevels;
  DSLData* pSub = pLevels->getObjectByIndex(int(nLevel - 1));
  DSLData* pActions = pSub != nullptr ? pSub->getArrayData("actions") : nullptr;
  const unsigned n = pActions != nullptr ? pActions->getArraySize() : 0;
  for (unsigned i = 0; i < n; ++i) {
    DSLData* pEntry = pActions->getObjectByIndex(int(i));
    // Null entries are passed over, so the array can hold fewer steps than the table has actions.
    if (pEntry == nullptr) continue;
    SkillAction* pStep = new SkillAction(qzTrunc<uint8_t>(pEntry->getNumber("act")),
                                         qzTrunc<uint16_t>(pEntry->getNumber("effect")));
    const uint8_t btType = qzTrunc<uint8_t>(pEntry->getNumber("type"));
    // A type of 0 in the table is stored as 1, so no step built here carries 0.
    pStep->m_btEffectType = btType != 0 ? btType : 1;
    pSteps->addObject(pStep);
    // Gives up the reference that came with new, once the array has the step.
    pStep->release();
  }
  return pSteps;
}

}  // namespace

void QZGameWorld::doPrepareSkill(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  const uint8_t btDir = field<unsigned char>(pBody);
  const uint32_t dwSkill = field<unsigned int>(pBody);
  // The mask clears the top bit, so the conversion to int can't give a negative number: 0x80000005
  // is sent as 5.
  pActor->postActionMessage(20014, 0, 0, btDir,
                            handOver(engine::Integer::create(int(dwSkill & 0x7FFFFFFF))));
}

// The body names only the skill and its level; the steps come from the local skill table. An
// unknown actor ends the method before the table is read or the sound is played.
void QZGameWorld::doActivateSkill(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  const uint16_t wSkill = field<unsigned short>(pBody);
  const uint8_t btLevel = field<unsigned char>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  const int nSound = field<int>(pBody);
  pActor->postActionMessage(20003, 0, 0, btDir, handOver(skillSteps(wSkill, btLevel)));
  playEffectSound(nSound);
}

void QZGameWorld::addActorEffect(QZStreamBuffer* pBody) {
  if (!showSkillEffect()) return;
  const unsigned long long qwSource = id64(pBody);
  const unsigned long long qwTarget = id64(pBody);
  const uint8_t btKind = field<unsigned char>(pBody);
  const uint16_t wEffect = field<unsigned short>(pBody);
  const uint32_t dwParam = field<unsigned int>(pBody);
  // The ids were read in separate statements because C++ doesn't fix the order in which arguments
  // are evaluated; reading them inside this call could swap source and target. The target goes
  // first here, although the body has the source first.
  addEffectToActor(btKind, wEffect, dwParam, findActor(qwTarget), findActor(qwSource));
}

void QZGameWorld::doLeapAttack(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  // Read as signed 16 bits, so 0xFFFF becomes -1, while doActorDie's neighbours such as
  // catchActorCollect read their cells as unsigned.
  const int16_t x = field<short>(pBody);
  const int16_t y = field<short>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  const int16_t nValue = field<short>(pBody);
  pActor->postActionMessage(20013, x, y, btDir, handOver(engine::Integer::create(nValue)));
}

void QZGameWorld::doNormalHit(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  const uint8_t btAct = field<unsigned char>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  const uint16_t wEffect = field<unsigned short>(pBody);
  const int nSound = field<int>(pBody);
  // The two parameters that hold x and y in movement messages carry the action and the effect
  // here.
  pActor->postActionMessage(20016, btAct, wEffect, btDir);
  playEffectSound(nSound);
}

void QZGameWorld::catchAttackMissed(QZStreamBuffer* pBody) {
  if (BaseActor* pActor = findActor(id64(pBody))) pActor->postActorMessage(60, 0, 0, 0);
}

void QZGameWorld::catchRapidMove(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  const uint16_t wFromX = field<unsigned short>(pBody);
  const uint16_t wFromY = field<unsigned short>(pBody);
  const uint16_t wToX = field<unsigned short>(pBody);
  const uint16_t wToY = field<unsigned short>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  // The path is sent as a list of directions, one for each cell. From (10, 10) to (13, 10) the
  // list gets three entries; when start and end are the same cell it stays empty and the message
  // is still posted.
  engine::Array* pDirs = engine::Array::create();
  engine::Point cur(wFromX, wFromY);
  const engine::Point to(wToX, wToY);
  // Each step closes at least one axis by one cell, so the walk ends after
  // at most 65,535 steps.
  while (cur.x != to.x || cur.y != to.y) {
    const int d = QZMathUtils::calcForwardDirection(cur, to);
    pDirs->addObject(engine::Integer::create(d));
    // Advances by the direction just stored, so replaying the list from the start cell leads to
    // the end cell.
    cur = QZMathUtils::calcForwardPosition(cur, d, 1);
  }
  // Only the start cell goes out as a position; the end is implied by the list. btDir comes from
  // the body and is separate from the directions of the path.
  pActor->postActionMessage(20009, wFromX, wFromY, btDir, handOver(pDirs));
}

void QZGameWorld::addSceneEffect(QZStreamBuffer* pBody) {
  if (!showSkillEffect()) return;
  const unsigned long long qwActor = id64(pBody);
  const uint8_t btKind = field<unsigned char>(pBody);
  const uint16_t wEffect = field<unsigned short>(pBody);
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  const uint32_t dwParam = field<unsigned int>(pBody);
  const uint8_t btSource = field<unsigned char>(pBody);
  // Hands the values to the overload of the same name. The actor is passed as an id and isn't
  // looked up here.
  addSceneEffect(qwActor, btKind, wEffect, x, y, dwParam, btSource);
}

void QZGameWorld::catchNPCQuestState(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  const uint8_t btState = field<unsigned char>(pBody);
  if (BaseActor* pActor = findActor(qwId)) pActor->postActorMessage(1151, btState, 0, 0);
}

void QZGameWorld::catchLostTarget(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  BaseActor* pSelected = BaseActor::getSelectedActor();
  const unsigned long long qwSelected = pSelected != nullptr ? pSelected->getServerRecog() : 0;
  const bool bMain = getMainPlayer() != nullptr && getMainPlayer()->getServerRecog() == qwId;
  // The selection is dropped when the lost target is the selected actor, or when the id is the
  // main player's own. With nothing selected qwSelected is 0, and a match then only clears an
  // empty selection.
  if (qwId == qwSelected || bMain) BaseActor::setSelectedActor(nullptr);
}

void QZGameWorld::doActorDie(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  // Has to be read even though the death message doesn't use it, because the sound id follows it
  // in the body.
  const unsigned long long qwKiller = id64(pBody);
  BaseActor* pActor = findActor(qwId);
  // An unknown actor also means no sound, since the sound is read and played only after this
  // check.
  if (pActor == nullptr) return;
  pActor->postActionMessage(20006, 0, 0, 0);
  playEffectSound(field<int>(pBody));
  (void)findActor(qwKiller);
}

void QZGameWorld::catchActorCollect(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  // The last field can be read inside the call because it is the only read there; x and y need
  // their own statements to keep the body's order.
  pActor->postActionMessage(20008, x, y, field<unsigned char>(pBody));
}

void QZGameWorld::catchActorNameColorChange(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  pActor->postActorMessage(656, field<int>(pBody), 0, 0);
}

void QZGameWorld::removeActorEffect(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  (void)field<unsigned char>(pBody);  // reserved
  const uint16_t wEffect = field<unsigned short>(pBody);
  // Doesn't ask showSkillEffect, so effects that were started earlier can still be removed after
  // the display is turned off.
  if (BaseActor* pActor = findActor(qwId)) pActor->removeSkillEffectByID(wEffect);
}

void QZGameWorld::changeShowName(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  pActor->postActorMessage(43, 0, 0, 0, handOver(engine::String::create(qzworld::text(pBody))));
}

void QZGameWorld::catchScreenShake(QZStreamBuffer* pBody) {
  const uint16_t wStrength = field<unsigned short>(pBody);
  const uint16_t wDuration = field<unsigned short>(pBody);
  // The body holds a single strength, which is given for both of the first two arguments.
  GameMap::shareInstance()->shake(wStrength, wStrength, wDuration);
}

void QZGameWorld::doUnderAttackFly(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  (void)field<unsigned short>(pBody);  // not used
  (void)field<unsigned short>(pBody);
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  pActor->postActionMessage(20020, x, y, btDir);
  // Monsters get this second message as well, posted after the knock-back itself; other actors get
  // only the first.
  if (pActor->isMonster()) pActor->postActionMessage(20022, 0, 0, 0);
}

void QZGameWorld::doActionResult(QZStreamBuffer* pBody) {
  LocalPlayer* pPlayer = LocalPlayer::getMainPlayer();
  // While local logic is on, the answer is ignored and the body stays unread.
  if (pPlayer == nullptr || LocalPlayer::getLocalLogic()) return;
  const uint8_t btResult = field<unsigned char>(pBody);
  const uint8_t btAction = field<unsigned char>(pBody);
  const uint8_t btSkillCheck = field<unsigned char>(pBody);
  const bool bHasValue = field<unsigned char>(pBody) != 0;
  // The value is in the body only when the flag before it is non-zero; otherwise 0 is used and
  // nothing more is read.
  const uint32_t dwValue = bHasValue ? field<unsigned int>(pBody) : 0;
  // btResult counts only when btSkillCheck is non-zero. Check 0 with result 0 is accepted, check 1
  // with result 1 is accepted with the last argument true, and check 1 with result 0 is refused.
  if (btSkillCheck == 0)
    pPlayer->actionAccepted(btAction, dwValue, false);
  else if (btResult != 0)
    pPlayer->actionAccepted(btAction, dwValue, true);
  else
    pPlayer->actionRefused();
}
