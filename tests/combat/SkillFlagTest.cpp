// Skill flags of an actor: set, read and removed by id, refused outside the
// 128 ids or without a keep time, and expired by the actor's own tick on the
// world clock, also across the clock's 32-bit wrap.
#include <gtest/gtest.h>

#include <string>

#include "qzgame/actor/BaseActor.h"
#include "qzgame/combat/CSkillFlagSystem.h"
#include "tests/support/LogCapture.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

class FlagActor : public BaseActor {
 public:
  explicit FlagActor(uint64_t id) : BaseActor(id) {}
  using BaseActor::createSkillFlagSystem;
};

class SkillFlags : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    loadMap(qztest::MapSpec::open(10, 10));
    actor = new FlagActor(77);
    ASSERT_TRUE(actor->init());
    actor->setCurrentXY(2, 2);
    EXPECT_EQ(actor->getSkillFlagSystem(), nullptr);  // none until configured
    actor->createSkillFlagSystem();
    flags = actor->getSkillFlagSystem();
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->getOwner(), actor);
  }
  void TearDown() override {
    actor->release();  // deletes the flag set with the actor (leak check)
    WorldFixture::TearDown();
  }
  // The world clock moved to t and one tick of the actor.
  void tickAt(uint32_t t) {
    m_pApp->setWorldTime(t);
    actor->tick(t);
  }
  bool isSet(int id) {
    int32_t v = 0;
    return flags->GetValue(id, v);
  }
  int32_t valueOf(int id) {
    int32_t v = -12345;
    flags->GetValue(id, v);
    return v;
  }

  FlagActor* actor = nullptr;
  CSkillFlagSystem* flags = nullptr;
};

TEST_F(SkillFlags, RefusedIdsAndKeepTimesChangeNothing) {
  struct Refused {
    int id;
    int32_t keep;
  };
  const Refused refused[] = {{128, 100}, {-1, 100}, {3, 0}, {3, -5}, {1000000, 1}};
  QZLogCapture log;
  for (const Refused& r : refused) {
    flags->Set(r.id, 5, r.keep);
    EXPECT_EQ(log.count("ANDROID_D", " ... Set Flag id=" + std::to_string(r.id) +
                                         ", need to be[0,127],keeptime=" + std::to_string(r.keep)),
              1);
  }
  for (int id = 0; id < CSkillFlagSystem::kFlagCount; ++id) EXPECT_FALSE(isSet(id)) << id;

  // Reads and removals outside the ids: false, the value untouched, a line.
  int32_t v = 42;
  EXPECT_FALSE(flags->GetValue(128, v));
  EXPECT_FALSE(flags->GetValue(-1, v));
  EXPECT_EQ(v, 42);
  EXPECT_EQ(log.count("ANDROID_D", " ... GetValue Flag id=128, need to be[0,127]"), 1);
  flags->Remove(-7);
  EXPECT_EQ(log.count("ANDROID_D", " ... Remove Flag id=-7, need to be[0,127]"), 1);

  // Both ends of the range, the shortest keep time.
  flags->Set(127, 5, 1);
  flags->Set(0, -3, 1);
  EXPECT_EQ(valueOf(127), 5);
  EXPECT_EQ(valueOf(0), -3);
  // Value 0 reads as not set; Remove clears.
  flags->Set(9, 0, 500);
  EXPECT_FALSE(isSet(9));
  EXPECT_EQ(valueOf(9), -12345);
  flags->Remove(127);
  EXPECT_FALSE(isSet(127));
  EXPECT_TRUE(isSet(0));
}

TEST_F(SkillFlags, TheActorsTickExpiresThem) {
  tickAt(1000);
  flags->Set(4, 9, 500);   // until 1500
  flags->Set(5, 1, 2000);  // until 3000
  tickAt(1499);
  EXPECT_EQ(valueOf(4), 9);
  tickAt(1500);
  EXPECT_FALSE(isSet(4));
  EXPECT_EQ(valueOf(5), 1);

  // A second Set replaces value and expiry, also with a shorter keep time.
  flags->Set(5, 2, 100);  // until 1600
  EXPECT_EQ(valueOf(5), 2);
  // Past its time a flag still reads set until the next tick.
  m_pApp->setWorldTime(1700);
  EXPECT_TRUE(isSet(5));
  tickAt(1700);
  EXPECT_FALSE(isSet(5));
}

TEST_F(SkillFlags, ExpiryAcrossTheClockWrap) {
  tickAt(0xFFFFFF00u);
  flags->Set(1, 2, 0x200);  // until 0x100 after the wrap
  tickAt(0xFFFFFFF0u);
  EXPECT_TRUE(isSet(1));
  tickAt(0xFFu);
  EXPECT_TRUE(isSet(1));
  tickAt(0x100u);
  EXPECT_FALSE(isSet(1));
}

TEST_F(SkillFlags, AConfigurationAgainEmptiesTheSameSet) {
  tickAt(1000);
  flags->Set(7, 3, 10000);
  actor->createSkillFlagSystem();
  EXPECT_EQ(actor->getSkillFlagSystem(), flags);
  EXPECT_FALSE(isSet(7));
  EXPECT_EQ(flags->getOwner(), actor);
}

}  // namespace
