// The server-message handlers through the application's router: one table
// of bodies for every sub-id of categories 0, 4, 5 and 35 (the actor
// message each posts, whether the scripts see it, and how many bytes the
// handler left them), every body cut at every byte, the text rule, and the
// effect switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "tests/support/LogCapture.h"
#include "tests/world/WorldTest.h"

using qztest::ServerMsg;
using worldtest::StandInActor;

namespace {

// Server bodies go through route() into a world holding the main player and one other actor, and
// the tests check what the handlers leave behind: messages on an actor's two queues, drops and map
// items in the world, the map's name and file, and the log of calls to the scripts. The table from
// rows() is used twice, once with whole bodies and once cut short. Nothing is played until frame()
// is called, so queued messages stay visible after a route. The script log gathers entries as
// "category.subId:bytesLeft", which shows both who handled a body and how far it was read.
constexpr unsigned long long kHero = 1, kWolf = 1001, kPlayer = 2002;

// An actor keeps two separate queues, and a row names the one that must grow. kNone is a claim
// too: neither queue of the target may change.
enum Queue { kNone, kAction, kActor };
// The field order matters, because rows() fills this struct by position in a braced list.
struct Row {
  ServerMsg msg;
  unsigned long long target;  // whose queue is checked
  Queue queue;
  // Compared with m_nType and m_nParam1 to m_nParam3 of the newest message; not looked at when
  // queue is kNone.
  int type, a, b, c;
  bool toScripts;  // the router hands it on
  int left;        // bytes the scripts get (when toScripts)
  // Only rows with this set, and with a queue, take part in the zero-field check on a body cut
  // right after the id.
  bool idFirst;    // the body starts with the target's id
};

// Takes the message by value and appends the buff fields to whatever is already in it, so one
// record serves both the form behind an actor id (4.1) and the form behind a single leading byte
// (4.4).
ServerMsg buffRecord(ServerMsg m) {
  return m.u16(12).u8(3).u8(1).i32(5000).text("shield").u8(0).i32(40).u16(1).u8(2).u8(3).u8(0);
}

std::vector<Row> rows() {
  std::vector<Row> r;
  // The defaults describe the commonest row: the handler keeps the message from the scripts and
  // the body starts with an id. Rows for bodies without an id must pass the last argument as
  // false, which means spelling out the two before it.
  auto add = [&](ServerMsg m, unsigned long long t, Queue q, int type, int a, int b, int c,
                 bool scripts = false, int left = 0, bool idFirst = true) {
    r.push_back({m, t, q, type, a, b, c, scripts, left, idFirst});
  };
  // This queues a message and no more: the wolf is still found by the rows after it, since the
  // test calls no frame() between them.
  add(ServerMsg(0, 5).u64(kWolf), kWolf, kAction, 20005, 0, 0, 0);
  add(ServerMsg(0, 9).u64(kWolf).u16(7).u16(8).u8(3), kWolf, kAction, 20002, 7, 8, 3);
  add(ServerMsg(0, 15).u64(kWolf).u16(7).u16(8).u8(3), kWolf, kAction, 20010, 7, 8, 3);
  // The cell 7, 8 in the body does not show up in the message: the first two params stay 0 and
  // only the last byte, 3, is carried over.
  add(ServerMsg(0, 14).u64(kWolf).u16(7).u16(8).u8(3), kWolf, kAction, 20001, 0, 0, 3);
  add(ServerMsg(0, 25).u64(kWolf).u8(5), kWolf, kAction, 20001, 0, 0, 5);
  add(ServerMsg(0, 27).u64(kWolf).u16(7).u16(8).u8(3), kWolf, kAction, 801, 7, 8, 3);
  // The coordinates are signed here, so -2 must arrive as -2 and not as 65534. The speed 300
  // travels outside the three params.
  add(ServerMsg(0, 54).u64(kWolf).i16(-2).i16(8).u16(300).u8(3).u8(0), kWolf, kAction, 20021, -2, 8,
      3);
  add(ServerMsg(0, 55).u64(kWolf).i16(7).i16(8).u16(300).u8(3).u8(1), kWolf, kAction, 20021, 7, 8,
      3);
  add(ServerMsg(0, 56).u64(kWolf).u16(7).u16(8).u8(3), kWolf, kNone, 0, 0, 0, 0);
  // Posts nothing but still consumes its whole body before the scripts get it, hence 0 bytes left.
  add(ServerMsg(0, 69).u64(kWolf).u16(7).u16(8).u16(500).u8(3).u8(0), kWolf, kNone, 0, 0, 0, 0,
      true, 0);
  add(ServerMsg(0, 16).u64(kWolf).u8(3).u32(77), kWolf, kAction, 20014, 0, 0, 3, true, 0);
  add(ServerMsg(0, 18).u64(kWolf).u16(1).u8(0).u8(4).i32(0), kWolf, kAction, 20003, 0, 0, 4);
  add(ServerMsg(0, 23).u64(kWolf).i16(7).i16(-8).u8(3).i16(9), kWolf, kAction, 20013, 7, -8, 3);
  // The params do not follow the order of the body: 2, 6, 31 is posted as 2, 31, 6.
  add(ServerMsg(0, 26).u64(kWolf).u8(2).u8(6).u16(31).i32(0), kWolf, kAction, 20016, 2, 31, 6);
  add(ServerMsg(0, 29).u64(kWolf), kWolf, kActor, 60, 0, 0, 0);
  add(ServerMsg(0, 30).u64(kWolf).u16(5).u16(5).u16(8).u16(3).u8(1), kWolf, kAction, 20009, 5, 5,
      1);
  add(ServerMsg(0, 33).u64(kWolf).u8(2), kWolf, kActor, 1151, 2, 0, 0);
  add(ServerMsg(0, 35).u64(kWolf).u64(kPlayer).i32(0), kWolf, kAction, 20006, 0, 0, 0);
  add(ServerMsg(0, 36).u64(kWolf).u16(4).u16(4).u8(7), kWolf, kAction, 20008, 4, 4, 7);
  add(ServerMsg(0, 37).u64(kWolf).i32(0x00FF00), kWolf, kActor, 656, 0x00FF00, 0, 0, true, 0);
  add(ServerMsg(0, 39).u64(kWolf).u8(0).u16(12), kWolf, kNone, 0, 0, 0, 0);
  add(ServerMsg(0, 40).u64(kWolf).text("cub\\wolf"), kWolf, kActor, 43, 0, 0, 0);
  add(ServerMsg(0, 42).u16(4).u16(300), kWolf, kNone, 0, 0, 0, 0, false, 0, false);
  add(ServerMsg(0, 50).u64(kWolf).u16(1).u16(2).u16(7).u16(8).u8(3), kWolf, kAction, 20022, 0, 0,
      0);
  add(ServerMsg(0, 58).u64(kWolf).i32(0), kWolf, kNone, 0, 0, 0, 0);
  add(ServerMsg(0, 70).u16(3).u16(9), kWolf, kNone, 0, 0, 0, 0, true, 0, false);
  // A sub-id nobody reads goes to the scripts untouched, so the 8 bytes of the id are all left.
  // The rows for 5.8, 35.4 and 7.1 rest on the same rule.
  add(ServerMsg(0, 99).u64(kWolf), kWolf, kNone, 0, 0, 0, 0, true, 8);
  add(buffRecord(ServerMsg(4, 1).u64(kWolf)), kWolf, kActor, 1, 0, 0, 0);
  add(ServerMsg(4, 2).u64(kWolf).u8(3).u8(1), kWolf, kActor, 2, 3, 1, 0);
  add(ServerMsg(4, 3).u64(kWolf).u8(3), kWolf, kActor, 3, 3, 0, 0);
  // The leading byte decides: 1 is followed by a buff record and posts to the main player, while 0
  // in the next row ends the body and posts nothing.
  add(buffRecord(ServerMsg(4, 4).u8(1)), kHero, kActor, 1, 0, 0, 0, false, 0, false);
  add(ServerMsg(4, 4).u8(0), kHero, kNone, 0, 0, 0, 0, false, 0, false);
  add(ServerMsg(4, 9).u64(kWolf).u8(1), kWolf, kNone, 0, 0, 0, 0);
  add(ServerMsg(5, 6), kHero, kActor, 63, 0, 0, 0, false, 0, false);
  // The second number is negated and put first, and the first number goes last: 30, 12 becomes
  // -12, 0, 30.
  add(ServerMsg(5, 7).u64(kWolf).i32(30).i32(12).i32(0), kWolf, kActor, 61, -12, 0, 30);
  add(ServerMsg(5, 8).u64(kWolf), kWolf, kNone, 0, 0, 0, 0, true, 8);
  add(ServerMsg(35, 3).i32(7).i32(8).i32(2), kHero, kAction, 20018, 7, 8, 2, true, 0, false);
  add(ServerMsg(35, 4).i32(7), kHero, kNone, 0, 0, 0, 0, true, 4, false);
  add(ServerMsg(0, 8).u16(10).u16(10), kHero, kNone, 0, 0, 0, 0, false, 0, false);
  add(ServerMsg(0, 24).u8(1).u8(2).u8(1).u8(1).u32(5), kHero, kNone, 0, 0, 0, 0, false, 0, false);
  // The id belongs to no actor created in SetUp, so the row looks at the main player's queues to
  // show that nothing strays onto them.
  add(ServerMsg(0, 73).u64(kPlayer).u8(1).u32(0xFF), kHero, kNone, 0, 0, 0, 0);
  add(ServerMsg(0, 53).u64(9001).u16(1).u16(3).u16(3), kWolf, kNone, 0, 0, 0, 0);
  add(ServerMsg(15, 10).u32(77).u16(0).u16(4).u16(6).u16(0).u8(0), kHero, kNone, 0, 0, 0, 0, true,
      0, false);
  add(ServerMsg(15, 11).u32(77), kHero, kNone, 0, 0, 0, 0, true, 0, false);
  add(ServerMsg(7, 1).u32(5), kHero, kNone, 0, 0, 0, 0, true, 4, false);
  return r;
}

class WorldMessages : public worldtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Skill 0 has no levels. Skill 1 has two: the first with two steps, the second with one. The
    // tests below tell the levels apart by these step counts and by the numbers in each triple,
    // which come back as act, effect and effect type.
    registerSkills({{}, {{{1, 11, 0}, {2, 12, 3}}, {{4, 14, 0}}}});
    hero = makeMainPlayer(kHero, 10, 10);
    wolf = appear(kWolf, 1, 5, 5);
    ASSERT_TRUE(hero && wolf);
    // Tests compare the log as a whole, so entries made while the actors were being created must
    // not be in it.
    m_pApp->scriptCalls.clear();
  }
  // The last message on the actor's queue, or null.
  static const ActorMessage* last(BaseActor* a, Queue q) {
    const std::vector<ActorMessage>& v =
        q == kAction ? worldtest::ActorQueues::action(a) : worldtest::ActorQueues::actor(a);
    // The pointer leads into the live vector, so another post to that queue may leave it dangling.
    // Call last() again after each route.
    return v.empty() ? nullptr : &v.back();
  }
  BaseActor* of(unsigned long long id) {
    // Any id other than the main player's gives the wolf. The cast is needed because the two
    // pointer types differ and the conditional needs a common one.
    return id == kHero ? static_cast<BaseActor*>(hero) : wolf;
  }

  LocalPlayer* hero = nullptr;
  StandInActor* wolf = nullptr;
};

