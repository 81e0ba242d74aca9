// Configuration, races, attack rules, buffs, death and script data events
// of the base actor.
#include <cstdarg>
#include <cstring>
#include <vector>

#include "common/base/QZSingleton.h"
#include "common/base/QZStreamBuffer.h"
#include "common/encrypt/wrand.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/actor/QZTableNumber.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CQueenAI.h"
#include "qzgame/combat/CTowerAI.h"
#include "qzgame/combat/CTrapAI.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatNumbers.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// While at least one buff of this type is held, the actor is drawn faded at kKeyBuffAlpha;
// onChangeKeyBuffCount keeps the tally.
constexpr int kKeyBuffType = 170;
constexpr int kKeyBuffAlpha = 125;

// Race numbers outside 0 to 22 belong to no set, so every predicate built on this answers false
// for them.
bool inSet(int nRace, std::initializer_list<int> races) {
  if (nRace < 0 || nRace > 22) return false;
  for (int r : races)
    if (r == nRace) return true;
  return false;
}

// A flag of the row's "flags" table; unset without the row or the table.
bool rowFlag(DSLData* pRow, const char* szFlag) {
  DSLData* pFlags = pRow ? pRow->getTableData("flags") : nullptr;
  return pFlags != nullptr && pFlags->getBool(szFlag);
}

// Unlike rowFlag, this and rowFloat dereference the row unchecked, so callers must rule out null
// first.
int rowInt(DSLData* pRow, const char* szKey) {
  return qzTruncInt(pRow->getNumber(szKey));
}

float rowFloat(DSLData* pRow, const char* szKey) {
  return float(pRow->getNumber(szKey));
}

// A missing list is accepted. Entries are cast without a check, so the list may hold nothing but
// BaseMagicEffect objects.
void stopAll(engine::Array* pEffects) {
  if (pEffects == nullptr) return;
  for (engine::Object* o : *pEffects) static_cast<BaseMagicEffect*>(o)->stopEffect();
}

// Uses up the caller's reference whether or not there is a core app to deliver to, so the buffer
// must not be touched after the call.
void sendWorldMessage(QZStreamBuffer* b) {
  if (g_pCoreApp != nullptr) g_pCoreApp->onServerMessage(b);
  b->release();
}

}  // namespace

// The arguments after the signature have to match its letters in number and type, since nothing
// checks them at compile time. The result is kept in a local so that va_end runs before the
// return.
int BaseActor::callGlobalLuaFunction_(const char* szFunction, const char* szSignature, ...) {
  va_list vl;
  va_start(vl, szSignature);
  int n = vcallGlobalLuaFunction(" ... error11 in callLuaFunction, calling '%s' : %s", szFunction,
                                 szSignature, vl);
  va_end(vl);
  return n;
}

// The signature changes with the buff: with one, the script gets event, actor and buff; without
// one, just event and actor. In this code 13 reports a buff added, 14 one renewed, 15 one being
// removed and 16 the end of a removal by type. The casts to void* give the variadic call the plain
// pointers that "p" stands for.
void BaseActor::sendDataEvent(int nEvent, QZDynamicBuff* pBuff) {
  if (pBuff != nullptr)
    callGlobalLuaFunction_("QZDataEventDispatcher_dispatchEvent", "ipp>", nEvent,
                           static_cast<void*>(this), static_cast<void*>(pBuff));
  else
    callGlobalLuaFunction_("QZDataEventDispatcher_dispatchEvent", "ip>", nEvent,
                           static_cast<void*>(this));
}

// ---- races ----

bool BaseActor::isMonster() const {
  // Race 21 is not in this set, which is why OnAttacked and CanAttack test for it separately.
  return inSet(m_nRace, {1, 12, 13, 15, 16, 18, 20, 22});
}

// Holds every race of isMonster and also 0, 4, 14 and 21.
bool BaseActor::isAnimal() const {
  return inSet(m_nRace, {0, 1, 4, 12, 13, 14, 15, 16, 18, 20, 21, 22});
}

