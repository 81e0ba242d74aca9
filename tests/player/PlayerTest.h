// The fixture of the local player tests: the world registry's fixture (the
// world ticked by the application's frames, messages routed through it)
// with a real LocalPlayer as the main player, connected to a loopback game
// server that receives every client message; two maps, "town" and
// "field", linked by teleports in a real "scene" table; the human rows of
// "actionconfig"; and the scripts' data events recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qzgame/player/LocalPlayer.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/world/WorldTest.h"

namespace playertest {

// One client message as the server received it.
struct Sent {
  uint8_t category = 0, subId = 0;
  std::vector<uint8_t> body;  // after the two bytes
  uint16_t u16(size_t at) const { return uint16_t(body[at] | (body[at + 1] << 8)); }
  unsigned long long u64(size_t at) const {
    unsigned long long v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | body[at + size_t(i)];
    return v;
  }
};

class PlayerTest : public worldtest::WorldTest {
 protected:
  static constexpr int kTownId = 1, kFieldId = 2;
  // The town's teleport to the field and the field's back to the town.
  static constexpr int kTownLinkX = 17, kTownLinkY = 5, kFieldLinkX = 2, kFieldLinkY = 5;

  void SetUp() override;
  void TearDown() override;

  // Shows the map of the scene (its file and records) with the player on
  // the cell, as the game scene does after a map change.
  void enterScene(int nSceneId, int x, int y);
  // What the game scene does when the scene map asks for a map (core event
  // 3): loads the file, ends the loading, then doMapChangeComplete and
  // resumeFindPath.
  void loadRequestedMap();

  // Application frames of ms until done (at most 10 s of world time).
  bool framesUntil(const std::function<bool()>& done, uint32_t ms = 25);
  // The client messages received since the last call (bounded wait for at
  // least n).
  std::vector<Sent> sent(size_t n = 0);
  // Waits (bounded) until the messages received since the last call satisfy
  // done, and returns them.
  std::vector<Sent> sentUntil(const std::function<bool(const std::vector<Sent>&)>& done);
  // Only the move bodies (category 1).
  static std::vector<Sent> moves(const std::vector<Sent>& all);

  LocalPlayer* player = nullptr;
  qztest::QZTestGameServer server;
  size_t m_nSeen = 0;
  std::string m_strTown, m_strField;
};

}  // namespace playertest
