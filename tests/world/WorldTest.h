// The fixture of the world registry tests: the world fixture's application
// routing through the game world (QZGameWorld::shareInstance, ticked by the
// application's frame), stand-in actors for the classes not given, a 40 x
// 30 open map, and tables written as real CBP files ("monster", "skill").
#pragma once

#include <string>
#include <vector>

#include "common/base/QZStreamBuffer.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "tests/support/ServerMsgWriter.h"
#include "tests/world/StandInActors.h"
#include "tests/worldsupport/MonsterTable.h"
#include "tests/worldsupport/WorldFixture.h"

namespace worldtest {

// One skill: its sub-levels, each a list of (act, effect, type) steps.
struct SkillStep {
  double act, effect, type;
};
using SkillRow = std::vector<std::vector<SkillStep>>;

class WorldTest : public WorldFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes and registers the "monster" table (row i is monster id i + 1).
  void registerMonsters(const std::vector<MonsterRow>& rows);
  // Writes and registers the "skill" table (row i is skill id i).
  void registerSkills(const std::vector<SkillRow>& rows);

  // Routes the message as the network pump does (the application's frame
  // does not run).
  void route(const std::vector<uint8_t>& bytes);
  void route(const qztest::ServerMsg& m) { route(m.bytes()); }
  // One application frame of ms: pump, tickers (the world), events.
  void frame(uint32_t ms = 25) { m_pApp->frame(ms); }

  // The main player at the cell (created through createMainActor).
  LocalPlayer* makeMainPlayer(unsigned long long qwId, int x, int y);
  // A monster (sub-id 2) of the race at the cell.
  StandInActor* appear(unsigned long long qwId, int nRace, int x, int y);
  StandInActor* find(unsigned long long qwId);

  // The message of an appearing monster: race, id, name, cell, model 3,
  // direction 2, the monster fields, no buffs or effects.
  static qztest::ServerMsg appearMsg(unsigned long long qwId, int nRace, int x, int y,
                                     uint32_t dwConfig = 0);

  QZGameWorld* world = nullptr;
  StandInMakers m_Makers;
};

}  // namespace worldtest
