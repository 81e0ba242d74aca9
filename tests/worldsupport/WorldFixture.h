#pragma once
// The fixture of the world tests: a temporary data folder that is the
// writable folder (engine and packages) and the search path, the world test
// application on a world clock starting at 1000 ms, map files written into
// the folder, and after each test the scene map freed, the autorelease pool
// drained, the data tables and the script state dropped.
//
//   class MapObjects : public worldtest::WorldFixture {};
//   TEST_F(MapObjects, Moves) {
//     loadMap(qztest::MapSpec::open(20, 20));   // into GameMap::shareInstance()
//     stepWorld(500, 25, [&](uint32_t now) { obj->tick(now); });
//   }
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/MapWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace worldtest {

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The game's name of a map file: "clientdata/map/" + name + ".dkm".
  static std::string mapPath(const std::string& name);
  // Writes the map file under its game name in the data folder; its name
  // relative to the search path.
  std::string writeMap(const std::string& name, const qztest::MapSpec& spec);
  // Writes the map and loads it into the scene map.
  void loadMap(const qztest::MapSpec& spec, const std::string& name = "test");

  // Advances the world clock by total ms in steps of step ms, calling
  // onStep with the new time after each step.
  void stepWorld(uint32_t total, uint32_t step, const std::function<void(uint32_t)>& onStep);

  // One engine frame of ms: the director's main loop (scheduler, actions,
  // drawing of the running scene, the autorelease pool), then the event
  // bus. Neither the world clock nor the application clock moves.
  void engineFrame(uint32_t ms = 25);
  // Engine frames until done() (the file worker runs meanwhile), at most
  // about ten seconds; false when done() never came.
  bool framesUntil(const std::function<bool()>& done);

  // A script "onServerMessage" that records "category.sub-id" texts in the
  // global `messages`, with the application routing to it.
  void recordServerMessages();
  // The global `messages` joined with ",".
  std::string scriptMessages();

  // Runs Lua code on the engine's default script state (created on first
  // use, purged after the test).
  void runScript(const std::string& code);
  // A script handler of data events that records them: after it, the global
  // `events` lists "id:arg" texts in order (booleans as true / false).
  void recordDataEvents();
  // The global `events` of recordDataEvents joined with ",".
  std::string dataEvents();

  QZTempDir m_Dir{"qzworld"};
  bool m_bScripts = false;
  std::unique_ptr<WorldTestApp> m_pApp;
};

}  // namespace worldtest
