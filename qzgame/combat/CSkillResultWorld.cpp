// The kinds that act on the world around the actors: an AI's new target,
// summoned monsters, a shaking map, a monster's shout, a burning cell, a
// changed model and a sound.
#include <cstdint>

#include "common/base/QZSingleton.h"
#include "common/base/QZStreamBuffer.h"
#include "common/encrypt/wrand.h"
#include "common/log/QZLog.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/combat/CSkillResult.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZFire.h"

namespace {

constexpr uint16_t kSoundMessage = 70;
// Far above any real row; one row cannot ask for more summons in one result.
constexpr int32_t kMaxSummons = 100;
// Limits the random search of each summon, so an area without a free cell ends in a log line and
// not in an endless loop.
constexpr int kCellAttempts = 10000;
constexpr uint32_t s_nFireMaxTime = 300000;

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// Takes 64-bit coordinates because a centre plus an offset can be negative or very large. Values
// outside 16 bits are refused before they are narrowed for the map.
bool moveable(int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return false;
  return GameMap::shareInstance()->isMoveable(int(x), int(y));
}

}  // namespace

// The result works against the usual direction: the target's AI is told to attack the caster. The
// two must be different actors.
int CSkillResult::SetAttackTarget(tagSkillResultParam* pParam) {
  if (pParam->targetId == 0 || pParam->casterId == 0) return 0;
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!target || !caster || target.get() == caster.get() || !target->getAIType()) return 0;
  // The AI flag without an AI (the local player, a monster without "ai"
  // row) leaves the target alone.
  if (target->GetAI() != nullptr) target->GetAI()->AttackStart(caster.get());
  return 0;
}

int CSkillResult::MobEntity(tagSkillResultParam* pParam) {
  DSLData* pRow = pParam->resultRow;
  if (pParam->x == 0 || pParam->y == 0 || pParam->targetId == 0) return 0;
  const int32_t nKind = CombatRow::i32(pRow, "buffType");
  if (nKind == 0 || nKind == 2) return 0;
  const int32_t nMonster = CombatRow::i32(pRow, "id");
  int32_t nCount = CombatRow::i32(pRow, "value");
  if (nCount > kMaxSummons) {
    log().error(" ... Skill MobEntity count %d above %d, skillid=%d", nCount, kMaxSummons,
                pParam->skillId);
    nCount = kMaxSummons;
  }
  const int64_t nRadius = CombatRow::i32(pRow, "rate");
  // These two columns hold the x and y of a fixed cell for this kind. Both must be non-zero to
  // count; otherwise the cast point is the centre.
  const int64_t fx = CombatRow::i32(pRow, "timeRate"), fy = CombatRow::i32(pRow, "effectId");
  const bool bFixed = fx != 0 && fy != 0;
  const int64_t bx = bFixed ? fx : pParam->x, by = bFixed ? fy : pParam->y;
  int64_t lx = 0, ly = 0;  // the last cell taken in this result
  for (int32_t i = 0; i < nCount; ++i) {
    bool bFound = false;
    if (nRadius > 0) {
      // The span covers the centre and the radius on both sides. A radius of 3 gives a span of 7,
      // and draws from 0 to 6 become offsets from -3 to 3.
      const uint32_t nSpan = uint32_t(2 * nRadius + 1);
      for (int a = 0; a < kCellAttempts && !bFound; ++a) {
        // Each summon draws its own cell and isn't compared with earlier ones. The 64-bit sum may
        // leave the map, which moveable turns into another attempt.
        const int64_t x = bx + int64_t(wrand(nSpan)) - nRadius;
        const int64_t y = by + int64_t(wrand(nSpan)) - nRadius;
        if (moveable(x, y)) {
          lx = x;
          ly = y;
          bFound = true;
        }
      }
    } else if (bFixed && moveable(fx, fy)) {
      lx = fx;
      ly = fy;
      bFound = true;
    }
    // Success leaves through continue, so the log line below is reached both when no cell was
    // found and when creation returned null. One failure doesn't stop the remaining summons.
    if (bFound && nKind == 1 &&
        CombatWorld::createEntityByConfig(nMonster, int(lx), int(ly)) != nullptr)
      continue;
    if (bFound && nKind != 1) continue;
    log().error(" ... Skill MobEntity Error,position error,skillid=%d,mid=%d,x=%d,y=%d",
                pParam->skillId, nMonster, int(lx), int(ly));
  }
  return 0;
}