TEST_F(WorldMessages, EachBodyPostsItsMessageAndReachesTheScriptsAsRouted) {
  for (const Row& r : rows()) {
    SCOPED_TRACE(std::to_string(r.msg.category()) + "." + std::to_string(r.msg.subId()));
    BaseActor* a = of(r.target);
    // The queues keep growing from row to row, so the sizes are taken just before routing and
    // compared with those after it.
    const size_t nAction = a->getActionQueueSize(), nActor = a->getActorQueueSize();
    m_pApp->scriptCalls.clear();
    route(r.msg);
    if (r.toScripts) {
      // Fatal, because the next check indexes the first entry.
      ASSERT_EQ(m_pApp->scriptCalls.size(), 1u);
      EXPECT_EQ(m_pApp->scriptCalls[0], std::to_string(r.msg.category()) + "." +
                                            std::to_string(r.msg.subId()) + ":" +
                                            std::to_string(r.left));
    } else {
      EXPECT_TRUE(m_pApp->scriptCalls.empty());
    }
    if (r.queue == kNone) {
      EXPECT_EQ(a->getActionQueueSize(), nAction);
      EXPECT_EQ(a->getActorQueueSize(), nActor);
      continue;
    }
    // Growth is enough: a handler may post more than one message, and the newest is the one
    // compared.
    EXPECT_GT(r.queue == kAction ? a->getActionQueueSize() : a->getActorQueueSize(),
              r.queue == kAction ? nAction : nActor);
    const ActorMessage* m = last(a, r.queue);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_nType, r.type);
    EXPECT_EQ(m->m_nParam1, r.a);
    EXPECT_EQ(m->m_nParam2, r.b);
    EXPECT_EQ(m->m_nParam3, r.c);
  }
}

