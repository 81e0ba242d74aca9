// The world fed by a real peer: the loopback game server sends framed
// messages, the connection and the core's pump deliver them, the router
// hands them to the world and the scripts. A monster appears (with a buff
// and an effect), walks, is hit, dies and disappears; a player appears and
// turns; a drop lands on the main player's cell; the map changes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/render/FontRenderer.h"
#include "platform/render/Image.h"
#include "qzcore/loader/QZMapResLoader.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "tests/actor/ActorFixtures.h"
#include "tests/actor/CharacterFixtures.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "qznet/QZNetParser.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/world/WorldTest.h"

using qztest::ServerMsg;

namespace {

constexpr int kWaitMs = 10000;

int countPrefix(const std::string& list, const std::string& prefix) {
  int n = 0;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    if (list.compare(at, prefix.size(), prefix) == 0) ++n;
    at = end + 1;
  }
  return n;
}

class WorldPeer : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    QZTcpClient::emitReconnect();
    QZNetParser::shareInstance()->enablePulse(false);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(m_pApp->initial("127.0.0.1", server.port()));
    ASSERT_TRUE(frameUntil(
        [] { return QZNetParser::shareInstance()->getCurNetworkState() == NET_STATE_VERIFIED; }));
    ASSERT_TRUE(server.waitHandshakes(1, kWaitMs));
  }
  void TearDown() override {
    WorldTest::TearDown();
    QZNetParser::shareInstance()->enablePulse(true);
    server.stop();
  }
  // Application frames of 25 ms (pump, world tick) until done, at most
  // about ten seconds of wall time.
  bool frameUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame(25);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void send(const ServerMsg& m) { ASSERT_TRUE(server.sendPacket(m.bytes())); }

  qztest::QZTestGameServer server;
};

TEST_F(WorldPeer, ActorsAppearFightDieAndLeaveAsTheServerSays) {
  recordServerMessages();
  recordDataEvents();
  LocalPlayer* hero = makeMainPlayer(1, 10, 10);
  ASSERT_NE(hero, nullptr);

  // A monster with one buff and one effect, walking, hit.
  ServerMsg appear = appearMsg(1001, 1, 5, 5);
  appear.u8(1).u16(12).u8(3).u8(1).i32(5000).text("shield").u8(0).i32(40).u16(1).u8(2).u8(3).u8(0);
  appear.u8(1).u8(2).u16(5).u32(100);
  send(appear);
  send(ServerMsg(0, 9).u64(1001).u16(6).u16(5).u8(2));
  send(ServerMsg(0, 26).u64(1001).u8(1).u8(2).u16(0).i32(0));
  ASSERT_TRUE(frameUntil([&] {
    worldtest::StandInActor* w = find(1001);
    return w != nullptr && w->played(ACT_WALK) && w->getAppendStatusCount() == 1;
  }));
  worldtest::StandInActor* wolf = find(1001);
  wolf->retain();
  EXPECT_EQ(wolf->getDestX(), 6);
  ASSERT_TRUE(frameUntil([&] { return wolf->played(ACT_HIT1 + 1) || wolf->played(ACT_HIT1); }));

  // Dies, then disappears: it fades, and leaves on the tick after.
  send(ServerMsg(0, 35).u64(1001).u64(1).i32(0));
  send(ServerMsg(0, 5).u64(1001));
  ASSERT_TRUE(frameUntil([&] { return wolf->isDied(); }));
  ASSERT_TRUE(frameUntil([&] { return wolf->isDisappeared(); }));
  EXPECT_NE(world->findActorByXY(6, 5), nullptr);  // still registered until the next tick
  frame(25);
  EXPECT_EQ(world->findActorByXY(6, 5), nullptr);
  EXPECT_EQ(wolf->getParent(), nullptr);
  wolf->release();

  // A player appears and turns.
  send(ServerMsg(0, 4).u64(2002).text("ally").u8(1).u16(12).u16(9));
  send(ServerMsg(0, 25).u64(2002).u8(6));
  ASSERT_TRUE(frameUntil([&] { return find(2002) != nullptr && find(2002)->getDirection() == 6; }));
  EXPECT_EQ(world->getHumanCount(), 1);

  // A drop on the main player's cell: one pick-up request, and the item is
  // kept out of the pick-up lookups.
  send(ServerMsg(15, 10).u32(77).u16(0).u16(10).u16(10).u16(0).u8(0));
  ASSERT_TRUE(frameUntil([&] { return world->getDropItemById(77) != nullptr; }));
  EXPECT_EQ(world->getDropItemByXY(10, 10), nullptr);
  ASSERT_TRUE(server.waitPackets(1, kWaitMs));
  std::vector<qztest::ReceivedPacket> got = server.packets();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].body_ok);
  EXPECT_EQ(got[0].body, (qztest::Bytes{15, 9, 77, 0, 0, 0}));

  // The map changes: everything else leaves the world.
  send(ServerMsg(0, 13).text("Town").text("town").u16(2).u16(4).u16(4).u8(0).u8(0));
  ASSERT_TRUE(frameUntil([&] { return world->getActors()->count() == 0; }));
  EXPECT_EQ(world->getDropPackets()->count(), 0u);
  EXPECT_EQ(world->getHumanCount(), 0);
  EXPECT_EQ(hero->getDestX(), 4);

  // The scripts saw exactly what the routing leaves them, with the body
  // where the handler left it.
  EXPECT_EQ(scriptMessages(), "15.10,0.13");
  EXPECT_EQ(m_pApp->scriptCalls, (std::vector<std::string>{"15.10:0", "0.13:0"}));
  const std::string events = dataEvents();
  EXPECT_EQ(countPrefix(events, "8:"), 3) << events;  // the player, the monster, the ally
  EXPECT_EQ(countPrefix(events, "9:"), 2) << events;
  EXPECT_EQ(server.packets().size(), 1u);
}