bool BaseActor::isNonLive() const {
  return inSet(m_nRace, {3, 5, 9, 10, 11});
}

// Not the complement of isAnimal: races 2, 17 and 19, for instance, are in neither set. Race 5 is
// shared with isNonLive.
bool BaseActor::isNonAnimal() const {
  return inSet(m_nRace, {5, 6, 7, 8});
}

bool BaseActor::isAttackImmune() const {
  return inSet(m_nRace, {12, 13});
}

// Race 4 is in this set but not in isMonster's, so a true result does not imply a monster.
bool BaseActor::isAllDirMonster() const {
  return inSet(m_nRace, {4, 20});
}

// Race 0 stays selectable even after it has disappeared, race 9 never is, and the others are until
// they disappear.
bool BaseActor::isSelectAble() const {
  return m_nRace == 0 || (m_nRace != 9 && !isDisappeared());
}

// ---- configuration ----

void BaseActor::setMonsterConfig(DSLData* pRow) {
  auto withoutData = [](DSLData* p) { return p != nullptr && !p->isValid(); };
  // Keeps the shared count of held rows that lack data in step: the new row is added and the old
  // one taken off in one go. Going from a row without data to a valid one gives 0 - 1 = -1, and
  // setting the same row again gives 0. Assigning m_pMonsterConfig directly would leave the count
  // wrong.
  s_nRowsWithoutData += int(withoutData(pRow)) - int(withoutData(m_pMonsterConfig));
  m_pMonsterConfig = pRow;
}

// The subsystems and the enemy flag are set up even for a null row; such an actor just keeps its
// present level, combat values and AI.
void BaseActor::initConfig(DSLData* pConfig) {
  setMonsterConfig(pConfig);
  m_bAIType = true;
  // The combat systems: skills, skill flags, buffs and movement.
  createSkillSubSystem();
  createSkillFlagSystem();
  createBuffSystem();
  createMoveSystem();
  m_bEnemy = true;
  if (pConfig == nullptr) return;
  m_nLevel = rowInt(pConfig, "level");
  setMinPhysicalAtta(rowInt(pConfig, "nPhysicalAttackMin"));
  setMaxPhysicalAtta(rowInt(pConfig, "nPhysicalAttackMax"));
  setMinMagicAtta(rowInt(pConfig, "nMagicAttackMin"));
  setMaxMagicAtta(rowInt(pConfig, "nMagicAttackMax"));
  setMinWizardAtta(rowInt(pConfig, "nWizardAttackMin"));
  setMaxWizardAtta(rowInt(pConfig, "nWizardAttackMax"));
  setMinHysicalDefence(rowInt(pConfig, "nHysicalDefenceMin"));
  setMaxHysicalDefence(rowInt(pConfig, "nHysicalDefenceMax"));
  setMinMagicDefence(rowInt(pConfig, "nMagicDefenceMin"));
  setMaxMagicDefence(rowInt(pConfig, "nMagicDefenceMax"));
  setHitrate(rowInt(pConfig, "nHitrate"));
  setDogerate(rowInt(pConfig, "nDogerate"));
  setMagicHitRate(rowFloat(pConfig, "fMagicHitRate"));
  setMagicDogerate(rowFloat(pConfig, "fMagicDogerate"));
  setToxicDogerate(rowFloat(pConfig, "fToxicDogerate"));
  setHpRenew(rowFloat(pConfig, "fHpRenew"));
  setMpRenew(rowFloat(pConfig, "fMpRenew"));
  setToxicRenew(rowFloat(pConfig, "fToxicRenew"));
  setLuck(rowInt(pConfig, "nLuck"));
  setCurse(rowInt(pConfig, "nCurse"));
  setAttackInterval(rowInt(pConfig, "attackInterval"));
  setCrit(rowInt(pConfig, "nCrit"));
  setTenacity(rowInt(pConfig, "nTenacity"));
  setCritValue(rowFloat(pConfig, "fCritValue"));
  setMonsterActID(rowInt(pConfig, "actionid"));
  setDelActorValue(rowInt(pConfig, "delActorValue"));
  setDelActorRate(rowInt(pConfig, "delActorRate"));
  // Comes last so that the AI is initialized when the actor's combat values are already in place.
  initAI(rowInt(pConfig, "aiConfigId"));
}

