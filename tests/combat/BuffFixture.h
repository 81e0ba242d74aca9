#pragma once
// The buff tests' world: the data table "buff" written as a real CBP file
// (row i is buff id i + 1), fighting actors configured like the world's
// monsters (so they carry buff and movement systems) on a real map, and the
// world clock stepped in one-second passes through the actors' own ticks.
#include <lua.hpp>

#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CMovementSystem.h"
#include "tests/actor/LiveActor.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/worldsupport/WorldFixture.h"

namespace bufftest {

struct BuffRow {
  double id = 0, type = 0, group = 0, times = 0, value = 0, interval = 0;
  bool timeoverlay = false;
  std::string name = "b";
  double color = 0, colorPriority = 0, param = 0, param2 = 0;
  bool fullDel = false;
  double effectId = 0, effectType = 0;
  bool dieremove = false;
};

inline const char* buffSchema() {
  return "array<table<double id, double type, double group, double times, double value,"
         " double interval, bool timeoverlay, string name, double color, double colorPriority,"
         " double param, double param2, bool fullDel, double effectId, double effectType,"
         " bool dieremove>> root";
}

inline void registerBuffTable(const QZTempDir& dir, std::vector<BuffRow> rows) {
  using qztest::CbpItem;
  std::vector<CbpItem> items;
  for (size_t i = 0; i < rows.size(); ++i) {
    BuffRow& r = rows[i];
    if (r.id == 0) r.id = double(i + 1);
    items.push_back(CbpItem::box(
        "", {CbpItem::num("id", r.id), CbpItem::num("type", r.type), CbpItem::num("group", r.group),
             CbpItem::num("times", r.times), CbpItem::num("value", r.value),
             CbpItem::num("interval", r.interval), CbpItem::boolean("timeoverlay", r.timeoverlay),
             CbpItem::str("name", r.name), CbpItem::num("color", r.color),
             CbpItem::num("colorPriority", r.colorPriority), CbpItem::num("param", r.param),
             CbpItem::num("param2", r.param2), CbpItem::boolean("fullDel", r.fullDel),
             CbpItem::num("effectId", r.effectId), CbpItem::num("effectType", r.effectType),
             CbpItem::boolean("dieremove", r.dieremove)}));
  }
  std::string dsl = dir.write("tables/buff.dsl", buffSchema());
  std::string cbp =
      dir.write("tables/buff.cbp", qztest::cbpFile(qztest::cbpBody(CbpItem::box("root", items))));
  QZGameDataProvider::shareInstance()->addDataProvider("buff", dsl.c_str(), cbp.c_str());
}

class BuffWorld : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    loadMap(qztest::MapSpec::open(20, 20));
  }
  void TearDown() override {
    for (BaseActor* a : m_vActors) a->release();
    m_vActors.clear();
    engine::AutoreleasePool::sharedPool()->clear();
    WorldFixture::TearDown();
  }
  // A configured actor (buff and movement systems) at the cell, retained.
  actortest::LiveActor* fighter(uint64_t id, int x = 5, int y = 5, int race = 1) {
    actortest::LiveActor* a = actortest::LiveActor::create(id, race);
    a->retain();
    a->initConfig(nullptr);
    a->setCurrentXY(x, y);
    a->setLife(100, 1000, 100, 1000);
    m_vActors.push_back(a);
    return a;
  }
  // n passes of one second, each ticking the actors.
  void passes(int n) {
    for (int i = 0; i < n; ++i) {
      m_pApp->advanceWorldTime(1000);
      for (BaseActor* a : m_vActors) a->tick(m_pApp->getWorldTime());
    }
  }
  std::vector<BaseActor*> m_vActors;
};

}  // namespace bufftest
