#include "qzgame/combat/QZAnimalAI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/encrypt/wrand.h"
#include "platform/engine/Array.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatRow.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/world/QZCoreWorld.h"
#include "qzgame/world/QZGameClock.h"

namespace {

constexpr uint32_t kNoEnemyCheck = 1000000000u;
constexpr int64_t kSearchBound = 0xFFFFFF;

}  // namespace

// Keeps the AI and its owner alive for one entry point.
class QZAnimalAIGuard {
 public:
  explicit QZAnimalAIGuard(QZAnimalAI* pAI) : m_pAI(pAI), m_Owner(pAI->m_pSelf) {
    ++m_pAI->m_nBusy;
  }
  ~QZAnimalAIGuard() {
    if (--m_pAI->m_nBusy == 0 && m_pAI->m_bDoomed) delete m_pAI;
  }

 private:
  QZAnimalAI* m_pAI;
  CombatHold<BaseActor> m_Owner;
};

QZAnimalAI::QZAnimalAI()
    : m_btAiType(0),
      m_wID(0),
      m_pSelf(nullptr),
      m_nLastX(0),
      m_nLastY(0),
      m_pRow(nullptr),
      m_dwNextThinkTick(0),
      m_dwNextCheckEnemyTick(0),
      m_wReSelRate(0),
      m_wMinSkillDis(100),
      m_wMaxSkillDis(1),
      m_bFollow(false),
      m_dwThinkDelay(0),
      m_btNormalAttackIndex(0),
      m_dwLastNormalAttack(0),
      m_wNormalAttacks{},
      m_btNormalAttackCount(0),
      m_pScratch(engine::Array::create()),
      m_nBusy(0),
      m_bDoomed(false) {
  m_pScratch->retain();
}

QZAnimalAI::~QZAnimalAI() {
  m_pScratch->release();
}

void QZAnimalAI::Destroy(QZAnimalAI* pAI) {
  if (pAI == nullptr) return;
  if (pAI->m_nBusy > 0) {
    pAI->m_bDoomed = true;
    return;
  }
  delete pAI;
}

QZAnimalAI::Hold::Hold(QZAnimalAI* pAI) : m_pAI(pAI), m_pOwner(pAI->m_pSelf) {
  ++m_pAI->m_nBusy;
  if (m_pOwner != nullptr) m_pOwner->retain();
}

QZAnimalAI::Hold::~Hold() {
  QZAnimalAI* pAI = m_pAI;
  BaseActor* pOwner = m_pOwner;
  if (--pAI->m_nBusy == 0 && pAI->m_bDoomed) delete pAI;
  if (pOwner != nullptr) pOwner->release();
}

void QZAnimalAI::Think(QZAnimalAI* pAI, uint32_t nNow) {
  if (pAI == nullptr || pAI->m_bDoomed) return;
  QZAnimalAIGuard guard(pAI);
  pAI->UpdateAI(nNow);
}

void QZAnimalAI::OwnerAttacked(QZAnimalAI* pAI, BaseActor* pAttacker) {
  if (pAI == nullptr || pAI->m_bDoomed) return;
  QZAnimalAIGuard guard(pAI);
  pAI->AttackedBy(pAttacker, true);
}

void QZAnimalAI::OwnerKilled(QZAnimalAI* pAI, BaseActor* pKiller) {
  if (pAI == nullptr || pAI->m_bDoomed) return;
  QZAnimalAIGuard guard(pAI);
  pAI->KillBy(pKiller);
}

uint32_t QZAnimalAI::after(uint32_t t, int64_t d) {
  int64_t v = int64_t(t) + (d > 0 ? d : 0);
  return v > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(v);
}

bool QZAnimalAI::gone(BaseActor* p) {
  return p == nullptr || p->isDied() || p->isDisappeared();
}

bool QZAnimalAI::rowLogs(const BaseActor* p) {
  const DSLData* pRow = p->getMonsterConfig();
  return pRow != nullptr && !pRow->isValid();
}

bool QZAnimalAI::isFightingSkill(QZUserSkill* pSkill) {
  return pSkill != nullptr && pSkill->bEvent == 0 && pSkill->bNoAutoCast == 0 &&
         !pSkill->getIsPassive();
}

// ---- set-up ----

