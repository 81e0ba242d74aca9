// Costs of the skill code. One cast of a 9 x 9 box (three condition rows,
// two result rows) among 500 actors, 50 of them in the box: the actors on
// each cell asked of the world registry cell by cell (its getVisibleList
// walks every actor) beside a world that buckets the same actors by cell in
// one pass per cast; both give the same hits in the same order. 100,000
// physical hits between two actors without delay: time per hit, and the
// stream-buffer pool (every HP change is a property message) before and
// after. Every target condition and every use condition: time per row.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillCondition.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/combat/CombatWorld.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/combat/support/SkillTable.h"
#include "tests/core/TestCoreApp.h"
#include "tests/support/MapWriter.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

namespace {

using namespace combattest;

// The application with the registry and without the test app's message log.
class BenchApp : public qztest::TestCoreApp {
 public:
  // Code that asks the application for its world reaches the same registry that the scene fills
  // with actors.
  QZCoreWorld* getGameWorld() override { return QZGameWorld::shareInstance(); }
  void onServerMessage(QZStreamBuffer*) override { ++messages_; }
  long messages_ = 0;
};

class Fighter : public BaseActor {
 public:
  explicit Fighter(uint64_t id) : BaseActor(id) {}
  // Each minimum equals its maximum, so a draw between them has one outcome and the hits stay
  // comparable. The HP is close to the top of a 32-bit int (2,147,483,647): over 100,000 hits
  // between refills, each would have to take 20,000 to use it up.
  void set(int race, int x, int y, bool enemy) {
    m_nRace = race;
    setCurrentXY(x, y);
    m_nHP = m_nMaxHP = 2000000000;
    m_bEnemy = enemy;
    m_nMinPhysicalAtta = m_nMaxPhysicalAtta = 100;
    m_nMinHysicalDefence = m_nMaxHysicalDefence = 99;
    m_nHitrate = 100;
    m_fDamagePower = m_fDeductDamagePower = 1.0f;
    m_fCritValue = 1.0f;
  }
  using BaseActor::createSkillSubSystem;
  // Writes the field directly instead of going through ChangeHP(), so a refill adds no property
  // message to the measured ones.
  void refill() { m_nHP = m_nMaxHP; }
  // Records the hits of the cast comparison (only while recording is on).
  void ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) override {
    // Returning before the base call leaves the HP as it was: repeated casts start from the same
    // state, and the cast timing holds neither the HP change nor its message.
    if (s_pHits != nullptr) {
      s_pHits->push_back(getServerRecog());
      return;
    }
    BaseActor::ChangeHP(nDelta, pAttacker, bFlag);
  }
  // Static, so the hits of one cast on different actors land in one list in the order they happen.
  // Null means normal damage; whoever sets it must clear it before the list goes out of scope.
  static std::vector<uint64_t>* s_pHits;
};
std::vector<uint64_t>* Fighter::s_pHits = nullptr;

// The same actors bucketed by cell once per cast.
class BucketWorld : public ICombatWorld {
 public:
  // Holds plain pointers and positions as of this call, so it must run again after an actor moves,
  // joins or leaves. The main player goes in first and the others follow in registry order, which
  // fixes the order within a cell; the comparison in castBox() depends on it.
  void rebuild() {
    m_cells.clear();
    BaseActor* pMain = QZCoreWorld::getMainPlayer();
    if (pMain != nullptr) m_cells[key(pMain->getDestX(), pMain->getDestY())].push_back(pMain);
    for (engine::Object* o : *QZGameWorld::shareInstance()->getActors()) {
      BaseActor* a = static_cast<BaseActor*>(o);
      m_cells[key(a->getDestX(), a->getDestY())].push_back(a);
    }
  }
  // Apart from the lookup by cell, calls are forwarded to the registry, so the two worlds differ
  // only in what is being measured.
  BaseActor* findActor(uint64_t id) override { return QZGameWorld::shareInstance()->findActor(id); }
  void getVisibleList(int x, int y, engine::Array* out) override {
    auto it = m_cells.find(key(x, y));
    // An empty cell has no bucket; find() leaves the map unchanged, where operator[] would add an
    // entry for each empty cell of the box.
    if (it == m_cells.end()) return;
    for (BaseActor* a : it->second) out->addObject(a);
  }
  void getAllActors(engine::Array* out) override {
    out->addObjectsFromArray(QZGameWorld::shareInstance()->getAllActors());
  }
  int onNetMessage(uint16_t w, QZStreamBuffer* b) override {
    return QZGameWorld::shareInstance()->onNetMessage(w, b);
  }

 private:
  // x fills the high half and y the low half: (60, 61) gives 60 * 2^32 + 61 = 257,698,037,821. The
  // step through uint32_t keeps a negative y from spreading its sign bits over x.
  static uint64_t key(int x, int y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
  std::unordered_map<uint64_t, std::vector<BaseActor*>> m_cells;
};

struct Scene {
  QZTempDir dir{"qzskillbench"};
  BenchApp app;
  Fighter* caster = nullptr;
  Fighter* other = nullptr;
  std::vector<DSLData*> targetRows, useRows;

