// The chat field's own pictures over real UI atlases and a real item
// package on the widget fixture: lines dumped with fixed metrics, faces on
// stepped time, a voice bubble inside a link reaching Lua by touch, and
// hostile values from other players.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgame/app/QZGameRichTextField.h"
#include "qzgame/app/QZGameRichVoiceSprite.h"
#include "qzgui/label/QZLabel.h"
#include "tests/gui/RichTextDump.h"
#include "tests/gui/support/QZGuiTest.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"

namespace {

// These tests feed `<IMG>` markup to a chat text field and check the nodes it builds. Each test
// starts with atlases and one item icon written to a temporary folder on the search path; loading
// them is a separate step, so a test can also run with pictures absent or rewritten. Results are
// read back in three ways: a text dump of the layout, the image nodes taken from the field's
// lines, and the sprite frames those nodes display. The atlas cache and the resource manager are
// shared by the whole process, so teardown must undo what a test loaded. Time and touches are
// driven by the fixture's stepped frames and taps.
struct FrameSize {
  const char* name;
  int width, height;
};

// An atlas of solid frames side by side, one row.
std::string atlas(const std::vector<FrameSize>& frames) {
  // The height starts at 1 and each frame adds one spare column, so a frame of zero width still
  // leaves an image with a real size. For the widths 60, 8, 8 and 40 with a tallest frame of 28,
  // the image is 120x28.
  int width = 0, height = 1;
  for (const FrameSize& f : frames) {
    width += f.width + 1;
    height = std::max(height, f.height);
  }
  QZMpkSpec spec;
  // The second pass must advance by the same width plus one as the first, or frames would run past
  // the image. With widths 60, 8, 8 and 40 they start at 0, 61, 70 and 79.
  int x = 0;
  for (const FrameSize& f : frames) {
    spec.frames.push_back({f.name, 0, 0, static_cast<int16_t>(x), 0, static_cast<int16_t>(f.width),
                           static_cast<int16_t>(f.height), 0});
    x += f.width + 1;
  }
  spec.image =
      QZPackageWriter::png(width, height, QZPackageWriter::pattern(width, height, true, 7), true);
  return QZPackageWriter::mpk(spec);
}

// The names carry no .mpk ending, as the cache's load and remove calls take them that way. Loading
// and teardown walk this same list, so an atlas added here is also removed again.
const char* const kAtlases[] = {"ui/common_x_new", "ui/small_pic_x_new", "ui/face"};

class GameRichTextTest : public guitest::QZGuiTest {
 protected:
  // Files are written here but not loaded. The test of missing atlases depends on that, and so
  // does the one that rewrites an atlas before its first load.
  void SetUp() override {
    QZGuiTest::SetUp();
    m_dir.write("ui/common_x_new.mpk", atlas({{"voicebg", 60, 28},
                                              {"voicebg1", 8, 8},
                                              {"voicebg2", 8, 8},
                                              {"DecorationLine0", 40, 2}}));
    m_dir.write(
        "ui/small_pic_x_new.mpk",
        atlas({{"star0", 16, 16}, {"star1", 16, 16}, {"star2", 16, 16}, {"star3", 16, 16}}));
    m_dir.write("ui/face.mpk", atlas({{"3", 20, 20}, {"43", 20, 20}}));
    m_dir.write("item/item48/00012.png",
                QZPackageWriter::png(24, 24, QZPackageWriter::pattern(24, 24, true, 3), true));
    engine::FileUtils::sharedFileUtils()->addSearchPath(m_dir.path() + "/");
  }
  // This runs the same way whether or not the test called loadPictures. Without it, frames left in
  // the shared cache would make pictures appear in the test that expects them to be missing.
  void TearDown() override {
    for (const char* a : kAtlases) QZUISpriteFrameCache::getInstance()->removeFromMPK(a);
    QZUISpriteFrameCache::getInstance()->releaseSprite();
    QZSingleton<QZResourceManager>::get_instance().unregisterTextureResource("item/item48");
    QZGuiTest::TearDown();
  }
  // A failed ASSERT in here leaves this helper and not the calling test, which then goes on
  // without the item package.
  void loadPictures() {
    for (const char* a : kAtlases) QZUISpriteFrameCache::getInstance()->loadMPKFile(a);
    ASSERT_TRUE(QZSingleton<QZResourceManager>::get_instance().registerTextureResource(
        "item/item48", ".png", 0, ""));
  }
  // A function that returns a value cannot use ASSERT, hence the EXPECT on the new field. The
  // scene holds the field as a child, so callers get a plain pointer that they need not release.
  QZGameRichTextField* field(int width = 300) {
    QZGameRichTextField* f = QZGameRichTextField::create();
    EXPECT_NE(f, nullptr);
    f->setContentSize(engine::Size(static_cast<float>(width), 96));
    scene()->addChild(f);
    return f;
  }
  // The value goes between single quotes without escaping, so it must not contain one itself.
  static std::string img(const std::string& value) { return "<IMG IMGFILE='" + value + "'/>"; }