void QZAnimalAI::initialize(DSLData* pRow) {
  m_pRow = pRow;
  CSkillSubSystem* pSkills = m_pSelf != nullptr ? m_pSelf->getSkillSystem() : nullptr;
  DSLData* pList = CombatRow::array(pRow, "skills");
  for (unsigned i = 0; pSkills != nullptr && i < CombatRow::count(pList); ++i) {
    DSLData* pEntry = CombatRow::at(pList, i);
    const int32_t nId = CombatRow::i32(pEntry, "id");
    if (!pSkills->LearnSkill(nId, CombatRow::i32(pEntry, "level"), false)) continue;
    if (QZUserSkill* pSkill = pSkills->GetSkillInfoPtr(nId))
      pSkill->bEvent = uint8_t(CombatRow::u32(pEntry, "event"));
  }
  resetSkillDis();
  HandleSkillCDWhenCombatStart();
  EnterInitAI();
}

void QZAnimalAI::resetSkillDis() {
  m_wMinSkillDis = 100;
  m_wMaxSkillDis = 1;
  m_btNormalAttackCount = 0;
  CSkillSubSystem* pSkills = m_pSelf != nullptr ? m_pSelf->getSkillSystem() : nullptr;
  if (pSkills == nullptr || pSkills->GetSkills() == nullptr) return;
  for (engine::Object* p : *pSkills->GetSkills()) {
    QZUserSkill* pSkill = dynamic_cast<QZUserSkill*>(p);
    if (pSkill == nullptr) continue;
    if (!isFightingSkill(pSkill)) continue;
    const uint16_t d = pSkill->getSpellDistance();
    if (d > 0) {
      if (d > m_wMaxSkillDis) m_wMaxSkillDis = d;
      if (d < m_wMinSkillDis) m_wMinSkillDis = d;
    }
    if (CombatRow::flag(pSkill->stdSkill, "NormalAttackSkill") &&
        m_btNormalAttackCount < kMaxNormalAttacks)
      m_wNormalAttacks[m_btNormalAttackCount++] = pSkill->nSkillId;
  }
}

void QZAnimalAI::HandleSkillCDWhenCombatStart() {
  if (m_pSelf == nullptr || !m_pSelf->isMonster() || m_pRow == nullptr) return;
  CSkillSubSystem* pSkills = m_pSelf->getSkillSystem();
  if (pSkills == nullptr) return;
  const uint32_t t = qzAppTime();
  DSLData* pList = CombatRow::array(m_pRow, "skills");
  for (unsigned i = 0; i < CombatRow::count(pList); ++i) {
    DSLData* pEntry = CombatRow::at(pList, i);
    if (!CombatRow::flag(pEntry, "autoCD") || CombatRow::i32(pEntry, "event") != 0) continue;
    QZUserSkill* pSkill = pSkills->GetSkillInfoPtr(CombatRow::i32(pEntry, "id"));
    if (pSkill == nullptr || int32_t(pSkill->nLevel) != CombatRow::i32(pEntry, "level")) continue;
    pSkill->dwResumeTick = after(t, CombatRow::u32(pSkill->getCurrLevelInfo(), "cooldownTime"));
  }
}

// ---- targets ----

void QZAnimalAI::AttackStart(BaseActor* pActor) {
  if (m_pSelf == nullptr || pActor == nullptr || pActor->isDied()) return;
  m_pSelf->setTarget(pActor);
}

void QZAnimalAI::AttackedBy(BaseActor* pAttacker, bool bFlag) {
  (void)bFlag;
  if (m_pSelf == nullptr) return;
  BaseActor* pTarget = CombatWorld::findActor(m_pSelf->getTarget());
  if (gone(pTarget)) AttackStart(pAttacker);
}

void QZAnimalAI::KillBy(BaseActor* pKiller) {
  (void)pKiller;
  CSkillSubSystem* pSkills = m_pSelf != nullptr ? m_pSelf->getSkillSystem() : nullptr;
  if (pSkills == nullptr || pSkills->GetSkills() == nullptr) return;
  // A copy: the casts may change the list.
  std::vector<std::pair<int, int>> events;
  for (engine::Object* p : *pSkills->GetSkills()) {
    QZUserSkill* pSkill = dynamic_cast<QZUserSkill*>(p);
    if (pSkill == nullptr) continue;
    if (pSkill->bEvent == 1) events.emplace_back(pSkill->nSkillId, pSkill->nLevel);
  }
  for (const auto& e : events) {
    if (m_pSelf->getSkillSystem() != pSkills) break;  // replaced by a script
    pSkills->UseSkill(e.first, 0, 0, true, e.second, true);
  }
}

