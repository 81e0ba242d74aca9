// Buff rows through the buff system: the input's first bytes decide up to
// four rows of the data table "buff" (type, group, times, value, interval,
// the overlay, full-delete and die-remove flags, colour and pool params),
// written as a real table for the input; the rest are up to 32 operations
// (append, remove by type, group range or id, clear, the death removal,
// shortening and one-second passes, at most 12) on two configured actors
// on a small map. Each input starts from a fresh table, actors and clock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/log/SystemLog.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/map/GameMap.h"
#include "tests/actor/LiveActor.h"
#include "tests/combat/BuffFixture.h"
#include "tests/support/MapWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/FuzzFolder.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace {

// The types the system reads specially, then any type.
const int kTypes[] = {1, 2, 3, 149, 49, 175, 161, 154, 29, 31, 53, 163, 117, 0, 7, 255};

// The folder outlives the world, which is never torn down; it goes at exit.
QZTempDir& folder() {
  static QZTempDir s_Dir{"qzbufffuzz"};
  return s_Dir;
}

struct Env {
  QZTempDir& dir = folder();
  std::unique_ptr<worldtest::WorldTestApp> app;
  Env() {
    worldtest::useFuzzFolder(dir);
    app.reset(new worldtest::WorldTestApp());
    worldtest::loadOpenMap(dir, 12, 12);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Env* s_pEnv = new Env();
  Env& env = *s_pEnv;
  if (size < 1) return 0;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };

  const int nRows = 1 + next() % 4;
  std::vector<bufftest::BuffRow> rows;
  for (int i = 0; i < nRows; ++i) {
    bufftest::BuffRow r;
    r.type = kTypes[next() % 16];
    r.group = next() % 4;
    r.times = int8_t(next()) % 6;
    const int16_t value = int16_t(next() | (next() << 8));
    r.value = value;
    const uint8_t flags = next();
    r.interval = flags & 3;
    r.timeoverlay = (flags & 4) != 0;
    r.fullDel = (flags & 8) != 0;
    r.dieremove = (flags & 16) != 0;
    if (flags & 32) r.value = value / 1000.0;  // a share of the maximum
    r.param = (flags >> 6) & 1;
    r.param2 = next() % 200;
    r.color = (flags & 128) ? 0xFF00FF : 0;
    r.colorPriority = next() % 4;
    rows.push_back(r);
  }
  QZGameDataProvider::destroyInstance();
  bufftest::registerBuffTable(env.dir, rows);

  env.app->setWorldTime(1000);
  actortest::LiveActor* actors[2];
  for (int i = 0; i < 2; ++i) {
    actors[i] = actortest::LiveActor::create(uint64_t(i + 1), 1);
    actors[i]->retain();
    actors[i]->initConfig(nullptr);
    actors[i]->setCurrentXY(4 + i, 5);
    actors[i]->setLife(100, 1000, 100, 1000);
  }
  auto pass = [&] {
    env.app->advanceWorldTime(1000);
    for (actortest::LiveActor* a : actors) a->tick(env.app->getWorldTime());
  };
  pass();

  int nPasses = 0;
  for (int op = 0; op < 32 && at < size; ++op) {
    const uint8_t code = next();
    const uint8_t arg = next();
    CBuffSystem* bs = actors[code & 1]->getBuffSystem();
    if (!bs) continue;
    switch ((code >> 1) % 8) {
      case 0:
      case 1:
        bs->Append(1 + arg % (nRows + 1), nullptr);  // one id past the table
        break;
      case 2:
        bs->Remove(kTypes[arg % 16], int(arg >> 4) % 5 - 1);
        break;
      case 3:
        bs->RemoveById(1 + arg % nRows);
        break;
      case 4:
        bs->RemoveGroupBuff(arg % 4, (arg >> 2) % 4);
        break;
      case 5:
        if (arg & 1)
          bs->Clear();
        else
          bs->OnDeadRemoveBuff();
        break;
      case 6:
        if (bs->Count() > 0) bs->ReduceBuffTime(bs->BuffAt(arg % bs->Count()), arg % 5);
        break;
      default:
        if (nPasses < 12) {
          pass();
          ++nPasses;
        }
        break;
    }
    for (int q = 0; q < bs->Count(); ++q) bs->BuffAt(q);
    bs->GetBuffRemainTimeById(1 + arg % nRows);
    bs->ExistsByType(kTypes[arg % 16], -1);
  }
  pass();

  for (actortest::LiveActor* a : actors) {
    if (CBuffSystem* bs = a->getBuffSystem()) bs->ReleaseGivers();
    a->release();
  }
  engine::AutoreleasePool::sharedPool()->clear();
  QZGameDataProvider::destroyInstance();
  return 0;
}