TEST_F(WorldMessages, ObjectsTheHandlersAttach) {
  // Levels count from 1, and 9 is beyond the two registered, so the last level is used: one step,
  // with act 4.
  route(ServerMsg(0, 18).u64(kWolf).u16(1).u8(9).u8(4).i32(0));  // past the last level
  const ActorMessage* m = last(wolf, kAction);
  engine::Array* steps = dynamic_cast<engine::Array*>(m->m_pObject1);
  ASSERT_NE(steps, nullptr);
  ASSERT_EQ(steps->count(), 1u);
  EXPECT_EQ(static_cast<SkillAction*>(steps->objectAtIndex(0))->m_btAct, 4);
  route(ServerMsg(0, 18).u64(kWolf).u16(1).u8(1).u8(4).i32(0));
  steps = dynamic_cast<engine::Array*>(last(wolf, kAction)->m_pObject1);
  ASSERT_EQ(steps->count(), 2u);
  // This step was registered with effect type 0 and arrives as 1, while the second keeps its 3.
  EXPECT_EQ(static_cast<SkillAction*>(steps->objectAtIndex(0))->m_btEffectType, 1);
  EXPECT_EQ(static_cast<SkillAction*>(steps->objectAtIndex(1))->m_btEffectType, 3);
  EXPECT_EQ(static_cast<SkillAction*>(steps->objectAtIndex(1))->m_wEffect, 12);
  route(ServerMsg(0, 18).u64(kWolf).u16(5).u8(1).u8(4).i32(0));  // no such skill
  // An unknown skill still gets an array, an empty one, so the receiver finds an object and not
  // null.
  EXPECT_EQ(dynamic_cast<engine::Array*>(last(wolf, kAction)->m_pObject1)->count(), 0u);

  route(ServerMsg(0, 30).u64(kWolf).u16(5).u16(5).u16(8).u16(3).u8(1));
  engine::Array* dirs = dynamic_cast<engine::Array*>(last(wolf, kAction)->m_pObject1);
  ASSERT_NE(dirs, nullptr);
  EXPECT_EQ(dirs->count(), 3u);  // (5,5) -> (6,4) -> (7,3) -> (8,3)
  // Start and goal are the same cell, so there are no directions, but the array is still attached.
  route(ServerMsg(0, 30).u64(kWolf).u16(5).u16(5).u16(5).u16(5).u8(1));
  EXPECT_EQ(dynamic_cast<engine::Array*>(last(wolf, kAction)->m_pObject1)->count(), 0u);

  route(ServerMsg(0, 55).u64(kWolf).i16(7).i16(8).u16(300).u8(3).u8(0));
  const ActorMessage* move = last(wolf, kAction);
  EXPECT_EQ(move->m_specialMove.m_wSpeed, 300);
  EXPECT_TRUE(move->m_specialMove.m_bReverse);
  EXPECT_TRUE(move->m_specialMove.m_bAltAction);

  route(buffRecord(ServerMsg(4, 1).u64(kWolf)));
  QZDynamicBuff* buff = dynamic_cast<QZDynamicBuff*>(last(wolf, kActor)->m_pObject1);
  ASSERT_NE(buff, nullptr);
  EXPECT_EQ(buff->sBuffName, "shield");
  EXPECT_EQ(buff->status, 0);
  EXPECT_EQ(buff->displayId, 3);
}

