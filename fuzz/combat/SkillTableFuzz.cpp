// Skill rows from the data table: the input is decoded as the body of a
// "skill" table under the tests' schema, and each row (at most 8) is learned
// by a monster and cast in a small world of four actors on a small open map:
// use conditions, act ranges (boxes, rings, projections), target conditions,
// results and damage, then the delayed act ranges and results the cast left
// on the actors' ticks.
//
// An input that starts with "AI" also gives the monster an "ai" row:
//   "AI", row byte, 16-bit length n, n bytes of an "ai" table body, then the
//   skill table body.
// The body is written as a real "ai" table, the monster's AI is made from
// row 1 + (row byte & 3) (its kind by "aiType"), serves actor 2 as its master
// when the row byte's bit 2 is set, starts without a target with bit 3 and
// with the other actors far away with bit 4, and thinks 301 times 100 ms
// apart with the actors ticking between (its steps move it on the map), is
// attacked and killed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "common/base/QZMemPool.h"
#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/log/SystemLog.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslParser.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillCondition.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/combat/QZAnimalAI.h"
#include "qzgame/combat/QZUserSkill.h"
#include "qzgame/map/GameMap.h"
#include "tests/combat/support/AiTable.h"
#include "tests/combat/support/SkillTable.h"
#include "tests/support/MapWriter.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/FuzzFolder.h"

namespace {

class FuzzActor : public BaseActor {
 public:
  explicit FuzzActor(uint64_t id) : BaseActor(id) {}
  using BaseActor::createSkillFlagSystem;
  using BaseActor::createSkillSubSystem;
  void reset(int race, int x, int y, bool enemy) {
    m_nRace = race;
    setDestXY(uint16_t(x), uint16_t(y));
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
    m_bAIType = false;
  }
  void setAIType(bool b) { m_bAIType = b; }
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
  // The AI's walk (sub-id 9: id, cell x and y) moves the actor.
  int onNetMessage(uint16_t wSubId, QZStreamBuffer* pBody) override {
    if (wSubId != 9 || pBody == nullptr) return 1;
    unsigned long long id = 0;
    uint16_t x = 0, y = 0;
    *pBody >> id >> x >> y;
    if (BaseActor* a = findActor(id)) a->setCurrentXY(x, y);
    return 1;
  }
};

// The folder of the "ai" tables and the map the monster walks on.
struct Files {
  QZTempDir dir{"qzskillfuzz"};
  Files() {
    worldtest::useFuzzFolder(dir);
    worldtest::loadOpenMap(dir, 24, 24);
  }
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
  static Files s_Files;  // its folder goes at exit
  if (size > (1u << 16)) return 0;
  FuzzWorld* w = world();
  // The "ai" part.
  bool bAi = false;
  uint8_t btRow = 0;
  if (size >= 5 && data[0] == 'A' && data[1] == 'I') {
    btRow = data[2];
    const size_t n = std::min<size_t>(size_t(data[3]) | (size_t(data[4]) << 8), size - 5);
    QZGameDataProvider::destroyInstance();
    std::string dsl = s_Files.dir.write("tables/ai.dsl", combattest::kAiSchema);
    std::string cbp = s_Files.dir.write(
        "tables/ai.cbp", qztest::cbpFile(std::string(reinterpret_cast<const char*>(data) + 5, n)));
    QZGameDataProvider::shareInstance()->addDataProvider("ai", dsl.c_str(), cbp.c_str());
    data += 5 + n;
    size -= 5 + n;
    bAi = true;
  }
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
  if (bAi) {
    caster->setAIType(true);
    caster->setOnwer((btRow & 4) != 0 ? w->actors[1] : nullptr);
    if (btRow & 8) caster->setTarget(nullptr);
    if (btRow & 16) {
      w->actors[1]->setCurrentXY(18, 18);
      w->actors[2]->setCurrentXY(3, 20);
      w->actors[3]->setCurrentXY(20, 4);
    }
    caster->initAI(1 + (btRow & 3));
    for (uint32_t now = 1000; now <= 31000; now += 100) {
      caster->onUpdataAI(now);
      for (FuzzActor* a : w->actors) a->tick(now);
      if (now == 16000) caster->OnAttacked(w->actors[3]);
    }
    QZAnimalAI::OwnerKilled(caster->GetAI(), w->actors[2]);
    caster->DestroyAi();
    caster->setOnwer(nullptr);
  }
  for (FuzzActor* a : w->actors) a->dropEntityMsgs();
  caster->createSkillSubSystem();  // the learned rows go with the old one
  engine::AutoreleasePool::sharedPool()->clear();
  QZSingleton<QZMemPool>::get_instance().cleanup();
  if (bAi) QZGameDataProvider::destroyInstance();
  return 0;
}