  Scene() {
    std::string map = qztest::mapFile(qztest::MapSpec::open(120, 120));
    GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                           map.size(), "bench");
    // Skill 1: a 9 x 9 box round the caster; three conditions, two results.
    Act act;
    act.conds = {{1, 1, 0, false}, {12, 0, 0, false}, {46, 0, 0, false}};
    act.results = {{34, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 10000, 0, 0}};
    ActRange box;
    box.rangeCenter = 1;
    box.rangeType = 3;
    // Offsets of -4 to 4 on both axes make 81 cells; with the caster at (60, 60) they run from 56
    // to 64.
    box.xStart = box.yStart = -4;
    box.xEnd = box.yEnd = 4;
    box.acts = {act};
    // The index is the skill number used later, so row 0 stays at its defaults and skills 1 to 3
    // are filled in.
    std::vector<Skill> rows(4);
    rows[1].levels = {Level{}};
    rows[1].levels[0].actRange = {box};
    // Skill 2: one row of each target code; skill 3: one of each use code.
    rows[2].levels = {Level{}};
    rows[2].levels[0].actRange = {ActRange{}};
    rows[2].levels[0].actRange[0].acts = {Act{}};
    for (int c = 0; c < CSkillCondition::kTargetCodeCount; ++c)
      rows[2].levels[0].actRange[0].acts[0].conds.push_back({double(c), 5, 3, false});
    rows[3].levels = {Level{}};
    for (int c = 0; c < CSkillCondition::kUseCodeCount; ++c)
      rows[3].levels[0].spellConds.push_back({double(c), 5, 0, false});
    std::string dsl = dir.write("skill.dsl", kSkillSchema);
    std::string cbp = dir.write("skill.cbp", qztest::cbpFile(skillBody(rows)));
    QZGameDataProvider::shareInstance()->addDataProvider("skill", dsl.c_str(), cbp.c_str());
    DSLData* root = QZGameDataProvider::shareInstance()->getDataProvider("skill")->getDSLData();
    // Row pointers are looked up once here, so the condition benchmarks time the check and not the
    // walk through the table. They point into the provider's data and hold only as long as it
    // does.
    DSLData* conds = root->getObjectByIndex(2)
                         ->getArrayData("skillSubLevel")
                         ->getObjectByIndex(0)
                         ->getArrayData("actRange")
                         ->getObjectByIndex(0)
                         ->getArrayData("acts")
                         ->getObjectByIndex(0)
                         ->getArrayData("conds");
    for (unsigned i = 0; i < conds->getArraySize(); ++i)
      targetRows.push_back(conds->getObjectByIndex(int(i)));
    DSLData* use = root->getObjectByIndex(3)
                       ->getArrayData("skillSubLevel")
                       ->getObjectByIndex(0)
                       ->getArrayData("spellConds");
    for (unsigned i = 0; i < use->getArraySize(); ++i)
      useRows.push_back(use->getObjectByIndex(int(i)));

    // 500 actors: the caster at (60, 60), 49 more in its box (one per
    // cell but its own, and one more on its cell), 450 spread outside.
    QZGameWorld* world = QZGameWorld::shareInstance();
    uint64_t id = 1;
    // The release() gives up the reference from new, leaving the actor to the world; the returned
    // pointer is good only while the world keeps it. Ids count up from 1, so the first actor added
    // is the caster.
    auto add = [&](int race, int x, int y, bool enemy) {
      Fighter* f = new Fighter(id++);
      f->init();
      f->set(race, x, y, enemy);
      world->addActor(f);
      f->release();
      return f;
    };
    caster = add(1, 60, 60, true);
    caster->createSkillSubSystem();
    caster->getSkillSystem()->LearnSkill(1, 1, false);
    // The id limit ends this after 49 actors, ids 2 to 50: the five columns x = 56 to 60 in full
    // (45, the caster's cell among them), then four at x = 61. The other 32 cells of the box stay
    // empty.
    for (int dx = -4; dx <= 4; ++dx)
      for (int dy = -4; dy <= 4; ++dy)
        if (id <= 50) add(0, 60 + dx, 60 + dy, false);
    // The 450 remaining actors take x from 5 to 83 and y from 5 to 38, so none reaches the box,
    // which starts at y = 56.
    for (int i = 0; id <= 500; ++i) add(0, 5 + (i % 40) * 2, 5 + (i / 40) * 3, false);
    other = static_cast<Fighter*>(world->findActor(2));
    caster->setTarget(other);
  }
  ~Scene() {
    CombatWorld::set(nullptr);
    QZGameWorld::freeShareInstance();
    GameMap::freeShareInstance();
    engine::AutoreleasePool::sharedPool()->clear();
    QZGameDataProvider::destroyInstance();
  }
};

// Made on first use and shared by the benchmarks after that, so each must leave the combat world
// and the hit list at null for the next one.
Scene& scene() {
  static Scene* s = new Scene();
  return *s;
}