TEST_F(WorldMessages, EveryBodyCutAtEveryByteLeavesTheRestZero) {
  for (const Row& r : rows()) {
    SCOPED_TRACE(std::to_string(r.msg.category()) + "." + std::to_string(r.msg.subId()));
    // The bound is inclusive, so the uncut body is routed as well. Most lengths have no check of
    // their own: the handler just has to get through them.
    for (size_t n = 0; n <= r.msg.size(); ++n) {
      BaseActor* a = of(r.target);
      const size_t before = r.queue == kAction ? a->getActionQueueSize() : a->getActorQueueSize();
      route(r.msg.cut(n));
      // 10 is the two bytes of category and sub-id plus the eight of the id. At this length the
      // actor can still be found while every later field is missing.
      if (!r.idFirst || n != 10 || r.queue == kNone) continue;
      // Cut right after the id: whatever is posted carries zero fields.
      const size_t after = r.queue == kAction ? a->getActionQueueSize() : a->getActorQueueSize();
      // A handler may also drop such a body; without this, an older message would be checked in
      // place of a new one.
      if (after == before) continue;
      const ActorMessage* m = last(a, r.queue);
      EXPECT_EQ(m->m_nParam1, 0);
      EXPECT_EQ(m->m_nParam2, 0);
      EXPECT_EQ(m->m_nParam3, 0);
    }
  }
  // The world still runs afterwards.
  for (int i = 0; i < 10; ++i) frame(100);
}

