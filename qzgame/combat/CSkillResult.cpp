// The dispatch of skill results and the kinds that only mark the act pass
// or do nothing on the client.
#include "qzgame/combat/CSkillResult.h"

#include <cstdlib>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"

// Indexed by distance - 2 and compared with a draw of 0 to 9999. With 100000 in each place no draw
// exceeds the rate, so targets 2 to 4 cells away are kept.
const int32_t CSkillResult::DistanceRates[3] = {100000, 100000, 100000};

// The position in this list is the result kind, so an entry added or removed in the middle shifts
// the kinds after it. A list shorter than kKindCount would end in null pointers that DoResult's
// range check does not catch.
const CSkillResult::Handler CSkillResult::Handlers[kKindCount] = {
    &CSkillResult::IsError,                // 0
    &CSkillResult::AddBuff,                // 1
    &CSkillResult::DefBuff,                // 2
    &CSkillResult::PhysicAttack,           // 3
    &CSkillResult::MagicAttack,            // 4
    &CSkillResult::ChangeSingTime,         // 5
    &CSkillResult::ChangeCd,               // 6
    &CSkillResult::IsError,                // 7
    &CSkillResult::SuperBjRate,            // 8
    &CSkillResult::JumpTarget,             // 9
    &CSkillResult::CatchTarget,            // 10
    &CSkillResult::CastEvent,              // 11
    &CSkillResult::SetAttackTarget,        // 12
    &CSkillResult::Cure,                   // 13
    &CSkillResult::RapidMove,              // 14
    &CSkillResult::LostTarget,             // 15
    &CSkillResult::DeleteEffect,           // 16
    &CSkillResult::MobEntity,              // 17
    &CSkillResult::ScreenShake,            // 18
    &CSkillResult::CatchAll,               // 19
    &CSkillResult::AddSkillFlag,           // 20
    &CSkillResult::DelSkillFlag,           // 21
    &CSkillResult::AddCriticalDamageRate,  // 22
    &CSkillResult::AddHitRate,             // 23
    &CSkillResult::Shout,                  // 24
    &CSkillResult::SelfHpCureTarget,       // 25
    &CSkillResult::SelfDelSkillCd,         // 26
    &CSkillResult::MaxAttack,              // 27
    &CSkillResult::BeatFly,                // 28
    &CSkillResult::BeatBack,               // 29
    &CSkillResult::CampShout,              // 30
    &CSkillResult::IsError,                // 31
    &CSkillResult::AddDeBuff,              // 32
    &CSkillResult::WizardAttack,           // 33
    &CSkillResult::IgnoreDefence,          // 34
    &CSkillResult::MobFire,                // 35
    &CSkillResult::MobPet,                 // 36
    &CSkillResult::GoAhead,                // 37
    &CSkillResult::GoBack,                 // 38
    &CSkillResult::SceneTransfer,          // 39
    &CSkillResult::LastSafeAreaTransfer,   // 40
    &CSkillResult::ChangEquipDua,          // 41
    &CSkillResult::DropMonsterItem,        // 42
    &CSkillResult::DestroyLandscape,       // 43
    &CSkillResult::ChangeFubenProgress,    // 44
    &CSkillResult::ChangeModelBiaoCheDie,  // 45
    &CSkillResult::ChangeModel,            // 46
    &CSkillResult::RateChangeProperty,     // 47
    &CSkillResult::ChangeGatherState,      // 48
    &CSkillResult::LeaveRide,              // 49
    &CSkillResult::GiveAward,              // 50
    &CSkillResult::KickScene,              // 51
    &CSkillResult::KickAllActorOutScene,   // 52
    &CSkillResult::ChangeName,             // 53
    &CSkillResult::MoveToSlave,            // 54
    &CSkillResult::PlayMovie,              // 55
    &CSkillResult::RemoveBagItem,          // 56
    &CSkillResult::RemoveCoin,             // 57
    &CSkillResult::PlayGuide,              // 58
    &CSkillResult::BeHit,                  // 59
    &CSkillResult::HeadCountDown,          // 60
    &CSkillResult::IgnoreMaxDropHp,        // 61
    &CSkillResult::PointMove,              // 62
    &CSkillResult::SelfPointMove,          // 63
    &CSkillResult::TargetRapidMove,        // 64
    &CSkillResult::RemovePet,              // 65
    &CSkillResult::TriggerAchieve,         // 66
    &CSkillResult::ChangeMonsterAttacked,  // 67
    &CSkillResult::OnPetDead,              // 68
    &CSkillResult::LeapAttack,             // 69
    &CSkillResult::doJustMove,             // 70
    &CSkillResult::doPlaySound,            // 71
};