// The end of a sequence drawn on the headless view: the map's tile, the
// main player's body frame, its name and its HP bar where their pixels
// should be.
TEST_F(WorldPeer, TheEndOfTheSequenceIsDrawnWhereItsPixelsShouldBe) {
  const int kW = 320, kH = 400;
  rendertest::useView(kW, kH);
  engine::Director::sharedDirector()->setWinSize(engine::Size(kW, kH));
  actortest::loadUIAtlases(m_Dir);
  engine::FontRenderer::setFixedMetrics(true);
  actortest::registerActionConfig(m_Dir,
                                  {actortest::rowItem({{"idle", 0, 2, 800},
                                                       {"move", 4, 8, 600},
                                                       {"run", 36, 4, 400},
                                                       {"readyAttack", 34, 2, 300},
                                                       {"hit1", 20, 3, 600},
                                                       {"hit2", 20, 3, 600},
                                                       {"struck", 26, 2, 200},
                                                       {"die", 30, 4, 800, true},
                                                       {"jump", 44, 1, 300},
                                                       {"mount", 46, 2, 900}})},
                                  {}, {});
  const actortest::Colour kBody{255, 0, 0};
  actortest::writeSolidPackage(m_Dir, "human/model", 5, 50, kBody, 12, 16);
  // One solid JPEG tile of 128 x 128 for every 4 x 4 block.
  const rendertest::RGBA kTile{40, 60, 230, 255};
  std::vector<uint8_t> px(128 * 128 * 3);
  for (size_t i = 0; i < px.size(); i += 3) {
    px[i] = uint8_t(kTile.r);
    px[i + 1] = uint8_t(kTile.g);
    px[i + 2] = uint8_t(kTile.b);
  }
  qztest::MapSpec spec = qztest::MapSpec::open(40, 30);
  spec.fileId = 3;
  spec.tileHBlock = spec.tileVBlock = 4;
  for (int i = 0; i < 10 * 8; ++i) {
    engine::Image* img = new engine::Image();
    ASSERT_TRUE(img->initWithRawData(px.data(), int(px.size()), 128, 128, false, false));
    char name[64];
    snprintf(name, sizeof(name), "map/3/%05d.jpg", i);
    ASSERT_TRUE(img->saveToFile(m_Dir.write(name, "").c_str()));
    img->release();
  }
  QZMapResLoader* loader = new QZMapResLoader("map", emLoadSync);
  GameMap::shareInstance()->setResourceLoader(loader);
  loadMap(spec);

  LocalPlayer* hero = makeMainPlayer(1, 20, 15);
  ASSERT_NE(hero, nullptr);
  CharDescription d;
  d.nJob = 1;
  d.nGender = 1;
  d.nBody = 5;
  d.setName("hero");
  hero->changeDescription(d);
  QZActorProperty life;
  life.curHp = 100;
  life.maxHp = 100;
  hero->changePropertys(life);
  // The sequence's last steps from the peer: a player appears and turns.
  send(ServerMsg(0, 4).u64(2002).text("ally").u8(1).u16(30).u16(9));
  send(ServerMsg(0, 25).u64(2002).u8(6));
  ASSERT_TRUE(frameUntil([&] { return find(2002) != nullptr && find(2002)->getDirection() == 6; }));
  hero->delayForNameChanged();
  ASSERT_STREQ(hero->getNameLabel()->getString(), "hero");
  hero->setLocalLogic(true);  // a main player shows its bar under local logic
  hero->setProgressBarVisible(true);
  ASSERT_TRUE(hero->getHPBar()->isVisible());

  rendertest::drawNode(GameMap::shareInstance()->getMapLayerRoot());
  engine::Point p = hero->getParent()->convertToWorldSpace(hero->getPosition());
  const int x = int(p.x), y = int(p.y);
  auto at = [](engine::Point q) { return rendertest::pixelAt(int(q.x), int(q.y)); };
  auto show = [](rendertest::RGBA c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  };
  // A tile far from the player.
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(8, 8), kTile, 12))
      << show(rendertest::pixelAt(8, 8));
  // The body frame over the player's cell point.
  rendertest::RGBA body = rendertest::pixelAt(x + 6, y - 8);
  EXPECT_TRUE(rendertest::near(body, {kBody.r, kBody.g, kBody.b, 255}))
      << x << "," << y << " " << show(body);
  // The HP bar's fill at its place.
  engine::Point bar = hero->getHPBar()->convertToWorldSpace(engine::Point(
      hero->getHPBar()->getContentSize().width / 2, hero->getHPBar()->getContentSize().height / 2));
  const actortest::Rgb fill = actortest::kActorBarColor;
  EXPECT_TRUE(rendertest::near(at(bar), {fill.r, fill.g, fill.b, 255}))
      << bar.x << "," << bar.y << " " << show(at(bar));
  // The name: some pixels within its box differ from the tile.
  CNameLabel* name = hero->getNameLabel();
  engine::Point c = hero->convertToWorldSpace(name->getPosition());
  const engine::Size s = name->getContentSize();
  int marked = 0;
  for (int dy = -int(s.height / 2); dy < int(s.height / 2); ++dy)
    for (int dx = -int(s.width / 2); dx < int(s.width / 2); ++dx)
      if (!rendertest::near(rendertest::pixelAt(int(c.x) + dx, int(c.y) + dy), kTile, 12)) ++marked;
  EXPECT_GT(marked, 0) << c.x << "," << c.y << " " << s.width << "x" << s.height;

  hero->setLocalLogic(false);
  GameMap::shareInstance()->setResourceLoader(nullptr);
  loader->release();
  engine::FontRenderer::setFixedMetrics(false);
  QZSingleton<QZResourceManager>::get_instance().unregisterMDPResource("human/model");
  GameActions::resetForTest();
  actortest::dropUIAtlases();
  engine::Director::sharedDirector()->setWinSize(engine::Size(960, 640));
}

}  // namespace