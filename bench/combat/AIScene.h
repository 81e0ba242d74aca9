#pragma once
// The world of the monster AI benchmarks: the world tests' application
// routing through the real world registry (QZGameWorld, ticked by the
// application's frame), a map, the "monster" and "ai" tables written as
// real CBP files, the local player in the local-logic mode, monsters made
// from their "monster" row with an "ai" row, and player characters brought
// in by the server's message.
//
//   aibench::AIScene s(qztest::MapSpec::open(64, 64), {{}, {}}, worldtest::MonsterRow());
//   LocalPlayer* hero = s.hero(32, 32, 100000);
//   BaseActor* wolf = s.monster(36, 32, 1);   // "ai" row 1: watch distance 8
//   s.frame();                                // 25 ms
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/combat/support/AiTable.h"
#include "tests/support/MapWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/MonsterTable.h"

class BaseActor;
class LocalPlayer;
class QZGameWorld;
namespace worldtest {
class WorldTestApp;
}

namespace aibench {

class AIScene {
 public:
  // The map loaded, the "ai" rows and "monster" row 1 registered.
  AIScene(const qztest::MapSpec& map, const std::vector<combattest::AiRow>& ai,
          const worldtest::MonsterRow& monster);
  ~AIScene();
  AIScene(const AIScene&) = delete;
  AIScene& operator=(const AIScene&) = delete;

  // The local player (server id 1, a fighter), in the local-logic mode,
  // with the HP.
  LocalPlayer* hero(int x, int y, uint32_t nHp);
  // A monster of row 1 with the AI of "ai" row nAi, or null.
  BaseActor* monster(int x, int y, int nAi);
  // A player character of the server's presence message, or null.
  BaseActor* human(unsigned long long qwId, int x, int y);
  // The "actionconfig" rows of the player characters and monsters, before
  // the first actor is made: without them every action takes no time, so
  // an idle monster thinks every frame and the local player hits every
  // frame.
  void actionTimes();
  // One application frame of 25 ms (network pump, the world's tick,
  // events), then the autorelease pool drained as the engine's frame ends.
  void frame();

  QZTempDir dir{"qzaibench"};
  std::unique_ptr<worldtest::WorldTestApp> app;
  QZGameWorld* world = nullptr;
  LocalPlayer* player = nullptr;
};

}  // namespace aibench