namespace {

// Deletes a handed-over record that nothing took on the way out.
struct RecordGuard {
  // Keeps only the pointer, so the param must outlive the guard, and it must not be null because
  // the destructor reads through it.
  explicit RecordGuard(tagSkillResultParam* p) : m_p(p) {}
  ~RecordGuard() {
    // Once the record has been passed on, the field is null and the delete does nothing. Clearing
    // it afterwards keeps the caller from seeing a dangling pointer.
    delete m_p->record;
    m_p->record = nullptr;
  }
  tagSkillResultParam* m_p;
};

// Clamps instead of wrapping: a negative delay becomes 0 and one past 32 bits the longest
// possible, where a plain cast could turn a very long delay into a short one.
uint32_t saturatedDelay(int64_t d) {
  if (d <= 0) return 0;
  return d > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(d);
}

// A diagonal step counts as one cell: (10,10) to (13,11) is 3.
int chebyshev(int ax, int ay, int bx, int by) {
  int dx = std::abs(ax - bx), dy = std::abs(ay - by);
  return dx > dy ? dx : dy;
}

}  // namespace

CSkillResult* CSkillResult::shared() {
  static CSkillResult s_executor;
  return &s_executor;
}

CSkillResult::Numbers CSkillResult::numbersOf(const tagSkillResultParam* pParam) {
  // The useRecord flag picks the source, not the pointer: with the flag set and no record, the
  // numbers are zeros and the row is not consulted.
  if (pParam->useRecord)
    return pParam->record
               ? Numbers{pParam->record->interval, pParam->record->value, pParam->record->rate}
               : Numbers{0, 0, 0};
  DSLData* pRow = pParam->resultRow;
  return Numbers{CombatRow::i32(pRow, "interval"), CombatRow::i32(pRow, "value"),
                 CombatRow::i32(pRow, "rate")};
}

