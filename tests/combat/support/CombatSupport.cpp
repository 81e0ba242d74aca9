/*
 * Gives combat tests their tables, world and actors. Tables are written to disk and read through
 * the real data provider, so tests work on the same kind of row views as the combat code.
 * TestWorld holds the actors and records messages, and CombatFixture installs it as the current
 * CombatWorld between SetUp and TearDown; spawn fills it and tickAll drives it.
 */
#include "tests/combat/support/CombatSupport.h"

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

namespace combattest {

using qztest::CbpItem;

// Each call writes the same two files and registers the same name, so a test that needs several
// skills passes them together in one call.
void registerSkillTable(const QZTempDir& dir, const std::vector<Skill>& rows) {
  std::string dsl = dir.write("tables/skill.dsl", kSkillSchema);
  std::string cbp = dir.write("tables/skill.cbp", qztest::cbpFile(skillBody(rows)));
  QZGameDataProvider::shareInstance()->addDataProvider("skill", dsl.c_str(), cbp.c_str());
}

void registerMonsterSay(const QZTempDir& dir, const std::vector<std::string>& lines) {
  std::vector<qztest::CbpItem> items;
  for (const std::string& line : lines) items.push_back(qztest::CbpItem::str("", line));
  std::string dsl = dir.write("tables/monstersay.dsl", "array<string> root");
  std::string cbp =
      dir.write("tables/monstersay.cbp",
                qztest::cbpFile(qztest::cbpBody(qztest::CbpItem::box("root", items))));
  QZGameDataProvider::shareInstance()->addDataProvider("monstersay", dsl.c_str(), cbp.c_str());
}

// ---- the world ----

TestWorld::TestWorld() : m_pActors(new engine::Array()) {}

TestWorld::~TestWorld() {
  m_pActors->release();
}

void TestWorld::add(BaseActor* pActor) {
  m_pActors->addObject(pActor);
}

void TestWorld::remove(BaseActor* pActor) {
  m_pActors->removeObject(pActor);
}

void TestWorld::clear() {
  m_pActors->removeAllObjects();
}

// Scans in the order of adding, so with duplicate ids the first actor added wins; an unknown id
// gives null.
BaseActor* TestWorld::findActor(uint64_t qwId) {
  for (engine::Object* p : *m_pActors) {
    BaseActor* a = static_cast<BaseActor*>(p);
    if (a->getServerRecog() == qwId) return a;
  }
  return nullptr;
}

void TestWorld::getVisibleList(int x, int y, engine::Array* pOut) {
  ++visibleCalls;
  // Pass 0 takes the main actors and pass 1 the rest: if a monster was added before the player on
  // the same cell, the player still comes out first. The cell compared is the destination, not the
  // current position.
  for (int pass = 0; pass < 2; ++pass) {
    for (engine::Object* p : *m_pActors) {
      BaseActor* a = static_cast<BaseActor*>(p);
      if ((a->getMainActor() != 0) != (pass == 0)) continue;
      if (a->getDestX() == x && a->getDestY() == y) pOut->addObject(a);
    }
  }
}

void TestWorld::getAllActors(engine::Array* pOut) {
  pOut->addObjectsFromArray(m_pActors);
}

int TestWorld::onNetMessage(uint16_t wSubId, QZStreamBuffer* pBody) {
  // The size is passed explicitly so that zero bytes inside a body survive: 03 00 34 12 is kept as
  // four bytes, not cut after the first.
  messages.emplace_back(wSubId, std::string(pBody->get_data_ptr(), size_t(pBody->get_data_size())));
  return 1;
}

int TestWorld::count(uint16_t wSubId) const {
  int n = 0;
  for (const auto& m : messages) n += m.first == wSubId;
  return n;
}

// ---- the actor ----

CombatActor* CombatActor::create(uint64_t qwServerId, int nRace, int x, int y, bool bMain) {
  CombatActor* a = new CombatActor(qwServerId);
  if (!a->init()) {
    a->release();
    return nullptr;
  }
  // The caller gets no reference of its own; the actor lasts beyond the autorelease pool only if
  // something retains it, as the world does in spawn.
  a->autorelease();
  a->m_nRace = nRace;
  a->m_nMainActor = bMain ? 1 : 0;
  a->setCurrentXY(x, y);
  a->m_nHP = a->m_nMaxHP = 1000;
  a->m_nMP = a->m_nMaxMP = 1000;
  return a;
}

void CombatActor::ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) {
  // Records the delta as requested, before the base class applies it.
  hpChanges.emplace_back(nDelta, pAttacker);
  BaseActor::ChangeHP(nDelta, pAttacker, bFlag);
  if (onHpChange) {
    // The hook is taken out of the member before it runs, so a ChangeHP made from inside it does
    // not call it again, and it may set a new hook for the next change.
    std::function<void()> f = onHpChange;
    onHpChange = nullptr;
    f();
  }
}