  QZTempDir m_dir;
};

// The shown nodes of a line's image elements.
std::vector<engine::Node*> pictures(QZGUI::QZCustomRichTextField* f) {
  // Nodes come out line by line and in element order, which lets tests pick a picture by index.
  // Text elements fail the cast and are skipped, as are commands that built nothing.
  std::vector<engine::Node*> out;
  for (engine::Object* l : *f->getLines())
    for (engine::Object* e : *static_cast<QZGUI::QZCustomRichLine*>(l)->getElements())
      if (auto* i = dynamic_cast<QZGUI::QZCustomRichImageElement*>(e))
        out.push_back(i->getShownNode());
  return out;
}

// A sprite doesn't know its frame's name, so the displayed frame is compared with the four cached
// star frames. A node that is no sprite, or one showing another frame, gives "?", which matches no
// expected name.
std::string frameOf(engine::Node* n) {
  auto* s = dynamic_cast<engine::Sprite*>(n);
  if (!s || !s->displayFrame()) return "?";
  for (const char* name : {"star0", "star1", "star2", "star3"}) {
    engine::SpriteFrame* f = QZUISpriteFrameCache::getInstance()->spriteFrameByName(
        (std::string("ui/small_pic_x_new/") + name + ".png").c_str());
    if (f && s->isFrameDisplayed(f)) return name;
  }
  return "?";
}

TEST_F(GameRichTextTest, CommandsBuildTheGamePictures) {
  loadPictures();
  QZGameRichTextField* f = field();
  f->appendRichText(("a" + img("item#12#extra") + img("voice#hello") + img("money#100") +
                     img("decoLine#120") + img("chatFace#3") + img("nothing#1") +
                     img(guitest::frameName("red")) + "b")
                        .c_str());
  // The widths add up to the line: 7 + 24 + 60 + 40 + 20 + 8 + 7 = 166. The bubble sets the height
  // of 28 and the rest is centred on it, so the 24-high icon sits at y 2 and the 2-high line at
  // 13. money and nothing add no element, and the third part of item#12#extra changes nothing.
  EXPECT_EQ(guitest::dumpField(f),
            "[a0 w166 h28] T'a'@0,7 s14 #ffffff I24x24@7,2 u'' t0 I60x28@31,0 u'' t0 "
            "I40x2@91,13 u'' t0 I20x20@131,4 u'' t0 I8x8@151,10 u'' t0 T'b'@159,7 s14 #ffffff");
  const std::vector<engine::Node*> p = pictures(f);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_FLOAT_EQ(p[2]->getScaleX(), 3.f);  // 120 points of a 40-point line
  auto* bubble = dynamic_cast<QZGameRichVoiceSprite*>(p[1]);
  ASSERT_NE(bubble, nullptr);
  // The caption is found as the last child, so a child added after it in the bubble would break
  // this lookup.
  auto* caption = dynamic_cast<QZGUI::QZLabel*>(bubble->getChildren()->lastObject());
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(caption->getString(), "hello");
}

TEST_F(GameRichTextTest, StarRowsAndDecorationWidths) {
  loadPictures();
  struct Case {
    const char* value;
    std::vector<std::string> stars;
  };
  // The value reads as four base-4 digits, the highest first, and each digit is how many of its
  // star to show: star3 counts 64s, star2 16s, star1 4s and star0 1s. So 85 = 64 + 16 + 4 + 1
  // gives one of each, 5 = 4 + 1 gives star1 and star0, and 255 gives three of each. Zero and
  // negative values give an empty row.
  const Case cases[] = {
      {"itemStrongStar#85", {"star3", "star2", "star1", "star0"}},
      {"itemStrongStar#5", {"star1", "star0"}},
      {"itemStrongStar#64", {"star3"}},
      {"itemStrongStar#0", {}},
      {"itemStrongStar#-5", {}},
      {"itemStrongStar#99999999",
       {"star3", "star3", "star3", "star2", "star2", "star2", "star1", "star1", "star1", "star0",
        "star0", "star0"}},  // clamped to 255
  };
  for (const Case& c : cases) {
    QZGameRichTextField* f = field();
    f->appendRichText(img(c.value).c_str());
    const std::vector<engine::Node*> p = pictures(f);
    ASSERT_EQ(p.size(), 1u) << c.value;
    std::vector<std::string> got;
    int i = 0;
    // A row without stars may have no child array at all, so this empty one stands in for the
    // loop.
    engine::Array none;
    for (engine::Object* o : p[0]->getChildren() ? *p[0]->getChildren() : none) {
      auto* star = static_cast<engine::Node*>(o);
      got.push_back(frameOf(star));
      // Stars are 16 wide and stand 18 apart, which leaves a gap of 2.
      EXPECT_EQ(star->getPositionX(), 18.f * i++) << c.value;
    }
    EXPECT_EQ(got, c.stars) << c.value;
    // The row reports no size even with stars in it, so it takes up no width in the text line.
    EXPECT_EQ(p[0]->getContentSize(), engine::Size(0, 0));
    f->removeFromParent();
  }
  QZGameRichTextField* f = field(200);
  f->appendRichText("some words");
  // The width is read before the line is appended, because a value of 0 stretches the line to the
  // text already there and the append may change the width.
  const int richWidth = f->getRichWidth();
  ASSERT_GT(richWidth, 0);
  f->appendRichText(img("decoLine#0").c_str());
  ASSERT_EQ(pictures(f).size(), 1u);
  EXPECT_FLOAT_EQ(pictures(f)[0]->getScaleX(), richWidth / 40.f);
}

TEST_F(GameRichTextTest, MissingAtlasesAndPackagesLeaveThePicturesOut) {
  QZGameRichTextField* f = field();
  f->appendRichText(("a" + img("item#12") + img("itemStrongStar#85") + img("decoLine#10") +
                     img("chatFace#3") + img("item#-1") + "b")
                        .c_str());
  // The star row is an empty node without its stars; the rest is left out.
  EXPECT_EQ(guitest::dumpField(f),
            "[a0 w14 h14] T'a'@0,0 s14 #ffffff I0x0@7,7 u'' t0 T'b'@7,0 s14 #ffffff");
  f->appendRichText(img("voice#x").c_str());
  auto* bubble = dynamic_cast<QZGameRichVoiceSprite*>(pictures(f).back());
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->getChildByTag(1), nullptr);  // no icons without their frames
  // The play state must be kept even when there are no icons to switch.
  bubble->setPlayState();
  EXPECT_TRUE(bubble->isPlaying());
}

