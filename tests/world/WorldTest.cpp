/*
 * Drives the world through the entry points the running game uses: tables are written to disk and
 * registered with the data provider, and server messages go through the application's own handler.
 * SetUp has to come first, because the player and actor helpers use world and m_pApp without
 * checking them. An actor from appear is therefore one that the message handling created, looked
 * up by id afterwards.
 */
#include "tests/world/WorldTest.h"

#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "tests/support/QZCbpWriter.h"

namespace worldtest {

namespace {

using qztest::CbpItem;

// Both files are written before the registration, which is given only their paths.
void writeTable(const QZTempDir& dir, const std::string& name, const char* schema,
                const CbpItem& root) {
  std::string dsl = dir.write("tables/" + name + ".dsl", schema);
  std::string cbp = dir.write("tables/" + name + ".cbp", qztest::cbpFile(qztest::cbpBody(root)));
  QZGameDataProvider::shareInstance()->addDataProvider(name, dsl.c_str(), cbp.c_str());
}

}  // namespace

void WorldTest::SetUp() {
  WorldFixture::SetUp();
  QZGameWorld::resetSettingsForTest();
  world = QZGameWorld::shareInstance();
  m_pApp->useWorld(world);
  m_pApp->addTicker(world);
  loadMap(qztest::MapSpec::open(40, 30));
}

// The application drops its ticker and world pointer before the shared world is freed, so it never
// holds a dangling one. The base goes last because m_pApp is still used here.
void WorldTest::TearDown() {
  m_pApp->delTicker(world);
  m_pApp->useWorld(nullptr);
  BaseActor::setSelectedActor(nullptr);
  QZGameWorld::freeShareInstance();
  world = nullptr;
  WorldFixture::TearDown();
}

void WorldTest::registerMonsters(const std::vector<MonsterRow>& rows) {
  registerMonsterTable(m_Dir, rows);
}

// The nesting mirrors the schema below: a row {{{1, 2, 3}}} becomes one skill with one sub-level
// holding one step of act 1, effect 2, type 3.
void WorldTest::registerSkills(const std::vector<SkillRow>& rows) {
  std::vector<CbpItem> skills;
  for (const SkillRow& r : rows) {
    std::vector<CbpItem> levels;
    for (const std::vector<SkillStep>& level : r) {
      std::vector<CbpItem> steps;
      for (const SkillStep& s : level)
        steps.push_back(
            CbpItem::box("", {CbpItem::num("act", s.act), CbpItem::num("effect", s.effect),
                              CbpItem::num("type", s.type)}));
      levels.push_back(CbpItem::box("", {CbpItem::box("actions", steps)}));
    }
    skills.push_back(CbpItem::box("", {CbpItem::box("skillSubLevel", levels)}));
  }
  writeTable(m_Dir, "skill",
             "array<table<array<table<array<table<double act, double effect, double type>>"
             " actions>> skillSubLevel>> root",
             CbpItem::box("root", skills));
}

void WorldTest::route(const std::vector<uint8_t>& bytes) {
  QZStreamBuffer* pMsg = QZStreamBuffer::alloc_buffer(0);
  // An empty vector may have a null data pointer, so nothing is appended, yet the empty message is
  // still delivered.
  if (!bytes.empty()) pMsg->append(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
  m_pApp->onServerMessage(pMsg);
  pMsg->release();
}

LocalPlayer* WorldTest::makeMainPlayer(unsigned long long qwId, int x, int y) {
  CharDescription desc;
  QZActorProperty prop;
  BaseActor* p = world->createMainActor(qwId, "hero", uint16_t(x), uint16_t(y), desc, prop);
  // The creation call takes the cell cut to 16 bits, where -1 becomes 65535; this sets the full
  // ints.
  if (p != nullptr) p->setCurrentXY(x, y);
  return dynamic_cast<LocalPlayer*>(p);
}

// Stops before the two closing bytes, which appear adds as zeros and another caller can choose
// itself.
qztest::ServerMsg WorldTest::appearMsg(unsigned long long qwId, int nRace, int x, int y,
                                       uint32_t dwConfig) {
  qztest::ServerMsg m(0, 2);
  m.u8(uint8_t(nRace)).u64(qwId).text("wolf").u16(uint16_t(x)).u16(uint16_t(y)).u32(3).u8(2);
  m.u32(dwConfig).u8(7).u32(400).u32(40).u32(500).u32(50).u16(600).u16(900);
  m.u32(0).u32(0).u32(0).u32(0xFF0000).u8(0);
  return m;
}

StandInActor* WorldTest::appear(unsigned long long qwId, int nRace, int x, int y) {
  route(appearMsg(qwId, nRace, x, y).u8(0).u8(0));
  return find(qwId);
}

// Null as well when the actor exists but is not a StandInActor.
StandInActor* WorldTest::find(unsigned long long qwId) {
  return dynamic_cast<StandInActor*>(world->findActor(qwId));
}

}  // namespace worldtest