int CSkillResult::DoResult(tagSkillResultParam* pParam, bool bNow) {
  if (pParam == nullptr) return 0;
  // Comes after the null test and before the other exits, so each return below frees the record.
  // Being declared first, it is destroyed last, after the handler has finished with the record.
  RecordGuard guard(pParam);
  CombatHold<BaseActor> target(CombatWorld::findActor(pParam->targetId));
  CombatHold<BaseActor> caster(CombatWorld::findActor(pParam->casterId));
  if (target && target->getRace() == 2) return 0;

  int nKind = 0;
  int32_t nDelay = 0;
  uint32_t nIgnoreDis = 0;
  if (pParam->useRecord) {
    if (pParam->record == nullptr) {
      QZSingleton<QZLog>::get_instance().error(" ... DoResult without its result record, skill %d",
                                               pParam->skillId);
      return 0;
    }
    nKind = pParam->record->type;
    nDelay = pParam->record->delay;
    nIgnoreDis = pParam->record->ignoreTargetDis;
  } else {
    if (pParam->resultRow == nullptr) {
      QZSingleton<QZLog>::get_instance().error(" ... DoResult without a result row, skill %d",
                                               pParam->skillId);
      return 0;
    }
    nKind = CombatRow::i32(pParam->resultRow, "type");
    nDelay = CombatRow::i32(pParam->resultRow, "delay");
    // Only the low byte of the row's number counts, so 256 reads as 0 and leaves the distance test
    // on.
    nIgnoreDis = CombatRow::u32(pParam->resultRow, "ignoreTargetDis") & 0xFF;
  }
  // Guards the table index, and stands before the delay so that an unknown kind is dropped now and
  // not posted.
  if (nKind < 0 || nKind >= kKindCount) return 0;

  // Any nonzero delay goes through the message queue, even when the due time works out as 0. bNow
  // stops a result that has fallen due from being posted again.
  if (!bNow && nDelay != 0) {
    int64_t nDue = nDelay;
    // A negative delay is a multiple of the caster's hit speed: -2 at hit speed 300 gives 600.
    // Without a caster it becomes 0.
    if (nDue < 0) nDue = -nDue * (caster ? int64_t(caster->getHitSpeed()) : 0);
    // With no target the caster receives the message; with neither, the result is dropped.
    BaseActor* pReceiver = target ? target.get() : caster.get();
    if (pReceiver == nullptr) return 0;
    QZEntityMsg* pMsg = QZEntityMsg::create(QZEntityMsg::kSkillResult, pParam->casterId);
    // This holds the delay itself, not a point in world time.
    pMsg->m_dwDueTime = saturatedDelay(nDue);
    // The slot numbers are a contract with the code that unpacks the message. The target id has no
    // slot of its own; the message is posted on the receiver instead.
    pMsg->setInt(0, pParam->skillId);
    pMsg->setInt(1, pParam->x);
    pMsg->setInt(2, pParam->y);
    // Both ignore marks are stored as they stand now, so a mark set on pParam after posting does
    // not reach this result.
    pMsg->setInt(3, pParam->ignoreDefence);
    pMsg->setInt(4, pParam->ignoreMaxDropHp);
    pMsg->setRow(5, pParam->resultRow);
    pMsg->setInt(6, pParam->useRecord ? 1 : 0);
    if (pParam->record != nullptr) {
      // Ownership of the record moves to the holder. Without the null below, the guard would
      // delete the record while the message still refers to it.
      pMsg->setObject(7, CSkillResultHolder::create(pParam->record));
      pParam->record = nullptr;
    }
    pReceiver->_PostEntityMsg(pMsg);
    return 0;
  }

  // A 0 in either coordinate switches the distance test off, as does a caster aiming at itself. A
  // delayed result gets here only when due, so the target is measured where it stands then.
  if (target && target.get() != caster.get() && pParam->x != 0 && pParam->y != 0) {
    int tx = 0, ty = 0;
    target->GetPosition(tx, ty);
    int d = chebyshev(tx, ty, pParam->x, pParam->y);
    if (nIgnoreDis == 0 && d > 1) {
      long r = lrand48() % 10000;
      // The test for more than 4 must come first, since it keeps the index within 0 to 2: a
      // distance of 3 reads entry 1, while 5 would read past the end.
      if (d > 4 || DistanceRates[d - 2] < r) return 0;
    }
  }
  // The handler gets the caller's own param, so marks it sets there are still present after the
  // return.
  return (this->*Handlers[nKind])(pParam);
}

// ---- kinds that mark the act pass or reach the caster's skills ----

int CSkillResult::SelfDelSkillCd(tagSkillResultParam* pParam) {
  if (pParam->casterId == 0) return 0;
  int32_t nSkill = CombatRow::i32(pParam->resultRow, "value");
  // The row's value is the id of the skill whose cooldown is removed; ids below 1 are ignored.
  if (nSkill < 1) return 0;
  BaseActor* pCaster = CombatWorld::findActor(pParam->casterId);
  if (pCaster != nullptr && pCaster->getSkillSystem() != nullptr)
    pCaster->getSkillSystem()->DelSkillCdTemporary(nSkill);
  return 0;
}

int CSkillResult::IgnoreDefence(tagSkillResultParam* pParam) {
  // Works through order: CalculateDamage skips the defence draw for attacks run later with this
  // same param, while attacks already carried out are not changed.
  pParam->ignoreDefence = 1;
  return 0;
}