void BaseActor::initAI(int nAI) {
  // An id of 0 or less keeps the AI the actor has. A positive id drops it before the lookup, so an
  // id without a valid row leaves the actor with no AI.
  if (nAI <= 0) return;
  DestroyAi();
  QZCBPReader* pReader = QZGameDataProvider::shareInstance()->getDataProvider("ai");
  DSLData* pRoot = pReader ? pReader->getDSLData() : nullptr;
  DSLData* pRow = pRoot ? pRoot->getObjectByIndex(nAI) : nullptr;
  if (pRow == nullptr || !pRow->isValid()) {
    log().error(" ... BaseActor::initAI(int nAI) AIConfig is NULL  by id : %d ", nAI);
    return;
  }
  // Queens (11), traps (20) and towers (21) have their own kinds, every
  // other kind is the general monster AI.
  const uint32_t nType = qzTrunc<uint32_t>(pRow->getNumber("aiType")) & 0xFF;
  // Just the low byte of aiType picks the class: 267 & 0xFF is 11 and would also make a queen.
  QZAnimalAI* pAI = nType == 11   ? new CQueenAI()
                    : nType == 20 ? new CTrapAI()
                    : nType == 21 ? new CTowerAI()
                                  : new QZAnimalAI();
  pAI->m_btAiType = uint8_t(nType);
  pAI->m_wID = uint16_t(nAI);
  // The links between actor and AI are made both ways before initialize, so that code run from
  // there can already follow them.
  pAI->m_pSelf = this;
  m_pAI = pAI;
  pAI->initialize(pRow);
  m_nMoveInterval = rowInt(pRow, "moveStopInterval");
}

void BaseActor::DestroyAi() {
  QZAnimalAI* pAI = m_pAI;
  // The field is cleared first, so anything that runs during the teardown finds no AI on the actor
  // instead of one half destroyed. systemGone gets the pointer while the object still exists.
  m_pAI = nullptr;
  systemGone(pAI);
  QZAnimalAI::Destroy(pAI);
}

void BaseActor::OnAttacked(BaseActor* pAttacker) {
  if (m_pAI != nullptr && (isMonster() || m_nRace == 21))
    QZAnimalAI::OwnerAttacked(m_pAI, pAttacker);
}

// ---- attack rules ----

bool BaseActor::CanAttack(BaseActor* pTarget, BaseActor* pOther, bool bFlag) {
  (void)pOther;
  (void)bFlag;
  // These refusals hold for every kind of attacker, so the branches below need not repeat them.
  if (pTarget == nullptr || pTarget == this || pTarget->isNPC()) return false;
  if (pTarget->isMonster() && rowFlag(pTarget->m_pMonsterConfig, "DenyBeAttack")) return false;
  // The sides of attacker and target. Outside the main actor's special cases, differing flags mean
  // opponents.
  const bool e = m_bEnemy, t = pTarget->m_bEnemy;
  if (isActor()) {
    // For the main actor the target's flag alone decides and its own is ignored. For another actor
    // the two must differ: false against true may attack, true against true may not.
    if (pTarget->isMonster() || pTarget->m_nRace == 21) return m_nMainActor ? t : e != t;
    if (pTarget->isActor()) {
      if (m_nMainActor) return t;
      // The mirror of the rule above: against the main actor, the attacker's own flag decides.
      return pTarget->m_nMainActor ? e : e != t;
    }
    return false;
  }
  if (isMonster()) {
    if (pTarget->isMonster()) {
      // A monster without a row passes this test, but one with a row needs the flag set
      // explicitly, as rowFlag reads a missing flag as unset.
      if (m_pMonsterConfig != nullptr && !rowFlag(m_pMonsterConfig, "CanAttackMonster"))
        return false;
      return e != t;
    }
    // Here the flag forbids instead of permitting, so a monster without a row may attack actors of
    // the other side.
    if (pTarget->isActor()) return !rowFlag(m_pMonsterConfig, "DenyAttackActor") && e != t;
    if (pTarget->m_nRace == 21) return e != t;
    // Targets that are neither monster, actor nor race 21 can be attacked by a monster whatever
    // their side.
    return true;
  }
  if (m_nRace == 21) return e != t;
  return false;
}