bool QZAnimalAI::CheckEnemy() {
  if (m_pSelf == nullptr) return false;
  int64_t r = 100;
  if (!m_pSelf->isActor() && m_pSelf->getRace() != 21) {
    r = CombatRow::i32(m_pRow, "watchDistance");
    if (r < 0) r = 0;
  }
  int ox = 0, oy = 0;
  m_pSelf->GetPosition(ox, oy);
  CombatHold<BaseActor> best(NearestEnemy(ox, oy, r * r, false));
  if (!best || !best->isAnimal()) return false;
  AttackStart(best.get());
  return true;
}

BaseActor* QZAnimalAI::NearestEnemy(int cx, int cy, int64_t r2, bool bMonstersOnly) {
  if (m_pSelf == nullptr) return nullptr;
  int ox = 0, oy = 0;
  m_pSelf->GetPosition(ox, oy);
  // The tests of a candidate change nothing, so the walk goes over the
  // registry's own list, and a candidate that cannot be kept (outside the
  // circle, or farther than the best so far: a later actor at the same
  // distance still wins) skips them. The one trace CanAttack can leave is
  // the log line of a row that is set but holds no data; while any actor
  // holds one, candidates whose CanAttack could read one still take the
  // tests, so the log sees the lines it saw when every candidate did.
  const bool bRowsLog = BaseActor::getRowsWithoutData() > 0;
  const bool bOwnRowLogs = bRowsLog && rowLogs(m_pSelf);
  // Around the owner's own cell the circle's edge bounds the same distance:
  // the bound starts at the nearer of the two.
  const bool bOwnCentre = cx == ox && cy == oy;
  BaseActor* pBest = nullptr;
  int64_t nBest = bOwnCentre ? std::min(kSearchBound, r2) : kSearchBound;
  auto consider = [&](BaseActor* pActor) {
    int ex = 0, ey = 0;
    pActor->GetPosition(ex, ey);
    const int64_t dx = ex - ox, dy = ey - oy, d2 = dx * dx + dy * dy;
    const int64_t cdx = ex - cx, cdy = ey - cy;
    const bool bKept = d2 <= nBest && (bOwnCentre || cdx * cdx + cdy * cdy <= r2);
    if (!bKept && !bOwnRowLogs && !(bRowsLog && rowLogs(pActor))) return;
    if (gone(pActor) || (bMonstersOnly && !pActor->isMonster()) ||
        !m_pSelf->CanAttack(pActor, nullptr, false) || !bKept)
      return;
    nBest = d2;
    pBest = pActor;
  };
  if (!bRowsLog) {
    BaseActor* pFound = nullptr;
    if (NearestInBox(cx, cy, r2, nBest, bMonstersOnly, &pFound)) return pFound;
  }
  BaseActor* pLast = nullptr;
  engine::Array* pList = CombatWorld::getAllActorsInPlace(m_pScratch, &pLast);
  for (engine::Object* p : *pList) consider(static_cast<BaseActor*>(p));
  if (pLast != nullptr) consider(pLast);
  // A test world's actors were copied; the registry outlives the copy.
  m_pScratch->removeAllObjects();
  return pBest;
}

namespace {

// The largest n with n * n <= v; -1 for a negative v.
int64_t rootBelow(int64_t v) {
  if (v < 0) return -1;
  int64_t n = int64_t(std::sqrt(double(v)));
  while (n * n > v) --n;
  while ((n + 1) * (n + 1) <= v) ++n;
  return n;
}

struct Candidate {
  int64_t d2;
  uint64_t nOrder;
  BaseActor* pActor;
};

// The search's lists, lent out while a search runs (a search started by a
// test meanwhile gets fresh ones) and kept for their storage.
struct SearchLists {
  std::vector<QZActorIndex::Slot> vFound;
  std::vector<Candidate> vCandidates;
};
SearchLists s_Spare;

struct LentLists : SearchLists {
  LentLists() {
    vFound.swap(s_Spare.vFound);
    vCandidates.swap(s_Spare.vCandidates);
    vFound.clear();
    vCandidates.clear();
  }
  ~LentLists() {
    vFound.swap(s_Spare.vFound);
    vCandidates.swap(s_Spare.vCandidates);
  }
};

}  // namespace

