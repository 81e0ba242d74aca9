// The model preview panel and the effect movies over real texture and
// animation packages, some loading on the file worker when used.
#include <string>
#include <vector>

#include "../render/RenderTestSupport.h"
#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Layer.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZSprite.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzcore/mdp/MDPMovie.h"
#include "qzcore/mdp/QZSyncAnimationManager.h"
#include "qzgame/app/QZImage.h"
#include "qzgame/app/QZInnerModelPreviewPanel.h"
#include "qzgame/app/QZMDPMovieMgr.h"
#include "qzgame/app/QZUIManager.h"
#include "qzgame/map/GameMap.h"
#include "qzgui/base/QZGraySprite.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PackageWriter.h"
#include "tests/worldsupport/FramePackages.h"
#include "tests/worldsupport/WorldFixture.h"

namespace {

// Drives the panel and the movie manager over images and animations that SetUp writes to disk and
// registers, then compares what the slots show with what the resource manager gives for the same
// package and id. A slot value carries two ids: the upper 16 bits name the effect, the lower 16
// the body, weapon or wing. Panels come from makePanel, which holds a reference that releasePanels
// drops before TearDown unregisters the packages. The SlowWings tests register the wing package
// for the worker instead, so a texture arrives only while frames are run.
QZResourceManager& resources() {
  return QZSingleton<QZResourceManager>::get_instance();
}

class ModelPreviewTest : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rendertest::useView(64, 64);
    // Still images 5 and 7 of each image package; the wing package also
    // in a copy read on the file worker.
    for (const char* package : {IMG_HUMAN_BODY, IMG_WEAPON, IMG_WING, "swing/slow"}) {
      for (int id : {5, 7}) writeImage(package, id);
      // Recorded before the registration below, so TearDown still goes through every name when an
      // ASSERT ends SetUp early.
      m_vTextures.push_back(package);
    }
    // The third argument chooses how images are read: 0 at once, 1 on the file worker.
    for (const char* package : {IMG_HUMAN_BODY, IMG_WEAPON, IMG_WING})
      ASSERT_TRUE(resources().registerTextureResource(package, ".png", 0, ""));
    ASSERT_TRUE(resources().registerTextureResource("swing/slow", ".png", 1, ""));
    // Animations: 3 of each effect package, 12 of a weapon folder (5
    // frames), 2 of the effect packages of the movie player.
    for (const char* package : {MDP_HUMAN_BODY_INNER_EFF, MDP_HAND_INNER, MDP_FOOT_INNER}) {
      worldtest::writeFrames(m_Dir, package, 3, 2, false);
      // 36864 is 0x9000, an id with the top bit of its 16 set, needed by the wing case that shifts
      // it into the sign bit of an int.
      worldtest::writeFrames(m_Dir, package, 36864, 2, false);
      addPackage(package, false);
    }
    worldtest::writeFrames(m_Dir, "weapon/anim", 12, 5, false);
    addPackage("weapon/anim", false);
    worldtest::writeFrames(m_Dir, MDP_EFFECT, 2, 3, false);
    addPackage(MDP_EFFECT, false);
    worldtest::writeFrames(m_Dir, MDP_SKILL_EFFECT, 2, 3, true);
    // The one animation package registered for the worker, so a movie of it has to be waited for
    // before its frames can be counted.
    addPackage(MDP_SKILL_EFFECT, true);
  }
  void TearDown() override {
    QZAsyncWorker::shareInstance()->close();
    // Autoreleased sprites and movies are let go here, while the packages they came from are still
    // registered.
    engine::AutoreleasePool::sharedPool()->clear();
    for (const std::string& p : m_vPackages) worldtest::unregisterPackage(p);
    for (const std::string& p : m_vTextures) resources().unregisterTextureResource(p.c_str());
    WorldFixture::TearDown();
  }
  // Writes an 8 x 8 opaque image whose red depends on the id: 150 for 5 and 210 for 7. From id 9
  // on the product no longer fits a byte and wraps, 270 becoming 14.
  void writeImage(const std::string& package, int id) {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = uint8_t(id * 30);
      px[i + 1] = 200;
      px[i + 2] = 10;
      px[i + 3] = 255;
    }
    char name[32];
    // Five digits, so image 5 becomes /00005.png, with the extension the packages are registered
    // with.
    snprintf(name, sizeof name, "/%05d.png", id);
    m_Dir.write(package + name, QZPackageWriter::png(8, 8, px, true));
  }
  void addPackage(const std::string& name, bool worker) {
    worldtest::registerPackage(name, worker);
    m_vPackages.push_back(name);
  }
  // The texture of still image id of a package, as the package gives it.
  static engine::Texture2D* textureOf(const char* package, int id) {
    QZSprite* s = resources().getTextureCloneable(package, id, "");
    return s ? s->getTexture() : nullptr;
  }
  static engine::Texture2D* contentTexture(QZImage* image) {
    // An empty slot and content that is no sprite both give null. Two nulls compare equal, so a
    // test that matches this against textureOf should know that one side is set.
    engine::Sprite* s = dynamic_cast<engine::Sprite*>(image->getContent());
    return s ? s->getTexture() : nullptr;
  }
  QZInnerModelPreviewPanel* makePanel() {
    QZInnerModelPreviewPanel* panel = QZInnerModelPreviewPanel::create();
    // create hands out an autoreleased panel; this reference keeps it alive when the pool is
    // cleared, until releasePanels.
    panel->retain();
    m_vPanels.push_back(panel);
    return panel;
  }
  void releasePanels() {
    for (QZInnerModelPreviewPanel* p : m_vPanels) p->release();
    // Emptied so that a second call does not release the same panels again.
    m_vPanels.clear();
  }
  std::vector<std::string> m_vPackages, m_vTextures;
  std::vector<QZInnerModelPreviewPanel*> m_vPanels;
};