// Gives one attack value between the minimum and maximum of the chosen kind, 0 for an unknown
// kind, with luck and curse able to force either end.
int BaseActor::GetAttackValue(int nType, bool bAverage) {
  int nMin, nMax;
  switch (nType) {
    case 1:
      nMin = m_nMinPhysicalAtta;
      nMax = m_nMaxPhysicalAtta;
      break;
    case 2:
      nMin = m_nMinMagicAtta;
      nMax = m_nMaxMagicAtta;
      break;
    case 3:
      nMin = m_nMinWizardAtta;
      nMax = m_nMaxWizardAtta;
      break;
    default:
      return 0;
  }
  // Both ends count: 10 to 20 gives a span of 11, and the average case 10 + 11 / 2 = 15. The
  // arithmetic is 64-bit because the difference of two ints may not fit in an int.
  const int64_t span = int64_t(nMax) - nMin + 1;
  int64_t roll = 0;  // an empty range draws nothing
  if (span > 0) roll = bAverage ? span / 2 : int64_t(wrand(uint32_t(span)));
  const int64_t lead = int64_t(m_nLuck) - m_nCurse;
  // A lead of 10 or more makes the maximum certain. A smaller one turns only the lowest roll into
  // the maximum: with luck 3, curse 1 and a range of 10 to 20, a roll of 0 gives 20 while a roll
  // of 4 still gives 14.
  if (lead > 0 && (lead >= 10 || roll == 0)) return nMax;
  if (lead < 0 && (-lead >= 10 || roll == 0)) return nMin;
  return int(nMin + roll);
}

// ---- buffs ----

bool BaseActor::addBuff(QZDynamicBuff* pBuff) {
  if (pBuff == nullptr) return false;
  // Type and group together identify a buff, so an actor can hold several of one type in different
  // groups. A match is updated in place and the incoming object is not stored; the result is true
  // only for a buff newly added.
  if (QZDynamicBuff* pHeld = getBuff(pBuff->btType, pBuff->btGroup)) {
    // The handler may remove the held buff: it takes the new times all the
    // same, whether or not it is still the actor's.
    CombatHold<QZDynamicBuff> held(pHeld);
    // Sent before the copy, so a handler gets the incoming buff while the held one still has its
    // old values.
    if (onIfSendBuffEvent(pBuff)) sendDataEvent(14, pBuff);
    pHeld->copyBuff(pBuff);
    return false;
  }
  // Stored before buffAdded, so a handler of event 13 can already find the buff on the actor.
  m_pBuffs->addObject(pBuff);
  buffAdded(pBuff);
  return true;
}

void BaseActor::removeBuff(int nType, int nGroup) {
  QZDynamicBuff* pBuff = getBuff(nType, nGroup);
  if (pBuff == nullptr) return;
  // The extra reference keeps the buff alive through the handler and its removal from the list.
  // The event goes out first, while the buff can still be looked up.
  pBuff->retain();
  buffDeleted(pBuff);
  m_pBuffs->removeObject(pBuff);
  pBuff->release();
}