TEST_F(WorldMessages, TextsFollowTheTextRule) {
  struct Case {
    // The raw record: a 16-bit length with its low byte first, the characters, and a closing zero
    // byte.
    std::vector<uint8_t> nameBytes;
    std::string name;  // shown
    std::string file;  // the map file read after it
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, "", "next"},                    // empty: three bytes
      {{3, 0, 'a', 'b', 'c', 0}, "abc", "next"},  // plain
      {{3, 0, 'a', 0, 'c', 0}, "a", "next"},      // ends at its zero byte
      {{0xFF, 0x7F, 'x'}, "", "next"},            // longer than the body: one byte skipped
  };
  for (const Case& c : cases) {
    ServerMsg m(0, 13);
    // The map file is read straight after the name, so "next" comes out right only if the name
    // consumed exactly its own bytes. With length 0x7FFF, that means the two length bytes and the
    // 'x'.
    m.raw(c.nameBytes).text("next").u16(5).u16(3).u16(4).u8(0).u8(0);
    route(m);
    EXPECT_EQ(std::string(GameMap::shareInstance()->getMapName()), c.name);
    EXPECT_STREQ(GameMap::shareInstance()->getMapFile(), c.file.c_str());
  }
  // A map file name longer than 63 characters is kept cut.
  ServerMsg m(0, 13);
  m.text("long").text(std::string(80, 'f')).u16(5).u16(3).u16(4).u8(0).u8(0);
  route(m);
  EXPECT_EQ(std::string(GameMap::shareInstance()->getMapFile()), std::string(63, 'f'));
  // The cut applies to what is kept, not to what is read: all 80 characters and the fields after
  // them were consumed.
  EXPECT_EQ(m_pApp->scriptCalls.back(), "0.13:0");
}