TEST_F(ModelPreviewTest, NineChildrenInDrawingOrder) {
  QZInnerModelPreviewPanel* p = makePanel();
  engine::Node* expected[] = {p->getWingEffect(),  p->getWingMovie(),  p->getWingImage(),
                              p->getBodyMovie(),   p->getBodyImage(),  p->getWeaponImage(),
                              p->getWeaponMovie(), p->getBodyEffect(), p->getWeaponEffect()};
  ASSERT_EQ(p->getChildrenCount(), 9u);
  for (unsigned i = 0; i < 9; ++i) {
    EXPECT_EQ(p->getChildren()->objectAtIndex(i), expected[i]) << i;
    // With equal z orders the order of adding decides what is drawn on top, so the index checked
    // above is the drawing order: wing parts at the back, the body and weapon effects in front.
    EXPECT_EQ(expected[i]->getZOrder(), 0);
  }
  EXPECT_EQ(p->getWingEffect()->getPosition(), engine::Point(0, -135));
  EXPECT_EQ(p->getBodyMovie()->getPosition(), engine::Point(0, 0));
  EXPECT_EQ(p->getAnchorPoint(), engine::Point(0, 0));
  p->setZOrder(4);
  EXPECT_EQ(p->getZOrder(), 4);
  releasePanels();
}