// Makes one recorded cast through the given world and returns the ids hit, in order. A null world
// leaves the default lookup in place; the buckets come as a second argument because rebuild() is
// not part of the interface.
std::vector<uint64_t> hitsOf(ICombatWorld* pWorld, BucketWorld* pBuckets) {
  Scene& s = scene();
  std::vector<uint64_t> hits;
  Fighter::s_pHits = &hits;
  CombatWorld::set(pWorld);
  if (pBuckets) pBuckets->rebuild();
  s.caster->getSkillSystem()->UseSkill(1, 0, 0, true, 0, true);
  CombatWorld::set(nullptr);
  Fighter::s_pHits = nullptr;
  return hits;
}

void castBox(benchmark::State& state, bool bBuckets) {
  Scene& s = scene();
  BucketWorld buckets;
  // Comparing the vectors checks ids and order together, before timing starts, so a faster lookup
  // that hits other actors is reported as an error and not as a gain.
  if (hitsOf(nullptr, nullptr) != hitsOf(&buckets, &buckets)) {
    state.SkipWithError("the two worlds hit different actors");
    return;
  }
  // One list serves the whole loop: clear() keeps its capacity, so later casts need no new
  // allocation for the same number of hits.
  std::vector<uint64_t> hits;
  Fighter::s_pHits = &hits;
  if (bBuckets) CombatWorld::set(&buckets);
  for (auto _ : state) {
    hits.clear();
    // Inside the timed loop on purpose: the pass over the actors is the price of the cheap cell
    // lookups and belongs to each cast.
    if (bBuckets) buckets.rebuild();
    s.caster->getSkillSystem()->UseSkill(1, 0, 0, true, 0, true);
    benchmark::DoNotOptimize(hits.data());
  }
  // The buckets are local to this function, so the global pointer is reset before they go.
  CombatWorld::set(nullptr);
  Fighter::s_pHits = nullptr;
  state.counters["hits"] = double(hits.size());
  engine::AutoreleasePool::sharedPool()->clear();
}

void BM_CastBox9x9_RegistryPerCell(benchmark::State& state) {
  castBox(state, false);
}
BENCHMARK(BM_CastBox9x9_RegistryPerCell)->Unit(benchmark::kMicrosecond);

void BM_CastBox9x9_OnePassBuckets(benchmark::State& state) {
  castBox(state, true);
}
BENCHMARK(BM_CastBox9x9_OnePassBuckets)->Unit(benchmark::kMicrosecond);

void BM_PhysicalHits(benchmark::State& state) {
  Scene& s = scene();
  DSLData* root = QZGameDataProvider::shareInstance()->getDataProvider("skill")->getDSLData();
  DSLData* hit = root->getObjectByIndex(1)
                     ->getArrayData("skillSubLevel")
                     ->getObjectByIndex(0)
                     ->getArrayData("actRange")
                     ->getObjectByIndex(0)
                     ->getArrayData("acts")
                     ->getObjectByIndex(0)
                     ->getArrayData("results")
                     ->getObjectByIndex(1);
  // Calls the result code directly, without the range search and conditions of a cast. The row at
  // index 1 is the second result of skill 1. The hit list must be null here, or ChangeHP() would
  // only record.
  CSkillResult* exec = s.caster->getSkillSystem()->GetSkillResult();
  const size_t poolBefore = QZStreamBuffer::m_BuffPool.block_count();
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) {
      tagSkillResultParam p;
      p.casterId = s.caster->getServerRecog();
      p.targetId = s.other->getServerRecog();
      p.resultRow = hit;
      exec->DoResult(&p, false);
    }
    s.other->refill();
  }
  // The rate is hits per second and the inversion turns it into seconds per hit: 100,000 hits in
  // 20 ms are 5,000,000 a second, shown as 200n.
  state.counters["ns_per_hit"] =
      benchmark::Counter(double(state.iterations()) * 100000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pool_blocks_before"] = double(poolBefore);
  state.counters["pool_blocks_after"] = double(QZStreamBuffer::m_BuffPool.block_count());
}
BENCHMARK(BM_PhysicalHits)->Unit(benchmark::kMillisecond);

void BM_TargetConditionRows(benchmark::State& state) {
  Scene& s = scene();
  CSkillCondition cond;
  for (auto _ : state) {
    for (DSLData* row : s.targetRows) benchmark::DoNotOptimize(cond.Check(s.caster, s.other, row));
    engine::AutoreleasePool::sharedPool()->clear();  // the actor lists of codes 50 and 51
  }
  // Counts rows, not passes, so the figure is an average over the target codes; one costly code
  // raises it without showing which.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.targetRows.size()));
}
BENCHMARK(BM_TargetConditionRows);

void BM_UseConditionRows(benchmark::State& state) {
  Scene& s = scene();
  CSkillCondition cond;
  // The rows are checked for the caster alone, with no target, unlike the target conditions above.
  for (auto _ : state)
    for (DSLData* row : s.useRows)
      benchmark::DoNotOptimize(cond.CheckUseTrainContion(s.caster, 1, row, false));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.useRows.size()));
}
BENCHMARK(BM_UseConditionRows);

}  // namespace
