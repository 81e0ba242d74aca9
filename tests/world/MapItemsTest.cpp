// Map items and dropped items on a real map: "otherentity" animations read
// at once or on the file worker (animating from the load's core event on),
// the kind-1 transparency, and dropped items of the real "item/item48" image
// package with their shadow and green name, in pixels.
#include <gtest/gtest.h>

#include "../render/RenderTestSupport.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/Sprite.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "qzgame/world/MapItemObject.h"
#include "tests/support/PackageWriter.h"
#include "tests/worldsupport/FramePackages.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

QZResourceManager& resources() {
  return QZSingleton<QZResourceManager>::get_instance();
}

class MapItems : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(64, 64);
    loadMap(qztest::MapSpec::open(20, 20));
  }
  void TearDown() override {
    for (engine::Object* o : m_vKept) o->release();
    QZAsyncWorker::shareInstance()->close();
    engine::AutoreleasePool::sharedPool()->clear();
    worldtest::unregisterPackage("otherentity");
    resources().unregisterTextureResource("item/item48");
    WorldFixture::TearDown();
  }
  template <typename T>
  T* keep(T* p) {
    EXPECT_NE(p, nullptr);
    if (p) {
      p->retain();
      m_vKept.push_back(p);
    }
    return p;
  }
  std::vector<engine::Object*> m_vKept;
};

TEST_F(MapItems, MapItemsStandOnTheirCellAndAnimate) {
  worldtest::writeFrames(m_Dir, "otherentity", 1, 4, false);
  worldtest::writeFrames(m_Dir, "otherentity", 2, 4, false);
  worldtest::registerPackage("otherentity", false);
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    MapSpecialObject* item = keep(MapSpecialObject::createMapItem(0x1122334455ull, 4, 5, kind));
    EXPECT_EQ(item->getId(), 0x1122334455ull);
    EXPECT_FALSE(item->isDisappeared());
    EXPECT_EQ(item->getCurrentX(), 4);
    EXPECT_EQ(item->getPosition(), GameMap::shareInstance()->cellToPixel(4, 5));
    EXPECT_EQ(item->getAnimation()->getParent(), item);
    EXPECT_EQ(item->getAnimation()->getOpacity(), kind == 1 ? 180 : 255);
    EXPECT_EQ(item->getAnimation()->getFrameCount(), 4);
    // 160 ms a frame, looping over the entry.
    std::vector<int> shown;
    stepWorld(800, 160, [&](uint32_t now) {
      item->tick(now);
      shown.push_back(item->getAnimation()->getFrameIndex());
    });
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1], (shown[0] + 1) % 4);
    EXPECT_EQ(shown[4], shown[0]);
  }
  // Without the package the item stands there showing nothing.
  worldtest::unregisterPackage("otherentity");
  MapSpecialObject* bare = keep(MapSpecialObject::createMapItem(1, 2, 2, 3));
  bare->tick(m_pApp->getWorldTime() + 1000);
  EXPECT_EQ(bare->getAnimation()->getFrameCount(), 0);
}

TEST_F(MapItems, ALateEntryAnimatesAfterItsLoad) {
  worldtest::writeFrames(m_Dir, "otherentity", 7, 4, true);
  worldtest::registerPackage("otherentity", true);
  MapSpecialObject* item = keep(MapSpecialObject::createMapItem(9, 3, 3, 7));
  MDPAnimation* anim = item->getAnimation();
  EXPECT_EQ(anim->getFrameCount(), 0);
  stepWorld(500, 100, [&](uint32_t now) { item->tick(now); });
  EXPECT_EQ(anim->getFrameIndex(), -1);  // nothing to show yet
  ASSERT_TRUE(framesUntil([&] { return anim->getFrameCount() == 4; }));
  item->tick(m_pApp->getWorldTime());
  const int first = anim->getFrameIndex();
  EXPECT_GE(first, 0);
  stepWorld(160, 160, [&](uint32_t now) { item->tick(now); });
  EXPECT_EQ(anim->getFrameIndex(), (first + 1) % 4);
  // And it is drawn: the shown frame's colour at the item's point.
  item->setPosition(engine::Point(16, 32));
  rendertest::drawNode(item);
  worldtest::Colour c = worldtest::frameColour(anim->getFrameIndex());
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(20, 28), {c.r, c.g, c.b, 255}));
}