void BaseActor::removeTypedBuff(int nType) {
  // The buffs of the type the actor has now, held: a handler of their
  // removal may add buffs of the type, which stay, or remove some itself.
  std::vector<QZDynamicBuff*> vGoing;
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->btType != nType) continue;
    b->retain();
    vGoing.push_back(b);
  }
  bool bRemoved = false;
  for (QZDynamicBuff* pBuff : vGoing) {
    // A handler for an earlier buff may have removed this one already; counting it down or
    // reporting it a second time would be wrong.
    if (m_pBuffs->containsObject(pBuff)) {
      buffDeleted(pBuff);
      m_pBuffs->removeObject(pBuff);
      bRemoved = true;
    }
    // Balances the retain made while collecting, also for buffs that were skipped.
    pBuff->release();
  }
  // One closing event after all the single removals, and none if nothing was removed here.
  if (bRemoved && onIfSendBuffEvent(nullptr)) sendDataEvent(16);
}

void BaseActor::buffAdded(QZDynamicBuff* pBuff) {
  // Renewing a held buff does not come through here, so the count follows the number of buffs and
  // not how often they were applied.
  onChangeKeyBuffCount(pBuff, 1);
  if (onIfSendBuffEvent(pBuff)) sendDataEvent(13, pBuff);
}

void BaseActor::buffDeleted(QZDynamicBuff* pBuff) {
  onChangeKeyBuffCount(pBuff, -1);
  if (onIfSendBuffEvent(pBuff)) sendDataEvent(15, pBuff);
}

// Two key buffs in different groups bring the count to 2; removing one leaves 1 and the actor
// stays faded, and only removing the second ends the fade. The count is held at 0 or above so that
// an unmatched removal cannot spoil later additions.
void BaseActor::onChangeKeyBuffCount(QZDynamicBuff* pBuff, int nDelta) {
  if (pBuff == nullptr || pBuff->btType != kKeyBuffType) return;
  m_nKeyBuffCount += nDelta;
  if (m_nKeyBuffCount < 0) m_nKeyBuffCount = 0;
  if (m_nKeyBuffCount > 0)
    fadeSurface(kKeyBuffAlpha);
  else
    fadeCurrentPoint(getCurrentX(), getCurrentY());  // the last one gone: the cell's alpha
}

// Script events go out just for the main actor and the selected one. The buff is not looked at,
// which is why removeTypedBuff can pass null.
bool BaseActor::onIfSendBuffEvent(QZDynamicBuff* pBuff) {
  (void)pBuff;
  return m_nMainActor != 0 || s_pSelectedActor == this;
}

// With several groups of the type held, the first in list order is returned.
QZDynamicBuff* BaseActor::getBuffByType(int nType) const {
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->btType == nType) return b;
  }
  return nullptr;
}

QZDynamicBuff* BaseActor::getBuff(int nType, int nGroup) const {
  for (engine::Object* o : *m_pBuffs) {
    QZDynamicBuff* b = static_cast<QZDynamicBuff*>(o);
    if (b->btType == nType && b->btGroup == nGroup) return b;
  }
  return nullptr;
}

// ---- death ----

void BaseActor::OnEntityDeath() {
  if (m_pEntityMsgs != nullptr) {
    // Messages are only marked done here and a purge is requested; the list itself is left intact.
    for (engine::Object* o : *m_pEntityMsgs) static_cast<QZEntityMsg*>(o)->m_bDone = true;
    m_bPurgePending = true;
  }
  // The AI hears of the death before the target is cleared, so it can still read whom the actor
  // was fighting.
  if (m_pAI != nullptr) QZAnimalAI::OwnerKilled(m_pAI, CombatWorld::findActor(m_qwKiller));
  m_qwTarget = 0;
  int nSound = 0;
  if (isMonster() && m_pMonsterConfig != nullptr) {
    const int nId = rowInt(m_pMonsterConfig, "dieMusicId");
    const uint8_t btRate = uint8_t(qzTrunc<uint32_t>(m_pMonsterConfig->getNumber("dieMusicRate")));
    // Rate 0 is ruled out first, because a draw of 0 would otherwise satisfy the comparison. No
    // random number is drawn when there is no sound to play.
    if (nId > 0 && btRate != 0 && btRate >= wrand(101)) nSound = nId;
  }
  // The message is sent even when no sound was chosen, with nSound as 0. The casts fix both ids as
  // 64-bit values, and the order of writing is the order in which a reader must take them.
  if (QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(0)) {
    *b << uint8_t(0) << uint8_t(35) << static_cast<unsigned long long>(m_qwServerRecog)
       << static_cast<unsigned long long>(m_qwKiller) << nSound;
    sendWorldMessage(b);
  }
  // The main actor gets the first message but not this second one.
  if (!m_nMainActor) {
    if (QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(0)) {
      *b << uint8_t(0) << uint8_t(5) << static_cast<unsigned long long>(m_qwServerRecog);
      sendWorldMessage(b);
    }
  }
  stopAll(m_pAttachedEffects);
  stopAll(m_pGroundEffects);
  if (m_pBuffSystem != nullptr) m_pBuffSystem->OnDeadRemoveBuff();
}