int CSkillResult::IgnoreMaxDropHp(tagSkillResultParam* pParam) {
  // Stays on the param in the same way and is copied into slot 4 of a delayed message.
  pParam->ignoreMaxDropHp = 1;
  return 0;
}

// ---- kinds without effect on the client ----

#define QZ_NO_CLIENT_EFFECT(name)                       \
  int CSkillResult::name(tagSkillResultParam* pParam) { \
    (void)pParam;                                       \
    return 0;                                           \
  }

// The kinds below that are in the table still pass DoResult's checks, and with a delay they are
// posted and come back before doing nothing. Giving one an effect means replacing its macro line
// with a real definition; the table entry stays.
QZ_NO_CLIENT_EFFECT(IsError)
QZ_NO_CLIENT_EFFECT(ChangeSingTime)
QZ_NO_CLIENT_EFFECT(ChangeCd)
QZ_NO_CLIENT_EFFECT(SuperBjRate)
QZ_NO_CLIENT_EFFECT(JumpTarget)
QZ_NO_CLIENT_EFFECT(CatchTarget)
QZ_NO_CLIENT_EFFECT(CastEvent)
QZ_NO_CLIENT_EFFECT(RapidMove)
QZ_NO_CLIENT_EFFECT(LostTarget)
QZ_NO_CLIENT_EFFECT(DeleteEffect)
QZ_NO_CLIENT_EFFECT(CatchAll)
QZ_NO_CLIENT_EFFECT(AddCriticalDamageRate)
QZ_NO_CLIENT_EFFECT(AddHitRate)
QZ_NO_CLIENT_EFFECT(CampShout)
QZ_NO_CLIENT_EFFECT(MobPet)
QZ_NO_CLIENT_EFFECT(GoAhead)
QZ_NO_CLIENT_EFFECT(SceneTransfer)
QZ_NO_CLIENT_EFFECT(LastSafeAreaTransfer)
QZ_NO_CLIENT_EFFECT(ChangEquipDua)
QZ_NO_CLIENT_EFFECT(DropMonsterItem)
QZ_NO_CLIENT_EFFECT(DestroyLandscape)
QZ_NO_CLIENT_EFFECT(ChangeFubenProgress)
QZ_NO_CLIENT_EFFECT(ChangeModelBiaoCheDie)
QZ_NO_CLIENT_EFFECT(ChangeGatherState)
QZ_NO_CLIENT_EFFECT(LeaveRide)
QZ_NO_CLIENT_EFFECT(GiveAward)
QZ_NO_CLIENT_EFFECT(KickScene)
QZ_NO_CLIENT_EFFECT(KickAllActorOutScene)
QZ_NO_CLIENT_EFFECT(ChangeName)
QZ_NO_CLIENT_EFFECT(MoveToSlave)
QZ_NO_CLIENT_EFFECT(PlayMovie)
QZ_NO_CLIENT_EFFECT(RemoveBagItem)
QZ_NO_CLIENT_EFFECT(RemoveCoin)
QZ_NO_CLIENT_EFFECT(PlayGuide)
QZ_NO_CLIENT_EFFECT(BeHit)
QZ_NO_CLIENT_EFFECT(HeadCountDown)
QZ_NO_CLIENT_EFFECT(PointMove)
QZ_NO_CLIENT_EFFECT(TargetRapidMove)
QZ_NO_CLIENT_EFFECT(RemovePet)
QZ_NO_CLIENT_EFFECT(TriggerAchieve)
QZ_NO_CLIENT_EFFECT(ChangeMonsterAttacked)
QZ_NO_CLIENT_EFFECT(OnPetDead)
QZ_NO_CLIENT_EFFECT(PostponeMoveTime)
QZ_NO_CLIENT_EFFECT(NoticeRemMasterAsset)
QZ_NO_CLIENT_EFFECT(RandTransfer)