TEST_F(MapItems, DroppedItems) {
  std::vector<uint8_t> px(16 * 16 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = 250;
    px[i + 1] = 120;
    px[i + 2] = 10;
    px[i + 3] = 255;
  }
  m_Dir.write("item/item48/00005.png", QZPackageWriter::png(16, 16, px, true));
  ASSERT_TRUE(resources().registerTextureResource("item/item48", ".png", 0, ""));

  // No image: the green name alone.
  MapDropItemPacket* plain =
      keep(MapDropItemPacket::createDropItem(101, 77, 6, 7, "coins", 0, nullptr));
  EXPECT_EQ(plain->getDropId(), 77u);
  EXPECT_EQ(plain->getSceneId(), 101);
  EXPECT_EQ(plain->getPickupTime(), 0u);
  EXPECT_EQ(plain->getIcon(), nullptr);
  EXPECT_EQ(plain->getShadow(), nullptr);
  EXPECT_EQ(plain->getChildrenCount(), 1u);
  EXPECT_STREQ(plain->getNameLabel()->getString(), "coins");
  EXPECT_EQ(plain->getNameLabel()->getColor(), engine::Color3B(0, 255, 0));
  EXPECT_EQ(plain->getNameLabel()->getFontSize(), 14);
  EXPECT_EQ(plain->getPosition(), GameMap::shareInstance()->cellToPixel(6, 7));

  // Two items of one image share the texture and nothing else.
  MapDropItemPacket* a = keep(MapDropItemPacket::createDropItem(101, 1, 2, 2, "sword", 5, nullptr));
  MapDropItemPacket* b = keep(MapDropItemPacket::createDropItem(101, 2, 3, 3, "sword", 5, nullptr));
  ASSERT_NE(a->getIcon(), nullptr);
  ASSERT_NE(a->getShadow(), nullptr);
  EXPECT_NE(a->getIcon(), b->getIcon());
  EXPECT_NE(a->getShadow(), b->getShadow());
  EXPECT_NE(a->getIcon(), a->getShadow());
  EXPECT_EQ(a->getIcon()->getTexture(), b->getShadow()->getTexture());
  EXPECT_EQ(a->getIcon()->getZOrder(), 5);
  EXPECT_EQ(a->getIcon()->getScale(), 0.5f);
  engine::Sprite* shadow = a->getShadow();
  EXPECT_EQ(shadow->getZOrder(), 0);
  EXPECT_EQ(shadow->getColor(), engine::Color3B(0, 0, 0));
  EXPECT_EQ(shadow->getScaleX(), 0.5f);
  EXPECT_EQ(shadow->getScaleY(), 0.3f);
  EXPECT_EQ(shadow->getOpacity(), 128);
  EXPECT_EQ(shadow->getSkewX(), 40);
  // Icon over shadow over name, in the order they were added.
  EXPECT_EQ(a->getChildrenCount(), 3u);

  // The icon is drawn, half size, centred on the item's point.
  a->setPosition(engine::Point(32, 32));
  rendertest::drawNode(a);
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(32, 35), {250, 120, 10, 255}));
  EXPECT_TRUE(rendertest::near(rendertest::pixelAt(32, 43), {0, 0, 0, 0}));

  // An image package that is not registered: the name alone, still an item.
  resources().unregisterTextureResource("item/item48");
  MapDropItemPacket* unknown =
      keep(MapDropItemPacket::createDropItem(101, 3, 4, 4, "gem", 5, nullptr));
  EXPECT_EQ(unknown->getIcon(), nullptr);
  EXPECT_EQ(unknown->getChildrenCount(), 1u);
}

}  // namespace