TEST_F(GameRichTextTest, HostileValues) {
  loadPictures();
  QZGameRichTextField* f = field();
  const std::string values[] = {"item#-1",
                                "item#99999999999",
                                "itemStrongStar#-2147483648",
                                "chatFace#../../x",
                                "chatFace#",
                                "decoLine#-5",
                                "voice#",
                                "#",
                                "##",
                                "item##",
                                "chatFace#2147483647"};
  // Five of the eleven values leave a picture, in this order: the oversized item index, the star
  // row, the line, the bubble and item##. The indexes below follow that order. The negative item,
  // the three faces and the values without a command leave none.
  for (const std::string& v : values) f->appendRichText(img(v).c_str());
  // Pictures: the package's (empty) icons of the largest index and of index
  // 0, the empty star row, the line of width -5 and the empty bubble.
  const std::vector<engine::Node*> p = pictures(f);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[1]->getChildrenCount(), 0u);
  // A negative width is not refused: it gives a scale of -0.125, which mirrors the line.
  EXPECT_FLOAT_EQ(p[2]->getScaleX(), -5.f / 40.f);
  EXPECT_NE(dynamic_cast<QZGameRichVoiceSprite*>(p[3]), nullptr);
}

TEST_F(GameRichTextTest, ALineFrameOfNoWidthBuildsNothing) {
  // This replaces the file from SetUp before anything has loaded it. The line's scale is the
  // wanted width divided by the frame's width, which has no answer for a frame 0 wide.
  m_dir.write("ui/common_x_new.mpk", atlas({{"DecorationLine0", 0, 2}, {"voicebg", 60, 28}}));
  QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/common_x_new");
  // The frame has to be in the cache, or the empty result below would only repeat the
  // missing-atlas case.
  ASSERT_NE(
      QZUISpriteFrameCache::getInstance()->spriteFrameByName("ui/common_x_new/DecorationLine0.png"),
      nullptr);
  QZGameRichTextField* f = field();
  f->appendRichText((img("decoLine#0") + img("decoLine#50")).c_str());
  EXPECT_TRUE(pictures(f).empty());
}