int CSkillResult::ScreenShake(tagSkillResultParam* pParam) {
  // The low 16 bits of "rate" serve as both amplitude arguments, so a rate of 65541 shakes with 5.
  const int nAmplitude = int(CombatRow::u32(pParam->resultRow, "rate") & 0xFFFF);
  GameMap::shareInstance()->shake(nAmplitude, nAmplitude,
                                  CombatRow::u32(pParam->resultRow, "value"));
  return 0;
}

// The row's id is an index into the "monstersay" table. Kinds outside 1 to 10 are refused before
// the table is opened.
int CSkillResult::Shout(tagSkillResultParam* pParam) {
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!caster) return 0;
  const int32_t nKind = CombatRow::i32(pParam->resultRow, "buffType");
  if (nKind < 1 || nKind > 10) return 0;
  const int32_t nLine = CombatRow::i32(pParam->resultRow, "id");
  int32_t nTime = CombatRow::i32(pParam->resultRow, "value");
  if (nTime == 0) nTime = 128;
  QZCBPReader* pTable = QZGameDataProvider::shareInstance()->getDataProvider("monstersay");
  // A missing table or root passes null along the chain, so the single test on szText covers these
  // cases as well as an unknown line.
  DSLData* pRoot = pTable != nullptr ? pTable->getDSLData() : nullptr;
  const char* szText = pRoot != nullptr ? pRoot->getStringByIndex(nLine) : nullptr;
  if (szText == nullptr) return 0;  // no such line: nothing to say
  caster->doSayMessage(nKind, szText, nTime, 0, 0);
  return 0;
}

// A rate of zero or less lights no fire. The caster must exist, because its attack lengthens the
// burning and it is handed on to CreateFire.
int CSkillResult::MobFire(tagSkillResultParam* pParam) {
  DSLData* pRow = pParam->resultRow;
  const int32_t nRate = CombatRow::i32(pRow, "rate");
  if (nRate <= 0) return 0;
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!caster) return 0;
  // A share of the caster's maximum magic attack is added to the row's interval. With timeParam
  // 5000, an attack of 60 and an interval of 3000, the fire lasts 3030. The limit below is applied
  // to this sum, not to the row's part alone.
  const int32_t nShare = qzTrunc<int32_t>(float(CombatRow::i32(pRow, "timeParam")) / 10000.0f *
                                          float(caster->getMaxMagicAtta()));
  uint32_t nDuration = qzTrunc<uint32_t>(float(nShare) + float(CombatRow::i32(pRow, "interval")));
  if (nDuration > s_nFireMaxTime) nDuration = s_nFireMaxTime;
  QZFire::CreateFire(pParam->x, pParam->y, caster.get(), CombatRow::i32(pRow, "id"), nDuration,
                     nRate, CombatRow::i32(pRow, "value"), 3000);
  return 0;
}

int CSkillResult::ChangeModel(tagSkillResultParam* pParam) {
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (!caster) return 0;
  QZActorProperty prop;
  // Only the model is filled in; the other fields keep what a new QZActorProperty starts with.
  prop.modelId = CombatRow::u32(pParam->resultRow, "id");
  caster->changePropertys(prop);
  return 0;
}

// The body is two 16-bit numbers, "value" before "id". Whoever reads the message relies on that
// order, so it must not be swapped.
int CSkillResult::doPlaySound(tagSkillResultParam* pParam) {
  QZStreamBuffer* pBody = QZStreamBuffer::alloc_buffer(0);
  if (pBody == nullptr) {
    log().error(" ... CSkillResult::doPlaySound without a buffer");
    return 0;
  }
  *pBody << uint16_t(CombatRow::u32(pParam->resultRow, "value"))
         << uint16_t(CombatRow::u32(pParam->resultRow, "id"));
  CombatWorld::sendWorldMessage(kSoundMessage, pBody);
  return 0;
}
