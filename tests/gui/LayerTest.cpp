// The layer widget's taps on the UI clock and its background picture.
extern "C" {
#include <lua.h>
}

#include "platform/render/Sprite.h"
#include "qzgui/panel/QZLayer.h"
#include "tests/gui/WidgetProbes.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;
using engine::Size;
using QZGUI::QZLayer;

namespace guitest {
namespace {

class LayerTest : public QZGuiTest {
 protected:
  // The layer covers x 10 to 50 and y 10 to 40, which decides which test points hit it. Each tap
  // is counted twice over, by the Lua handler and by the recorder, so both ways of reporting can
  // be compared.
  QZLayer* make() {
    QZLayer* layer = QZLayer::create(Point(10, 10), Size(40, 30));
    EXPECT_NE(layer, nullptr);
    layer->setTouchEnabled(true);
    scene()->addChild(layer);
    luaSetObject("layer", layer, "Object");
    layer->registerScriptTapHandler(
        luaHandler("function(sender, flag) taps = (taps or 0) + 1; flag1 = flag; nargs = 2;"
                   " same = sender == layer end"));
    layer->setTarget(&recorder, recorder.handler());
    return layer;
  }
  // The pop leaves the Lua stack as it was. An unset global also reads as false, so a test that
  // must tell false from nil has to look at the type itself.
  bool luaBool(const char* global) {
    lua_getglobal(L(), global);
    bool b = lua_toboolean(L(), -1);
    lua_pop(L(), 1);
    return b;
  }