TEST_F(ModelPreviewTest, SlotsTakeImagesMoviesAndEffects) {
  QZInnerModelPreviewPanel* p = makePanel();
  // Effect 3 in the upper half and body 5 in the lower, 196613 as one number.
  p->setBody((3 << 16) | 5, "", 0, 0);
  EXPECT_EQ(p->getBody(), 5);
  EXPECT_EQ(p->getBodyEffectId(), 3);
  // Checked first, because the comparison below would also hold if both textures were null.
  ASSERT_NE(contentTexture(p->getBodyImage()), nullptr);
  EXPECT_EQ(contentTexture(p->getBodyImage()), textureOf(IMG_HUMAN_BODY, 5));
  EXPECT_EQ(p->getBodyEffect()->getFrameCount(), 2);
  EXPECT_TRUE(p->getBodyEffect()->getPlaying());
  engine::Node* shown = p->getBodyImage()->getContent();
  p->setBody((3 << 16) | 5, "", 0, 0);  // the same value: nothing
  // The same content pointer shows that the second call did not build a new sprite.
  EXPECT_EQ(p->getBodyImage()->getContent(), shown);

  // Here the id names an animation in the given folder, so the weapon appears in the movie and not
  // in the image. The upper half of 12 is 0, which leaves the weapon effect without frames.
  p->setWeapon(12, "weapon/anim", 0, -1);
  EXPECT_EQ(p->getWeapon(), 12);
  EXPECT_EQ(p->getWeaponMovie()->getFrameCount(), 5);
  EXPECT_EQ(p->getWeaponMovie()->getFrameStart(), 0);
  EXPECT_EQ(p->getWeaponMovie()->getFrameEnd(), -1);  // to the last
  EXPECT_TRUE(p->getWeaponMovie()->getPlaying());
  EXPECT_EQ(p->getWeaponEffect()->getFrames(), nullptr);

  // An effect id with the top bit of 16 set: shifted unsigned, and the
  // same value is still recognised.
  const int high = static_cast<int>((36864u << 16) | 7u);
  // The value is 0x90000007, negative as an int. A signed shift right by 16 would give -28672,
  // while the effect id has to come out as 36864 to find its package frames.
  p->setWing(high, "", 0, 0);
  EXPECT_EQ(p->getWing(), 7);
  EXPECT_EQ(p->getWingEffectId(), 36864);
  EXPECT_EQ(p->getWingEffect()->getFrameCount(), 2);
  shown = p->getWingImage()->getContent();
  p->setWing(high, "", 0, 0);
  EXPECT_EQ(p->getWingImage()->getContent(), shown);

  // Emptied: the body's movie and effect stop with it.
  p->setBody(0, "", 0, 0);
  EXPECT_EQ(p->getBodyImage()->getContent(), nullptr);
  EXPECT_EQ(p->getBodyEffect()->getFrames(), nullptr);
  EXPECT_FALSE(p->getBodyEffect()->getPlaying());

  // The order is body, sex, weapon, wing. The weapon goes from animation 12 to still image 7, and
  // the wing from the high value to a plain 5, so its effect id falls to 0 and the old effect
  // frames must go.
  p->setDate(5, 2, 7, 5);
  EXPECT_EQ(p->getSex(), 2);
  EXPECT_EQ(contentTexture(p->getWeaponImage()), textureOf(IMG_WEAPON, 7));
  EXPECT_EQ(p->getWingEffectId(), 0);
  EXPECT_EQ(p->getWingEffect()->getFrames(), nullptr);
  releasePanels();
}

TEST_F(ModelPreviewTest, ClearAndColours) {
  QZInnerModelPreviewPanel* p = makePanel();
  p->setDate((3 << 16) | 5, 1, (3 << 16) | 7, 5);
  p->setColor(engine::Color3B(10, 20, 30));
  for (QZImage* image : {p->getBodyImage(), p->getWeaponImage(), p->getWingImage()})
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(image->getContent())->getColor(),
              engine::Color3B(10, 20, 30));
  for (MDPMovie* m : {p->getBodyMovie(), p->getWeaponMovie(), p->getWingMovie()})
    EXPECT_EQ(m->getColor(), engine::Color3B(10, 20, 30));
  // The panel colour tints images and movies only; the effects keep white, which leaves their own
  // colours unchanged.
  for (MDPMovie* m : {p->getBodyEffect(), p->getWeaponEffect(), p->getWingEffect()})
    EXPECT_EQ(m->getColor(), engine::Color3B(255, 255, 255));

  p->clear();
  EXPECT_EQ(p->getBody(), -1);
  EXPECT_EQ(p->getSex(), -1);
  EXPECT_EQ(p->getWeapon(), -1);
  EXPECT_EQ(p->getWing(), -1);
  EXPECT_EQ(p->getBodyEffectId(), 3);  // the effect ids stay
  EXPECT_EQ(p->getBodyImage()->getContent(), nullptr);
  EXPECT_EQ(p->getWeaponEffect()->getFrames(), nullptr);
  EXPECT_FALSE(p->getBodyEffect()->getPlaying());
  p->setWeapon((3 << 16) | 65535, "", 0, 0);  // what the cleared slot stands for
  // The effect id 3 that clear kept, joined with the low 16 bits of -1, gives exactly this value,
  // 262143. The slot therefore stays as it was cleared.
  EXPECT_EQ(p->getWeapon(), -1);
  // The same value as before clear. It has to load again, so clear must not leave the old weapon
  // id behind to be taken for an unchanged one.
  p->setWeapon((3 << 16) | 7, "", 0, 0);
  EXPECT_EQ(p->getWeapon(), 7);
  EXPECT_EQ(p->getWeaponEffect()->getFrameCount(), 2);
  p->play();
  EXPECT_TRUE(p->getWeaponEffect()->getPlaying());
  p->stop();
  EXPECT_FALSE(p->getWeaponEffect()->getPlaying());
  releasePanels();
}

