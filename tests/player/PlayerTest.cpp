/*
 * Builds a running game world around one local player and gives tests the means to drive it and to
 * read what it sends. SetUp registers the tables and maps, connects the client to the test server,
 * enters the town and then creates the player; that order matters, as each step uses the one
 * before. Tests advance the world with framesUntil and collect messages with sent or sentUntil,
 * which share m_nSeen as their place in the server's growing packet list. Map changes requested on
 * the way are finished by loadRequestedMap.
 */
#include "tests/player/PlayerTest.h"

#include <chrono>
#include <thread>

#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/QZSceneProvider.h"
#include "qzgame/world/QZMsgSender.h"
#include "qznet/QZNetParser.h"
#include "tests/actor/CharacterFixtures.h"
#include "tests/worldsupport/SceneTables.h"

namespace playertest {

namespace {

// Real time, used for the network waits; framesUntil has its own limit in world time.
constexpr int kWaitMs = 10000;

BaseActor* makeLocalPlayer(unsigned long long qwId) {
  return LocalPlayer::createLocalPlayer(qwId);
}

// The condition is tested once more after the deadline, so a change during the last sleep still
// counts.
bool waitFor(const std::function<bool()>& cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!cond() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return cond();
}

// Town: a wall at x = 9 from y = 1 to 9 with a gap at the bottom.
qztest::MapSpec townMap() {
  // Row y = 0 is open too. A path from the start (2, 5) to the teleport (17, 5) has to leave row 5
  // and go round one end of the wall.
  return qztest::MapSpec::fromPicture({
      "....................",
      ".........#..........",
      ".........#..........",
      ".........#..........",
      ".........#..........",
      ".........#..........",
      ".........#..........",
      ".........#..........",
      ".........#..........",
      ".........#..........",
      "....................",
      "....................",
  });
}

}  // namespace

void PlayerTest::SetUp() {
  WorldTest::SetUp();
  // A fatal failure in the base SetUp only returns from that function, so it has to be checked
  // before going on.
  if (HasFatalFailure()) return;
  // Must be set before createMainActor below, whose result is expected to be a LocalPlayer.
  QZGameWorld::setActorMaker(QZGameWorld::kMainPlayerClass, &makeLocalPlayer);
  QZMsgSender::resetCollectThrottleForTest();
  recordDataEvents();

  worldtest::SceneTables t;
  t.scenes.push_back(
      worldtest::SceneRecord::make(kTownId, "town", {{kTownLinkX, kTownLinkY, kFieldId, 1}}));
  t.scenes.push_back(
      worldtest::SceneRecord::make(kFieldId, "field", {{kFieldLinkX, kFieldLinkY, kTownId, 1}}));
  t.npcs.push_back({"smith", 7});
  t.registerIn(m_Dir);
  m_strTown = writeMap("town", townMap());
  m_strField = writeMap("field", qztest::MapSpec::open(16, 12));

  using actortest::Cmd;
  const std::vector<Cmd> row = {Cmd("idle", 0, 1, 400), Cmd("move", 0, 2, 300),
                                Cmd("run", 0, 2, 300), Cmd("hit1", 0, 2, 300),
                                Cmd("readyAttack", 0, 1, 200)};
  actortest::registerActionConfig(m_Dir, {actortest::rowItem(row), actortest::rowItem(row)}, {},
                                  {});

  QZTcpClient::emitReconnect();
  // The parser is a shared instance that outlives the fixture, so TearDown turns this on again.
  QZNetParser::shareInstance()->enablePulse(false);
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(m_pApp->initial("127.0.0.1", server.port()));
  // Both ends are waited for: first the client's verified state, then the server's count of
  // handshakes.
  ASSERT_TRUE(waitFor(
      [] { return QZNetParser::shareInstance()->getCurNetworkState() == NET_STATE_VERIFIED; }));
  ASSERT_TRUE(server.waitHandshakes(1, kWaitMs));

  // player is still null here, so loadRequestedMap skips resumeFindPath on this first load.
  enterScene(kTownId, 2, 5);
  CharDescription desc;
  desc.nJob = 1;
  QZActorProperty prop;
  player = dynamic_cast<LocalPlayer*>(world->createMainActor(7, "hero", 2, 5, desc, prop));
  ASSERT_NE(player, nullptr);
  LocalPlayer::setMainPlayer(player);
  player->setCurrentXY(2, 5);
  player->setMoveSpeed(400);
}

// The static main player pointer is cleared before the world is torn down, and the server stops
// last, after the client side is finished.
void PlayerTest::TearDown() {
  LocalPlayer::setMainPlayer(nullptr);
  player = nullptr;
  WorldTest::TearDown();
  QZNetParser::shareInstance()->enablePulse(true);
  server.stop();
}

void PlayerTest::enterScene(int nSceneId, int x, int y) {
  GameMap* pMap = GameMap::shareInstance();
  const bool bTown = nSceneId == kTownId;
  pMap->showMap(uint16_t(nSceneId), bTown ? "town" : "field", bTown ? "town" : "field", x, y, 0);
  loadRequestedMap();
}

void PlayerTest::loadRequestedMap() {
  GameMap* pMap = GameMap::shareInstance();
  // With no request pending nothing is loaded, so a repeated call does no harm.
  if (!pMap->isLoadingMap()) return;
  const bool bTown = pMap->getMapName() == "town";
  pMap->setSceneConfig(QZSceneProvider::getSceneById(bTown ? kTownId : kFieldId));
  pMap->loadFile((bTown ? m_strTown : m_strField).c_str());
  pMap->setLoadingMap(false);
  world->doMapChangeComplete();
  if (player != nullptr) player->resumeFindPath();
}

// done is tested before each frame and once after the last; at 25 ms that is at most 400 frames.
// ms must be above 0, or the time would not advance and the loop could run forever.
bool PlayerTest::framesUntil(const std::function<bool()>& done, uint32_t ms) {
  for (uint32_t t = 0; t < 10000; t += ms) {
    if (done()) return true;
    frame(ms);
  }
  return done();
}

std::vector<Sent> PlayerTest::sent(size_t n) {
  // The target is a total: with 5 packets seen and n = 2 it waits for 7. The result is ignored, so
  // a timeout can yield fewer than n.
  if (n > 0) server.waitPackets(m_nSeen + n, kWaitMs);
  std::vector<qztest::ReceivedPacket> all = server.packets();
  std::vector<Sent> out;
  for (size_t i = m_nSeen; i < all.size(); ++i) {
    const qztest::Bytes& b = all[i].body;
    // Too short to hold the two leading bytes. Such a packet is dropped from the result but still
    // counts towards n and m_nSeen.
    if (b.size() < 2) continue;
    Sent s;
    s.category = b[0];
    s.subId = b[1];
    s.body.assign(b.begin() + 2, b.end());
    out.push_back(s);
  }
  // Taken from the copy just read, so a packet that arrives meanwhile is left for the next call.
  m_nSeen = all.size();
  return out;
}

std::vector<Sent> PlayerTest::sentUntil(const std::function<bool(const std::vector<Sent>&)>& done) {
  std::vector<Sent> out;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  for (;;) {
    std::vector<Sent> more = sent(0);
    out.insert(out.end(), more.begin(), more.end());
    // done sees everything gathered so far, not just the newest part. On a timeout the incomplete
    // list is returned, so callers must check it.
    if (done(out) || std::chrono::steady_clock::now() > end) return out;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<Sent> PlayerTest::moves(const std::vector<Sent>& all) {
  std::vector<Sent> out;
  for (const Sent& s : all)
    if (s.category == 1 && (s.subId == 1 || s.subId == 2)) out.push_back(s);
  return out;
}

}  // namespace playertest