  ClickRecorder recorder;
};

TEST_F(LayerTest, TapsTimedOnTheUIClock) {
  QZLayer* layer = make();
  struct Case {
    const char* what;
    uint32_t heldMs;
    bool leaveAndComeBack;
    int taps;
  } cases[] = {
      {"quick", 100, false, 1},
      {"at the limit", 500, false, 1},
      {"held too long", 501, false, 0},
      {"left and came back", 100, true, 0},
  };
  for (const Case& c : cases) {
    luaRun("taps = 0");
    recorder.senders.clear();
    touchBegin(20, 20);
    // The start point is in layer coordinates: (20, 20) less the layer's position (10, 10).
    EXPECT_EQ(layer->getTouchStartPoint(), Point(10, 10)) << c.what;
    if (c.leaveAndComeBack) {
      // x 90 is past the right edge at 50. Leaving clears the start point, and coming back does
      // not restore it, so the release is no tap.
      touchMove(90, 20);
      EXPECT_EQ(layer->getTouchStartPoint(), Point(0, 0));
      touchMove(20, 20);
    }
    // The hold time is passed to the frame, so the 500 and 501 ms cases hit the limit exactly,
    // without real waiting.
    frame(c.heldMs);
    touchEnd(20, 20);
    EXPECT_EQ(luaNumber("taps"), c.taps) << c.what;
    EXPECT_EQ(recorder.senders.size(), size_t(c.taps)) << c.what;
    EXPECT_EQ(layer->getTouchStartPoint(), Point(0, 0));
  }
  EXPECT_TRUE(luaBool("same"));
  EXPECT_EQ(luaNumber("nargs"), 2);
  lua_getglobal(L(), "flag1");
  EXPECT_TRUE(lua_isboolean(L(), -1));  // false, not nil
  lua_pop(L(), 1);
  EXPECT_FALSE(luaBool("flag1"));
  // 800 ms is over the earlier limit of 500 but under the new one. The last case left the recorder
  // empty, so one sender means this tap alone.
  layer->setTouchMaxDurTime(1000);
  touchBegin(20, 20);
  frame(800);
  touchEnd(20, 20);
  EXPECT_EQ(recorder.senders.size(), 1u);
}

TEST_F(LayerTest, SingleAndDoubleTaps) {
  QZLayer* layer = make();
  layer->setDoubleTapEnable(true);
  tap(20, 20);
  EXPECT_EQ(luaNumber("taps"), 0);  // waits for a second tap
  frames(15, 16);                   // 240 ms
  EXPECT_EQ(luaNumber("taps"), 0);
  // Now 17 frames, 272 ms, have passed since the tap, and the single tap is reported with a false
  // flag.
  frames(2, 16);
  EXPECT_EQ(luaNumber("taps"), 1);
  EXPECT_FALSE(luaBool("flag1"));
  EXPECT_FALSE(layer->isDoubleTapPending());

  // Only the Lua count restarts. The recorder keeps the single tap from above, so the pair makes
  // two senders below.
  luaRun("taps = 0");
  tap(20, 20);
  frames(6, 16);  // about 0.1 s
  tap(20, 20);
  EXPECT_EQ(luaNumber("taps"), 1);
  EXPECT_TRUE(luaBool("flag1"));
  // 480 ms, well beyond the wait, would bring out a leftover single tap.
  frames(30, 16);
  EXPECT_EQ(luaNumber("taps"), 1);  // no single report afterwards
  ASSERT_EQ(recorder.senders.size(), 2u);
  EXPECT_EQ(recorder.senders[1], layer);

  // A third tap soon after a pair waits its own full quarter second.
  luaRun("taps = 0");
  // The last tap is followed by 12 frames, 192 ms: too few for its own wait, but 288 ms after the
  // pair, so a timer left from the pair would already have fired. Four more frames make 256 ms and
  // the third tap is reported.
  tap(20, 20);
  frames(6, 16);
  tap(20, 20);
  frames(6, 16);
  tap(20, 20);
  frames(12, 16);
  EXPECT_EQ(luaNumber("taps"), 1);
  frames(4, 16);
  EXPECT_EQ(luaNumber("taps"), 2);
}

TEST_F(LayerTest, TouchesOutsideDisabledOrHiddenAreNotClaimed) {
  QZLayer* layer = make();
  TouchCatcher* below = TouchCatcher::create();
  // Placed under the layer, the catcher sees the touches the layer lets through: one outside, one
  // while disabled and one while hidden, three in all.
  scene()->addChild(below, -1);
  tap(60, 20);
  layer->setEnabled(false);
  tap(20, 20);
  layer->setEnabled(true);
  layer->setVisible(false);
  tap(20, 20);
  EXPECT_EQ(below->began, 3);
  EXPECT_EQ(luaNumber("taps"), 0);
  layer->setVisible(true);
  touchBegin(20, 20);
  // A cancelled touch clears the start point like a release but reports no tap.
  touchCancel(20, 20);
  EXPECT_EQ(layer->getTouchStartPoint(), Point(0, 0));
  EXPECT_EQ(luaNumber("taps"), 0);
}

TEST_F(LayerTest, BackgroundAndAutoSize) {
  QZLayer* layer = make();
  layer->setBackgroudImg(frameName("box").c_str());
  engine::Sprite* bg = layer->getBackgroundSprite();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(layer->getContentSize(), Size(40, 30));  // auto size is off
  layer->setAutoSize(true);
  EXPECT_EQ(layer->getContentSize(), Size(12, 12));
  // While auto size is on, the picture decides the size and an explicit one is ignored.
  layer->setContentSize(Size(50, 50));
  EXPECT_EQ(layer->getContentSize(), Size(12, 12));
  // The same pointer afterwards shows that the sprite was kept and not built again.
  layer->setBackgroudImg(frameName("box").c_str());  // the same: not reloaded
  EXPECT_EQ(layer->getBackgroundSprite(), bg);
  layer->setBackgroudImg(frameName("red").c_str());
  EXPECT_EQ(layer->getContentSize(), Size(8, 8));
  frame();
  // The 8 x 8 picture spans 10 to 18 both ways, so (12, 12) lies on it.
  EXPECT_TRUE(near(pixel(12, 12), kRed));
  layer->setBackgroudImg("");
  EXPECT_EQ(layer->getBackgroundSprite(), nullptr);
  EXPECT_EQ(layer->getChildrenCount(), 0u);
  // A name without a picture leaves no sprite, yet the getter still returns the name.
  layer->setBackgroudImg("ui/test/nothing.png");
  EXPECT_EQ(layer->getBackgroundSprite(), nullptr);
  EXPECT_EQ(layer->getBackgroudImg(), "ui/test/nothing.png");
  layer->setBackgroudImg(nullptr);
  // With auto size off, explicit sizes count again.
  layer->setAutoSize(false);
  layer->setContentSize(Size(20, 20));
  EXPECT_EQ(layer->getContentSize(), Size(20, 20));
  frame();
  EXPECT_TRUE(near(pixel(12, 12), kBlack));
}

}  // namespace
}  // namespace guitest