TEST_F(GameRichTextTest, ChatFacesAlternateEveryHalfSecond) {
  loadPictures();
  QZGameRichTextField* f = field();
  f->appendRichText(img("chatFace#3").c_str());
  ASSERT_EQ(pictures(f).size(), 1u);
  engine::Node* holder = pictures(f)[0];
  // The holder takes the size of the face, so the text line keeps room for it.
  EXPECT_EQ(holder->getContentSize(), engine::Size(20, 20));
  auto* face = static_cast<engine::Sprite*>(holder->getChildren()->objectAtIndex(0));
  engine::SpriteFrame* first =
      QZUISpriteFrameCache::getInstance()->spriteFrameByName("ui/face/3.png");
  engine::SpriteFrame* second =
      QZUISpriteFrameCache::getInstance()->spriteFrameByName("ui/face/43.png");
  std::string seen;
  // These 125 ms move the samples off the changes at 500, 1000 and 1500 ms. They fall at 125, 375,
  // 625, 875 ms and so on, two in each half second, which gives the pairs in the expected text.
  frames(5, 25);  // samples between the changes
  for (int step = 0; step < 8; ++step) {
    seen += face->isFrameDisplayed(first) ? "3 " : face->isFrameDisplayed(second) ? "43 " : "? ";
    frames(5, 50);  // 250 ms
  }
  EXPECT_EQ(seen, "3 3 43 43 3 3 43 43 ");
}

class LinkReceiver : public engine::Object {
 public:
  // The link's address arrives as a string object in the sender argument. Any other kind is
  // recorded as "?", so it shows up as a mismatch instead of being lost.
  void onLink(engine::Object* sender) {
    auto* url = dynamic_cast<engine::String*>(sender);
    m_vUrls.push_back(url ? url->getCString() : "?");
  }
  std::vector<std::string> m_vUrls;
};

TEST_F(GameRichTextTest, AVoiceBubbleInALinkReachesLuaByTouch) {
  loadPictures();
  LinkReceiver receiver;
  QZGameRichTextField* f =
      QZGameRichTextField::create(&receiver, callfuncO_selector(LinkReceiver::onLink));
  ASSERT_NE(f, nullptr);
  f->setContentSize(engine::Size(200, 96));
  f->setTouchEnabled(true);
  scene()->addChild(f);
  f->registerScriptTapHandler(luaHandler("function(sender) taps = (taps or 0) + 1 end"));
  f->appendRichText(("<A HREF='voice:77'>" + img("voice#7s") + "</A>").c_str());
  ASSERT_EQ(pictures(f).size(), 1u);
  engine::Node* bubble = pictures(f)[0];
  // This is the middle of the 60x28 bubble, turned into the world coordinates that the tap takes.
  const engine::Point at = bubble->convertToWorldSpace(engine::Point(30, 14));
  frame();
  tap(at.x, at.y);
  frame();
  EXPECT_EQ(luaNumber("taps"), 1);
  EXPECT_EQ(receiver.m_vUrls, std::vector<std::string>{"voice:77"});
  // The point lies 70 points past the bubble's right edge, so the link must not react and the
  // count stays at 1.
  tap(at.x + 100, at.y);  // outside the bubble
  EXPECT_EQ(luaNumber("taps"), 1);
  // The field was created with the address of a receiver local to this test, so it leaves the
  // scene while the receiver is still alive.
  f->removeFromParent();
}

TEST_F(GameRichTextTest, BubbleStates) {
  loadPictures();
  QZGameRichVoiceSprite* bubble = QZGameRichVoiceSprite::create("hello");
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->getTag(), 1);
  EXPECT_EQ(bubble->getContentSize(), engine::Size(60, 28));
  // The bubble carries tag 1 itself, and so does its stopped icon. The lookup goes through the
  // children, so the two don't clash.
  engine::Node* stopped = bubble->getChildByTag(1);
  engine::Node* playing = bubble->getChildByTag(2);
  ASSERT_TRUE(stopped && playing);
  EXPECT_EQ(stopped->getPosition(), engine::Point(24, 14));
  auto* caption = dynamic_cast<QZGUI::QZLabel*>(bubble->getChildren()->lastObject());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->getPosition(), engine::Point(46, 4));
  EXPECT_EQ(caption->getLabelTextFormat()->m_nColor, 0x808080);
  struct Step {
    bool play;
    bool stoppedShown, playingShown;
  };
  // A new bubble starts out stopped, before either state call.
  EXPECT_TRUE(stopped->isVisible());
  EXPECT_FALSE(playing->isVisible());
  // Play is called twice in a row to show that repeating a state changes nothing, then stop brings
  // the first icon back. One icon is visible at a time.
  for (const Step& s :
       {Step{true, false, true}, Step{true, false, true}, Step{false, true, false}}) {
    s.play ? bubble->setPlayState() : bubble->setStopState();
    EXPECT_EQ(bubble->isPlaying(), s.play);
    EXPECT_EQ(stopped->isVisible(), s.stoppedShown);
    EXPECT_EQ(playing->isVisible(), s.playingShown);
  }
}

}  // namespace