TEST_F(WorldMessages, EffectMessagesReadNothingWhileEffectsAreOff) {
  g_pCoreApp->setShowSkillEffect(false);
  route(ServerMsg(0, 19).u64(kWolf).u64(kHero).u8(2).u16(5).u32(100));
  route(ServerMsg(0, 32).u64(0).u8(2).u16(5).u16(3).u16(3).u32(100).u8(0));
  // The switch belongs to the application object and not to the world, so it is turned back on
  // before anything is checked.
  g_pCoreApp->setShowSkillEffect(true);
  EXPECT_TRUE(m_pApp->scriptCalls.empty());  // handled all the same
  EXPECT_EQ(world->getMagicEffects()->count(), 0u);
}

TEST_F(WorldMessages, ATrafficMoveToNoCellIsRefused) {
  // The three are far too large, negative, and one past the last cell. 65536 matters most: cut to
  // 16 bits it would become 0 and pass for a real cell.
  const ServerMsg refused[] = {ServerMsg(35, 3).i32(1109328896).i32(8).i32(2),
                               ServerMsg(35, 3).i32(7).i32(-1).i32(2),
                               ServerMsg(35, 3).i32(65536).i32(8).i32(2)};
  for (const ServerMsg& m : refused) {
    // A fresh capture for each message, so that one refusal's log line cannot satisfy the check
    // for the next.
    QZLogCapture capture;
    const size_t n = hero->getActionQueueSize();
    route(m);
    EXPECT_EQ(hero->getActionQueueSize(), n);
    EXPECT_TRUE(capture.contains("", "is no cell"));
  }
  route(ServerMsg(35, 3).i32(65535).i32(0).i32(2));  // the last cells are places
  const ActorMessage* m = last(hero, kAction);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_nType, 20018);
  EXPECT_EQ(m->m_nParam1, 65535);
}

TEST_F(WorldMessages, LostTargetClearsTheSelectionOfItsIdOrTheMainPlayer) {
  BaseActor::setSelectedActor(wolf);
  route(ServerMsg(0, 34).u64(kPlayer));
  EXPECT_EQ(BaseActor::getSelectedActor(), wolf);
  // The main player's own id clears the selection although the wolf is the one selected; the id
  // before it matched neither and left it alone.
  route(ServerMsg(0, 34).u64(kHero));
  EXPECT_EQ(BaseActor::getSelectedActor(), nullptr);
  BaseActor::setSelectedActor(wolf);
  route(ServerMsg(0, 34).u64(kWolf));
  EXPECT_EQ(BaseActor::getSelectedActor(), nullptr);
}

}  // namespace

namespace {

TEST_F(WorldMessages, DropsAndMapItemsComeAndGo) {
  route(ServerMsg(15, 10).u32(77).u16(0).u16(4).u16(6).u16(0).u8(0));
  route(ServerMsg(15, 10).u32(78).u16(0).u16(5).u16(7).u16(0).u8(0));
  EXPECT_EQ(m_pApp->scriptCalls, (std::vector<std::string>{"15.10:0", "15.10:0"}));
  ASSERT_NE(world->getDropItemById(77), nullptr);
  EXPECT_EQ(world->getDropItemByXY(4, 6), world->getDropItemById(77));
  // The list covers neighbouring cells: from (5, 6), both (4, 6) and (5, 7) are one cell away.
  EXPECT_EQ(world->getDropItemArrByXY(5, 6)->count(), 2u);
  world->getDropItemById(77)->setPickupTime(worldtest::appClock());
  EXPECT_EQ(world->getDropItemByXY(4, 6), nullptr);  // asked for just now
  EXPECT_EQ(world->getDropItemArrByXY(5, 6)->count(), 1u);
  route(ServerMsg(15, 11).u32(77));
  EXPECT_EQ(world->getDropItemById(77), nullptr);
  EXPECT_EQ(world->getDropPackets()->count(), 1u);
  route(ServerMsg(15, 12).u32(78));  // no such sub-id: read nothing
  EXPECT_EQ(m_pApp->scriptCalls.back(), "15.12:4");
  // A drop of an id already on the ground replaces it: one item per id, and
  // its delete leaves nothing behind.
  MapDropItemPacket* old = world->getDropItemById(78);
  ASSERT_NE(old, nullptr);
  // Holds the item beyond its replacement, so its parent can still be asked for; the release below
  // balances it.
  old->retain();
  route(ServerMsg(15, 10).u32(78).u16(0).u16(9).u16(9).u16(0).u8(0));
  EXPECT_EQ(world->getDropPackets()->count(), 1u);
  EXPECT_EQ(old->getParent(), nullptr);
  old->release();
  ASSERT_NE(world->getDropItemById(78), nullptr);
  EXPECT_EQ(world->getDropItemById(78)->getCurrentX(), 9);
  route(ServerMsg(15, 11).u32(78));
  EXPECT_EQ(world->getDropPackets()->count(), 0u);

  route(ServerMsg(0, 53).u64(9001).u16(1).u16(3).u16(3));
  // Unlike drops, map items are not unique by id, so the delete that follows takes away one of the
  // two and leaves the other.
  route(ServerMsg(0, 53).u64(9001).u16(1).u16(4).u16(3));  // the same id: a second item
  EXPECT_EQ(world->getSpecialEntities()->count(), 2u);
  route(ServerMsg(0, 5).u64(9001));  // not an actor: the first map item goes
  EXPECT_EQ(world->getSpecialEntities()->count(), 1u);
  frame();
  route(ServerMsg(0, 13).text("m").text("other").u16(2).u16(1).u16(1).u8(0).u8(0));
  EXPECT_EQ(world->getSpecialEntities()->count(), 0u);
  EXPECT_EQ(world->getDropPackets()->count(), 0u);
  EXPECT_EQ(world->getNextClearTime(), worldtest::appClock() + 5000);
}

}  // namespace