bool QZAnimalAI::NearestInBox(int cx, int cy, int64_t r2, int64_t nBound, bool bMonstersOnly,
                              BaseActor** ppBest) {
  int ox = 0, oy = 0;
  m_pSelf->GetPosition(ox, oy);
  const bool bOwnCentre = cx == ox && cy == oy;
  // Every actor the walk could keep lies within the bound of the owner
  // and, around another centre, within the circle: the box around both.
  const int64_t nReach = rootBelow(nBound);
  int64_t x0 = int64_t(ox) - nReach, x1 = int64_t(ox) + nReach;
  int64_t y0 = int64_t(oy) - nReach, y1 = int64_t(oy) + nReach;
  if (!bOwnCentre) {
    const int64_t nCircle = rootBelow(r2);
    x0 = std::max(x0, int64_t(cx) - nCircle);
    x1 = std::min(x1, int64_t(cx) + nCircle);
    y0 = std::max(y0, int64_t(cy) - nCircle);
    y1 = std::min(y1, int64_t(cy) + nCircle);
  }
  LentLists lists;
  if (!CombatWorld::getActorsInBox(x0, y0, x1, y1, lists.vFound)) return false;
  // The walk keeps the nearest that passes the tests, the later of the list
  // on equal distances (the main player comes last): the candidates in that
  // order of preference, the first that passes is the one.
  std::vector<Candidate>& candidates = lists.vCandidates;
  auto keep = [&](BaseActor* pActor, uint64_t nOrder) {
    int ex = 0, ey = 0;
    pActor->GetPosition(ex, ey);
    const int64_t dx = ex - ox, dy = ey - oy, d2 = dx * dx + dy * dy;
    const int64_t cdx = ex - cx, cdy = ey - cy;
    if (d2 <= nBound && (bOwnCentre || cdx * cdx + cdy * cdy <= r2))
      candidates.push_back(Candidate{d2, nOrder, pActor});
  };
  for (const QZActorIndex::Slot& slot : lists.vFound) keep(slot.pActor, slot.nOrder);
  if (BaseActor* pMain = QZCoreWorld::getMainPlayer()) keep(pMain, UINT64_MAX);
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.d2 != b.d2 ? a.d2 < b.d2 : a.nOrder > b.nOrder;
  });
  *ppBest = nullptr;
  for (const Candidate& c : candidates) {
    if (gone(c.pActor) || (bMonstersOnly && !c.pActor->isMonster()) ||
        !m_pSelf->CanAttack(c.pActor, nullptr, false))
      continue;
    *ppBest = c.pActor;
    break;
  }
  return true;
}

bool QZAnimalAI::NeedReSelTarget() {
  if (m_wReSelRate == 0) return false;
  return wrand(100) <= m_wReSelRate;
}

void QZAnimalAI::ChangeTarget(BaseActor* pActor) {
  if (pActor != nullptr && !pActor->isDied()) AttackStart(pActor);
}

void QZAnimalAI::SetFollowStatus(bool bFollow) {
  m_bFollow = bFollow;
}

void QZAnimalAI::SetNextCheckEnemyTimer() {
  const int32_t n = CombatRow::i32(m_pRow, "checkenemyInterval");
  m_dwNextCheckEnemyTick = after(qzWorldTime(), n > 0 ? n : kNoEnemyCheck);
}

void QZAnimalAI::SetReSelTargetRate(int nRate) {
  if (nRate == m_wReSelRate) return;
  m_wReSelRate = uint16_t(nRate < 0 ? 0 : (nRate > 100 ? 100 : nRate));
}

int QZAnimalAI::GetMoveStopInterval() const {
  return CombatRow::i32(m_pRow, "moveStopInterval");
}

// ---- hooks without effect ----

void QZAnimalAI::AttackStop(BaseActor* pActor) {
  (void)pActor;
}
void QZAnimalAI::KillOther(BaseActor* pActor) {
  (void)pActor;
}
void QZAnimalAI::MoveInSight(BaseActor* pActor) {
  (void)pActor;
}
void QZAnimalAI::DamageBy(BaseActor* pActor, int nDamage) {
  (void)pActor;
  (void)nDamage;
}
void QZAnimalAI::DamageTo(BaseActor* pActor, int nDamage) {
  (void)pActor;
  (void)nDamage;
}
bool QZAnimalAI::IsVisible(BaseActor* pActor) {
  (void)pActor;
  return true;
}
void QZAnimalAI::EnterInitAI() {}
bool QZAnimalAI::NeedOntimeCheck(int n) {
  (void)n;
  return true;
}
void QZAnimalAI::EntityDestroy() {}