TEST_F(ModelPreviewTest, GreyWings) {
  // Loaded: grey at once, the same texture.
  QZInnerModelPreviewPanel* p = makePanel();
  p->setWingGray(true);  // no wing: nothing
  EXPECT_EQ(p->getWingImage()->getContent(), nullptr);
  p->setWing(5, "", 0, 0);
  p->setWingGray(true);
  // Grey is a matter of the sprite's class, not of another image, so the cast is what tells the
  // two states apart.
  auto* grey = dynamic_cast<QZGUI::QZGraySprite*>(p->getWingImage()->getContent());
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->getTexture(), textureOf(IMG_WING, 5));
  p->setWingGray(false);
  EXPECT_EQ(dynamic_cast<QZGUI::QZGraySprite*>(p->getWingImage()->getContent()), nullptr);
  // The null cast above would also pass for an empty slot; this shows that the plain wing is back.
  EXPECT_EQ(contentTexture(p->getWingImage()), textureOf(IMG_WING, 5));
  releasePanels();
}

// The wing packages read on the file worker, as a slow download.
class SlowWings : public ModelPreviewTest {
 protected:
  void SetUp() override {
    ModelPreviewTest::SetUp();
    // The base SetUp registered this package for reading at once, so that entry goes first. The
    // name stays in m_vTextures, and TearDown unregisters the new entry through it.
    resources().unregisterTextureResource(IMG_WING);
    ASSERT_TRUE(resources().registerTextureResource(IMG_WING, ".png", 1, ""));
  }
  bool wingLoaded(int id) {
    QZSprite* s = resources().getTextureCloneable(IMG_WING, id, "");
    // A sprite can be there before its texture, so both are checked.
    return s != nullptr && s->getTexture() != nullptr;
  }
};

TEST_F(SlowWings, TurnGreyWhenTheTextureArrives) {
  QZInnerModelPreviewPanel* p = makePanel();
  p->setWing(5, "", 0, 0);
  p->setWingGray(true);
  // No frame has run since the request, so the wing is still plain.
  EXPECT_EQ(dynamic_cast<QZGUI::QZGraySprite*>(p->getWingImage()->getContent()), nullptr);
  ASSERT_TRUE(framesUntil([&] {
    return dynamic_cast<QZGUI::QZGraySprite*>(p->getWingImage()->getContent()) != nullptr;
  }));
  EXPECT_EQ(static_cast<engine::Sprite*>(p->getWingImage()->getContent())->getTexture(),
            textureOf(IMG_WING, 5));
  releasePanels();
}