// Each minimum equals its maximum, which leaves a damage roll one outcome: attack 100 against
// defence 20 costs 80.
void setPlainFighter(BaseActor* p, int nAttack, int nDefence) {
  p->setMinPhysicalAtta(nAttack);
  p->setMaxPhysicalAtta(nAttack);
  p->setMinMagicAtta(nAttack);
  p->setMaxMagicAtta(nAttack);
  p->setMinWizardAtta(nAttack);
  p->setMaxWizardAtta(nAttack);
  p->setMinHysicalDefence(nDefence);
  p->setMaxHysicalDefence(nDefence);
  p->setMinMagicDefence(nDefence);
  p->setMaxMagicDefence(nDefence);
  p->setHitrate(100);
  p->setDogerate(0);
  p->setMagicHitRate(1.0f);
  p->setMagicDogerate(0.0f);
  p->setToxicDogerate(0.0f);
  p->setCrit(0);
  p->setTenacity(0);
  p->setCritValue(1.0f);
  p->setDamagePower(1.0f);
  p->setDeductDamagePower(1.0f);
  p->setSelfAttackAppend(0);
  p->setDamageReboundPower(0.0f);
  p->setDelActorValue(0);
  p->setDelActorRate(0);
}

// ---- the fixture ----

void CombatFixture::SetUp() {
  WorldFixture::SetUp();
  loadMap(qztest::MapSpec::open(40, 40));
  CombatWorld::set(&world);
}

void CombatFixture::TearDown() {
  // The seam is cut first, so that combat code no longer reaches this world while it is emptied.
  // The actors vector holds bare pointers and goes once the world has dropped its references.
  CombatWorld::set(nullptr);
  world.clear();
  actors.clear();
  WorldFixture::TearDown();
}

CombatActor* CombatFixture::spawn(uint64_t qwId, int nRace, int x, int y, bool bMain) {
  CombatActor* a = CombatActor::create(qwId, nRace, x, y, bMain);
  world.add(a);
  actors.push_back(a);
  return a;
}

void CombatFixture::tickAll(uint32_t t) {
  // The clock moves before the ticks so that code asking the app for the time sees t as well.
  m_pApp->setWorldTime(t);
  // Ticks run over a copy, since a tick may add or remove actors and would change the array being
  // walked; an actor added meanwhile waits for the next call.
  engine::Array* pCopy = engine::Array::create();
  world.getAllActors(pCopy);
  for (engine::Object* p : *pCopy) static_cast<BaseActor*>(p)->tick(t);
}

}  // namespace combattest

namespace combattest {

namespace {

DSLData* skillZero() {
  QZCBPReader* pTable = QZGameDataProvider::shareInstance()->getDataProvider("skill");
  return pTable ? pTable->getDSLData()->getObjectByIndex(0) : nullptr;
}

// A null array gives an empty list.
std::vector<DSLData*> elements(DSLData* pArray) {
  std::vector<DSLData*> out;
  for (unsigned i = 0; pArray && i < pArray->getArraySize(); ++i)
    out.push_back(pArray->getObjectByIndex(int(i)));
  return out;
}

DSLData* levelZero() {
  DSLData* s = skillZero();
  return s ? s->getArrayData("skillSubLevel")->getObjectByIndex(0) : nullptr;
}

}  // namespace

namespace {

// Registers skill 0 with one act and gives the elements of its array key.
std::vector<DSLData*> firstActRows(const QZTempDir& dir, const Act& act, const char* szKey) {
  // One default level, range and act are enough to carry the rows; the lookup below walks the same
  // path back, index 0 at each step.
  Skill s;
  s.levels.resize(1);
  s.levels[0].actRange.resize(1);
  s.levels[0].actRange[0].acts = {act};
  registerSkillTable(dir, {s});
  DSLData* pAct = levelZero()
                      ->getArrayData("actRange")
                      ->getObjectByIndex(0)
                      ->getArrayData("acts")
                      ->getObjectByIndex(0);
  return elements(pAct->getArrayData(szKey));
}

}  // namespace

std::vector<DSLData*> targetCondRows(const QZTempDir& dir, const std::vector<Cond>& rows) {
  Act act;
  act.conds = rows;
  return firstActRows(dir, act, "conds");
}

// Use conditions hang on the level itself, not on an act, so this builds its own skill instead of
// going through firstActRows.
std::vector<DSLData*> useCondRows(const QZTempDir& dir, const std::vector<Cond>& rows) {
  Skill s;
  s.levels.resize(1);
  s.levels[0].spellConds = rows;
  registerSkillTable(dir, {s});
  return elements(levelZero()->getArrayData("spellConds"));
}

std::vector<DSLData*> resultRows(const QZTempDir& dir, const std::vector<Result>& rows) {
  Act act;
  act.results = rows;
  return firstActRows(dir, act, "results");
}

}  // namespace combattest