// ---- descriptions and property records ----

void BaseActor::onChangeDescription(const CharDescription& desc) {
  // Race and body are stored before updateActorMovie, so the refresh works from the new values.
  m_nRace = desc.nRace;
  m_nLevel = desc.nLevel;
  m_nFace = m_nBody = desc.nBody;
  updateActorMovie();
  setMoveSpeed(uint32_t(desc.nMoveSpeed));
  m_nHitSpeed = m_nCurrAttackSpeed = desc.nHitSpeed;
  m_nHitPause = desc.nHitPause;
  m_dwState = desc.nFuncState1;
  updateActorState();
  // Two values are packed into nWing, four bits each: 0x35 gives damage type 5 and position 3.
  m_nDamageType = desc.nWing & 0xF;
  m_nMonPosition = (desc.nWing >> 4) & 0xF;
  m_nBattlePower = desc.nBattlePower;
  // 0 and the record's "keep the default" value keep the current colour.
  if (desc.nNameColor != 0 && desc.nNameColor != 0xFFFFFFFFu)
    m_dwNameColor = desc.nNameColor & 0xFFFFFFu;
  char szName[sizeof desc.szName + 1];
  memcpy(szName, desc.szName, sizeof desc.szName);
  szName[sizeof desc.szName] = '\0';  // a record filled to the end still ends
  spiliterNameStr(szName);
  nameChanged();
}

void BaseActor::changePropertys(const QZActorProperty& prop) {
  // The record is copied and the actor held because the update can run a lot of other code, relive
  // among it. The caller's record may change and the actor may lose its last other reference
  // without disturbing the rest of the update.
  const QZActorProperty copy = prop;
  CombatHold<BaseActor> self(this);
  onChangePropertys(copy);
}

