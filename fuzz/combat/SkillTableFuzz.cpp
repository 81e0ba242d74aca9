// Skill rows from the data table: the input is decoded as the body of a
// "skill" table under the tests' schema, and each row (at most 8) is learned
// by a monster and cast in a small world of four actors: use conditions,
// act ranges (boxes, rings, projections), target conditions, results and
// damage, then the delayed act ranges and results the cast left on the
// actors' ticks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/base/QZMemPool.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslParser.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillCondition.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZUserSkill.h"
#include "tests/combat/support/SkillTable.h"

namespace {

class FuzzActor : public BaseActor {
 public:
  explicit FuzzActor(uint64_t id) : BaseActor(id) {}
  using BaseActor::createSkillFlagSystem;
  using BaseActor::createSkillSubSystem;
  void reset(int race, int x, int y, bool enemy) {
    m_nRace = race;
    m_wDestX = uint16_t(x);
    m_wDestY = uint16_t(y);
    m_nHP = m_nMaxHP = 100000;
    m_nMP = m_nMaxMP = 100000;
    m_bDied = false;
    m_bEnemy = enemy;
    m_nMinPhysicalAtta = 10;
    m_nMaxPhysicalAtta = 90;
    m_nMinHysicalDefence = 5;
    m_nMaxHysicalDefence = 15;
    m_nHitrate = 50;
    m_nDogerate = 40;
    m_fMagicHitRate = 0.5f;
    m_nHitSpeed = 300;
  }
  // Drops every entity message (they point into this run's rows).
  void dropEntityMsgs() { m_pEntityMsgs->removeAllObjects(); }
};

class FuzzWorld : public ICombatWorld {
 public:
  std::vector<FuzzActor*> actors;
  BaseActor* findActor(uint64_t id) override {
    for (FuzzActor* a : actors)
      if (a->getServerRecog() == id) return a;
    return nullptr;
  }
  void getVisibleList(int x, int y, engine::Array* out) override {
    for (FuzzActor* a : actors)
      if (a->getDestX() == x && a->getDestY() == y) out->addObject(a);
  }
  void getAllActors(engine::Array* out) override {
    for (FuzzActor* a : actors) out->addObject(a);
  }
  int onNetMessage(uint16_t, QZStreamBuffer*) override { return 1; }
};

FuzzWorld* world() {
  static FuzzWorld* s_pWorld = [] {
    FuzzWorld* w = new FuzzWorld();
    for (uint64_t id = 1; id <= 4; ++id) {
      FuzzActor* a = new FuzzActor(id);
      a->init();
      a->createSkillFlagSystem();
      w->actors.push_back(a);
    }
    CombatWorld::set(w);
    return w;
  }();
  return s_pWorld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DSLNode* s_pTree = [] {
    std::string schema = combattest::kSkillSchema;
    return QZDSLParser::genDSLTree(schema);
  }();
  if (size > (1u << 16)) return 0;
  FuzzWorld* w = world();
  char* block = nullptr;
  if (QZCBPReader::decodeBody(reinterpret_cast<const char*>(data), uint32_t(size), s_pTree,
                              &block) != 0)
    return 0;
  DSLData* root = reinterpret_cast<DSLData*>(block);

  FuzzActor* caster = w->actors[0];
  caster->reset(1, 10, 10, true);
  w->actors[1]->reset(0, 11, 10, false);
  w->actors[2]->reset(0, 9, 9, false);
  w->actors[3]->reset(13, 12, 12, false);
  caster->setTarget(w->actors[1]);
  caster->createSkillSubSystem();
  CSkillSubSystem* skills = caster->getSkillSystem();
  unsigned rows = root->getArraySize();
  for (unsigned i = 0; i < rows && i < 8; ++i) {
    QZUserSkill* s = QZUserSkill::create();
    s->nSkillId = uint16_t(i);
    s->nLevel = uint8_t(1 + i % 3);
    s->stdSkill = root->getObjectByIndex(int(i));
    skills->addSkill(s);
    s->getSpellDistance();
    s->getMinLearnLevel();
    s->getIsPassive();
    DSLData* level = s->getCurrLevelInfo();
    DSLData* conds = level ? level->getArrayData("spellConds") : nullptr;
    for (unsigned c = 0; conds && c < conds->getArraySize() && c < 16; ++c)
      skills->GetSkillCondition()->CheckUseTrainContion(caster, int(i),
                                                        conds->getObjectByIndex(int(c)), false);
    skills->RealUseSkill(int(i), s->stdSkill, level, s, 11, 10);
    caster->reset(1, 10, 10, true);
  }
  // The delayed act ranges and results (with no application, posted at 0).
  for (int t = 0; t < 3; ++t)
    for (FuzzActor* a : w->actors) a->tick(0xFFFFFFFFu);
  for (FuzzActor* a : w->actors) a->dropEntityMsgs();
  caster->createSkillSubSystem();  // the learned rows go with the old one
  engine::AutoreleasePool::sharedPool()->clear();
  QZSingleton<QZMemPool>::get_instance().cleanup();
  return 0;
}