TEST_F(SlowWings, ALateTextureNeitherCallsAFreedPanelNorGreysAReplacedWing) {
  QZInnerModelPreviewPanel* gone = makePanel();
  QZInnerModelPreviewPanel* changed = makePanel();
  gone->setWing(5, "", 0, 0);
  changed->setWing(5, "", 0, 0);
  gone->setWingGray(true);
  changed->setWingGray(true);
  // The grey request for wing 5 is still pending here. It must not carry over to wing 7.
  changed->setWing(7, "", 0, 0);
  gone->release();  // destroyed while its grey texture is on its way
  // gone was made first and is the first entry; left in the list, releasePanels would release it a
  // second time.
  m_vPanels.erase(m_vPanels.begin());
  // Drops the reference left from create, the last one the test knows of, so the panel dies before
  // its texture arrives.
  engine::AutoreleasePool::sharedPool()->clear();
  ASSERT_TRUE(framesUntil([&] { return wingLoaded(5) && wingLoaded(7); }));
  // Some more frames after both textures are in, so that a late callback has its chance to run
  // before the checks.
  for (int i = 0; i < 5; ++i) engineFrame();
  EXPECT_EQ(dynamic_cast<QZGUI::QZGraySprite*>(changed->getWingImage()->getContent()), nullptr);
  EXPECT_EQ(contentTexture(changed->getWingImage()), textureOf(IMG_WING, 7));
  releasePanels();
}

TEST_F(ModelPreviewTest, EffectMoviesFindTheirParentAndLeaveAfterTheirLoops) {
  engine::Node* root = engine::Node::create();
  // The nodes are autoreleased and frames run further down, so the test holds its own references
  // to them.
  root->retain();
  QZUIManager::initialize(root);
  engine::Node* container = engine::Node::create();
  container->retain();
  engine::Node* parent = engine::Node::create();
  parent->retain();

  // A parent given wins over toUI.
  MDPMovie* a = QZMDPMovieMgr::playMDPMovie(2, engine::Point(3, 4), parent, 1, 100, true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getParent(), parent);
  EXPECT_EQ(a->getPosition(), engine::Point(3, 4));
  EXPECT_EQ(a->getInterval(), 100u);
  EXPECT_EQ(a->getAnchorPoint(), engine::Point(0, 1));
  // This package is read at once, so the count is known without running a frame.
  EXPECT_EQ(a->getFrameCount(), 3);
  EXPECT_TRUE(a->isRemove());

  // toUI: on top of the normal layer.
  QZUIManager::show(engine::Node::create(), true);
  MDPMovie* b = QZMDPMovieMgr::playSkillMDPMovie(2, engine::Point(0, 0), nullptr, 2, 50, true);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getParent(), static_cast<engine::Node*>(QZUIManager::getNormalLayer()));
  // The node shown just before is already in the layer, so being last means lying above it.
  EXPECT_EQ(QZUIManager::getNormalLayer()->getChildren()->lastObject(), b);
  EXPECT_EQ(b->getZOrder(), 1);

  // Otherwise the map's display container; without one, nothing.
  QZLogCapture log;
  EXPECT_EQ(QZMDPMovieMgr::playMDPMovie(2, engine::Point(0, 0), nullptr, 1, 100, false), nullptr);
  EXPECT_TRUE(log.contains("", "QZMDPMovieMgr: no parent for effect 2"));
  GameMap::shareInstance()->setDisplayContainer(container);
  // Taken after the container is set, so children the map adds itself are not mistaken for effects
  // in the final count.
  const unsigned mapLayers = container->getChildrenCount();
  MDPMovie* c = QZMDPMovieMgr::playMDPMovie(2, engine::Point(9, 9), nullptr, 1, 100, false);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getParent(), container);

  // The skill effect loads on the file worker; each leaves after its loops.
  ASSERT_TRUE(framesUntil([&] { return b->getFrameCount() == 3; }));
  uint32_t now = 1000;
  // 40 ticks of 60 move the clock on by 2400. Each movie needs about 300: three frames of 100
  // once, or three of 50 twice.
  for (int i = 0; i < 40; ++i) QZSyncAnimationManager::getInstance()->onTick(now += 60);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  EXPECT_EQ(container->getChildrenCount(), mapLayers);
  // The one left is the node shown earlier; the effect is gone.
  EXPECT_EQ(QZUIManager::getNormalLayer()->getChildrenCount(), 1u);

  // The map is a shared instance and outlives this test, so it must let go of the container before
  // that is released.
  GameMap::shareInstance()->setDisplayContainer(nullptr);
  parent->release();
  container->release();
  root->release();
}

}  // namespace