// Applies just the fields marked as set, so a partial record leaves everything else alone. The
// fields are handled in a fixed order, and some steps rely on earlier ones.
void BaseActor::onChangePropertys(const QZActorProperty& p) {
  using P = QZActorProperty;
  if (P::isSet(p.id)) m_nId = p.id;
  if (P::isSet(p.modelId)) {
    m_nBody = int(p.modelId);
    updateActorMovie();
  }
  if (P::isSet(p.level)) m_nLevel = int(p.level);
  if (P::isSet(p.maxMp)) m_nMaxMP = int(p.maxMp);
  if (P::isSet(p.curMp)) {
    const int nOld = m_nMP;
    m_nMP = int(p.curMp);
    // Only a rise on the main actor is shown: 40 to 55 gives 15. The difference is taken in 64
    // bits and then saturated, so extreme values cannot overflow.
    if (m_nMainActor && m_nMP > nOld)
      makeDamageEffect(0, false, false, CombatNumbers::saturate(int64_t(m_nMP) - nOld), false,
                       false);
  }
  // Handled ahead of the maximum, so that the clamp below also covers health arriving in the same
  // record.
  if (P::isSet(p.curHp)) changeHealth(int(p.curHp));
  if (P::isSet(p.maxHp)) {
    m_nMaxHP = int(p.maxHp);
    // Current health of 500 under a new maximum of 300 drops to 300, before the bar is redrawn
    // from both values.
    if (m_nHP > m_nMaxHP) m_nHP = m_nMaxHP;
    if (m_pHPBar) m_pHPBar->setProgress(float(m_nHP), float(m_nMaxHP));
    healthSpellChanged(0, false);
  }
  if (P::isSet(p.moveSpeed)) setMoveSpeed(p.moveSpeed);
  if (P::isSet(p.attackSpeed)) m_nHitSpeed = m_nCurrAttackSpeed = int(p.attackSpeed);
  if (P::isSet(p.faceIcon)) m_nFace = int(p.faceIcon);
  if (P::isSet(p.dir)) setDirection(p.dir);
  if (P::isSet(p.color) && p.color != m_dwBodyColor) setBodyColor(p.color);
  if (P::isSet(p.state)) {
    m_dwState = p.state;
    updateActorState();
    // Bit 7 of the state (0x80) marks the actor as dead. relive runs only when the bit is clear
    // and the actor was dead until now, so repeated records of a living actor do not revive it
    // again.
    if ((m_dwState >> 7) & 1u)
      m_bDied = true;
    else if (m_bDied)
      relive();
  }
  if (P::isSet(p.nPhysicalAttackMin)) setMinPhysicalAtta(p.nPhysicalAttackMin);
  if (P::isSet(p.nPhysicalAttackMax)) setMaxPhysicalAtta(p.nPhysicalAttackMax);
  if (P::isSet(p.nMagicAttackMin)) setMinMagicAtta(p.nMagicAttackMin);
  if (P::isSet(p.nMagicAttackMax)) setMaxMagicAtta(p.nMagicAttackMax);
  if (P::isSet(p.nWizardAttackMin)) setMinWizardAtta(p.nWizardAttackMin);
  // The record's nWizardAttack has no Max in its name, but it supplies the upper end of the range.
  if (P::isSet(p.nWizardAttack)) setMaxWizardAtta(p.nWizardAttack);
  if (P::isSet(p.nHysicalDefenceMin)) setMinHysicalDefence(p.nHysicalDefenceMin);
  if (P::isSet(p.nHysicalDefenceMax)) setMaxHysicalDefence(p.nHysicalDefenceMax);
  if (P::isSet(p.nMagicDefenceMin)) setMinMagicDefence(p.nMagicDefenceMin);
  if (P::isSet(p.nMagicDefenceMax)) setMaxMagicDefence(p.nMagicDefenceMax);
  if (P::isSet(p.fHitrate)) setHitrate(p.fHitrate);
  if (P::isSet(p.fDogerate)) setDogerate(p.fDogerate);
  if (P::isSet(p.fMagicHitRate)) setMagicHitRate(p.fMagicHitRate);
  if (P::isSet(p.fMagicDogerate)) setMagicDogerate(p.fMagicDogerate);
  if (P::isSet(p.fToxicDogerate)) setToxicDogerate(p.fToxicDogerate);
  if (P::isSet(p.fHpRenew)) setHpRenew(p.fHpRenew);
  if (P::isSet(p.fMpRenew)) setMpRenew(p.fMpRenew);
  if (P::isSet(p.fToxicRenew)) setToxicRenew(p.fToxicRenew);
  if (P::isSet(p.nLuck)) setLuck(p.nLuck);
  if (P::isSet(p.nCurse)) setCurse(p.nCurse);
  if (P::isSet(p.nCrit)) setCrit(p.nCrit);
  if (P::isSet(p.nTenacity)) setTenacity(p.nTenacity);
  if (P::isSet(p.fCritValue)) setCritValue(p.fCritValue);
  if (P::isSet(p.fDamagePower)) setDamagePower(p.fDamagePower);
  if (P::isSet(p.fDeductDamagePower)) setDeductDamagePower(p.fDeductDamagePower);
}