namespace {

TEST_F(WorldMessages, TheMainPlayersAnswersAndItsAutomaticPickUp) {
  route(ServerMsg(0, 8).u16(12).u16(13));
  EXPECT_EQ(hero->getDestX(), 12);
  EXPECT_EQ(hero->getDestY(), 13);
  EXPECT_EQ(hero->getConfirmedX(), 12);
  EXPECT_EQ(hero->getCurrentY(), 13);
  // Refused: back on the confirmed cell.
  hero->setCurrentXY(14, 14);
  route(ServerMsg(0, 24).u8(0).u8(2).u8(1).u8(0));
  EXPECT_EQ(hero->getDestX(), 12);
  hero->setCurrentXY(14, 14);
  // The first byte is 0 as in the refusal above, but the third is now 0 too, and the player stays
  // on 14. The fourth byte, 1, comes with a further 32-bit value.
  route(ServerMsg(0, 24).u8(0).u8(2).u8(0).u8(1).u32(5));  // no skill check: accepted
  EXPECT_EQ(hero->getDestX(), 14);
  EXPECT_TRUE(m_pApp->scriptCalls.empty());
  // In the local-logic mode neither is read.
  hero->setLocalLogic(true);
  route(ServerMsg(0, 8).u16(1).u16(1));
  EXPECT_EQ(hero->getDestX(), 14);
  hero->setLocalLogic(false);

  // A drop on the player's cell is asked for once and then skipped.
  route(ServerMsg(15, 10).u32(91).u16(0).u16(14).u16(14).u16(0).u8(0));
  route(ServerMsg(15, 10).u32(92).u16(0).u16(3).u16(3).u16(0).u8(0));
  // The pick-up time is stamped as the drop arrives on the player's cell; 0 on the other means it
  // was not asked for.
  EXPECT_EQ(world->getDropItemById(91)->getPickupTime(), worldtest::appClock());
  EXPECT_EQ(world->getDropItemById(92)->getPickupTime(), 0u);
  EXPECT_EQ(world->getDropItemByXY(14, 14), nullptr);
  frame(10000);
  EXPECT_EQ(world->getDropItemByXY(14, 14), nullptr);  // exactly the interval
  // The two lookups differ at the boundary: after exactly 10000 ms the list already includes the
  // drop, while the single lookup needs 10001.
  EXPECT_EQ(world->getDropItemArrByXY(14, 14)->count(), 1u);
  frame(1);
  EXPECT_NE(world->getDropItemByXY(14, 14), nullptr);
}

}  // namespace
