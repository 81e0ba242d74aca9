// Buttons through the real touch dispatcher on a stepped UI clock: the
// click rules, the looks of the four states with the label's colours, the
// callback order, the click sound, auto size and the sprite backgrounds.
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/engine/AudioEngine.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/Sprite.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZStatusSprite.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/button/QZSpriteButton.h"
#include "qzgui/label/QZLabel.h"
#include "tests/gui/ControlTest.h"

using namespace engine;
using namespace QZGUI;
using controltest::controlFrame;
using guitest::frameName;
using guitest::near;

namespace {

class ButtonTest : public controltest::QZControlTest {
 public:
  std::string calls() { return luaString("calls"); }

 protected:
  QZTextFormat* format() {
    return QZTextFormat::create("Arial", 20, 0xFFFFFF, Text_Format_ALIGN_CENTER, 0, 0);
  }
  // A 40 x 20 button over (10..50) x (10..30) with a counting Lua handler.
  template <class Button>
  Button* place(Button* button) {
    button->setContentSize(Size(40, 20));
    button->setPosition(Point(10, 10));
    scene()->addChild(button);
    luaRun("clicks = 0");
    button->registerScriptTapHandler(luaHandler("function(sender) clicks = clicks + 1 end"));
    return button;
  }
  int clicks() { return static_cast<int>(luaNumber("clicks")); }
  Color3B labelColor(QZTextButton* b) { return b->getLabel()->getContentLabel()->getColor(); }
};

// The native target: notes what the script side had done by then, and may
// take the button out of the scene.
class Target : public Object {
 public:
  explicit Target(ButtonTest* test) : m_pTest(test) {}
  void onClick(Object* sender);
  std::vector<Object*> senders;
  std::vector<std::string> scriptSeen;
  bool detach = false;

 private:
  ButtonTest* m_pTest;
};

void Target::onClick(Object* sender) {
  senders.push_back(sender);
  scriptSeen.push_back(m_pTest->calls());
  if (detach) static_cast<Node*>(sender)->removeFromParent();
}

bool sameColor(const Color3B& a, const Color3B& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

const Color3B kWhite3(255, 255, 255), kGrey3(128, 128, 128), kYellow3(255, 255, 0);

}  // namespace

TEST_F(ButtonTest, ClicksFollowTheMinimumIntervalAndTheFingersPath) {
  // Each case starts from a fresh button at UI clock 1000 (last click 0).
  struct Case {
    const char* what;
    std::function<void()> touches;
    int clicks;
    float scaleAfter;
  } cases[] = {
      {"one tap", [this] { tap(20, 20); }, 1, 1.0f},
      {"150 ms apart: one click",
       [this] {
         tap(20, 20);
         frame(150);
         tap(20, 20);
       },
       1, 1.0f},
      {"200 ms apart: the interval is strict",
       [this] {
         tap(20, 20);
         frame(200);
         tap(20, 20);
       },
       1, 1.0f},
      {"201 ms apart: two",
       [this] {
         tap(20, 20);
         frame(201);
         tap(20, 20);
       },
       2, 1.0f},
      {"within 200 ms of a clock started at 1",
       [this] {
         setClock(150);
         tap(20, 20);
         setClock(201);
         tap(20, 20);
       },
       1, 1.0f},
      {"slide off and release outside",
       [this] {
         touchBegin(20, 20);
         touchMove(70, 20);
         touchEnd(70, 20);
       },
       0, 1.0f},
      {"slide back and release",
       [this] {
         touchBegin(20, 20);
         touchMove(70, 20);
         touchMove(45, 25);
         touchEnd(45, 25);
       },
       1, 1.0f},
      {"held pressed", [this] { touchBegin(20, 20); }, 0, 1.1f},
      {"cancelled",
       [this] {
         touchBegin(20, 20);
         touchCancel(20, 20);
       },
       0, 1.0f},
      {"a long press still clicks",
       [this] {
         touchBegin(20, 20);
         frames(50, 16);
         touchEnd(20, 20);
       },
       1, 1.0f},
      {"a touch beginning outside", [this] { tap(60, 20); }, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setClock(kClockStart);
    AudioEngine::end();
    QZTextButton* button = place(QZTextButton::create("ab", format()));
    c.touches();
    EXPECT_EQ(clicks(), c.clicks);
    EXPECT_EQ(soundsPlayed(), static_cast<unsigned>(c.clicks));  // one sound per fired click
    EXPECT_FLOAT_EQ(button->getContentNode()->getScale(), c.scaleAfter);
    touchCancel(20, 20);
    button->removeFromParent();
  }
  // The sound is the game's sound of type 3, from the file on the search
  // path; with sound off, clicks come without it.
  AudioEngine::end();
  QZTextButton* noisy = place(QZTextButton::create("ab", format()));
  frame(300);
  tap(20, 20);
  ASSERT_EQ(AudioEngine::sharedEngine()->getEffects().size(), 1u);
  EXPECT_EQ(AudioEngine::sharedEngine()->getEffects().begin()->second.path,
            GameSounds::soundPath(3, 0));
  noisy->setEnabledSound(false);
  frame(300);
  tap(20, 20);
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(soundsPlayed(), 1u);
}

TEST_F(ButtonTest, SelectedAndDisabledLooksKeepTheLabelsColours) {
  QZSpriteButton* button = QZSpriteButton::create(
      frameName("green").c_str(), frameName("blue").c_str(), nullptr, frameName("red").c_str());
  button->setString("ab");
  button->setLabelTextFormat(format());
  place(button);
  QZStatusSprite* looks = button->getStatusSprite();
  auto expect = [&](int state, const Color3B& color) {
    EXPECT_EQ(looks->getDisplayState(), state);
    EXPECT_TRUE(sameColor(labelColor(button), color))
        << int(labelColor(button).r) << "," << int(labelColor(button).g) << ","
        << int(labelColor(button).b);
  };
  expect(0, kWhite3);
  touchBegin(20, 20);
  expect(1, kWhite3);
  touchEnd(20, 20);
  expect(0, kWhite3);
  EXPECT_EQ(clicks(), 1);

  // Selected: state 3 through a press, and it still clicks.
  button->setIsSelected(true);
  expect(3, kYellow3);
  frame(300);
  touchBegin(20, 20);
  expect(3, kYellow3);
  touchEnd(20, 20);
  expect(3, kYellow3);
  EXPECT_EQ(clicks(), 2);

  // Disabled while selected, enabled again: state 3 and the down colour;
  // unselected afterwards: back to the normal colour for good.
  unsigned registered = registeredDelegates();
  button->setEnabled(false);
  expect(2, kGrey3);
  frame(300);
  EXPECT_EQ(registeredDelegates(), registered - 1);
  tap(20, 20);
  EXPECT_EQ(clicks(), 2);
  button->setEnabled(true);
  expect(3, kYellow3);
  button->setIsSelected(false);
  expect(0, kWhite3);

  // Selected while disabled: nothing visible until enabled.
  button->setEnabled(false);
  button->setIsSelected(true);
  expect(2, kGrey3);
  button->setEnabled(true);
  expect(3, kYellow3);
  // Unselected while disabled: the disabled look stays.
  button->setEnabled(false);
  button->setIsSelected(false);
  expect(2, kGrey3);
  button->setEnabled(true);
  expect(0, kWhite3);

  // A colour set while showing the normal look is the one selection returns to.
  const Color3B cyan(0, 255, 255);
  button->setUnselectedColor(cyan);
  EXPECT_TRUE(sameColor(button->getNormalColor(), kWhite3));
  button->setIsSelected(true);
  button->setIsSelected(false);
  expect(0, cyan);
  button->setEnabled(false);
  button->setEnabled(true);
  expect(0, cyan);
}

TEST_F(ButtonTest, ScriptHandlerRunsBeforeTheNativeTargetWithTheButtonAsSender) {
  Target target(this);
  QZTextButton* button =
      QZTextButton::create("ab", format(), &target, callfuncO_selector(Target::onClick));
  place(button);
  luaSetObject("expected", button, script::kTypeObject);
  luaRun("calls = ''");
  button->registerScriptTapHandler(
      luaHandler("function(sender) calls = calls .. tostring(sender == expected) end"));
  tap(20, 20);
  ASSERT_EQ(target.senders.size(), 1u);
  EXPECT_EQ(target.senders[0], button);
  EXPECT_EQ(target.scriptSeen[0], "true");
}

TEST_F(ButtonTest, AHandlerMayRemoveTheButtonDuringItsClick) {
  Target target(this);
  target.detach = true;
  QZTextButton* button =
      QZTextButton::create("ab", format(), &target, callfuncO_selector(Target::onClick));
  place(button);
  luaRun("calls = ''");
  frame();  // the pool lets go: the scene is the button's only owner
  tap(20, 20);
  EXPECT_EQ(target.senders.size(), 1u);
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
  frame();
  tap(20, 20);  // nothing is left to claim it
  EXPECT_EQ(target.senders.size(), 1u);
}

TEST_F(ButtonTest, AutoSizeFollowsTheLabelAndTheSpaces) {
  QZTextButton* button = QZTextButton::create("abcdefgh", format());  // 80 x 20
  EXPECT_FLOAT_EQ(button->getContentSize().width, kWidth);            // the window until sized
  button->setSpaces(10, 5, 10, 5);
  button->setAutoSizeWithLabel(true);
  EXPECT_FLOAT_EQ(button->getContentSize().width, 100);
  EXPECT_FLOAT_EQ(button->getContentSize().height, 30);
  EXPECT_FLOAT_EQ(button->getContentNode()->getPositionX(), 50);
  EXPECT_FLOAT_EQ(button->getContentNode()->getPositionY(), 15);
  EXPECT_FLOAT_EQ(button->getLabel()->getPositionX(), 0);
  button->setContentSize(Size(10, 10));  // ignored
  EXPECT_FLOAT_EQ(button->getContentSize().width, 100);
  button->setSpaces(20, 0, 0, 10);  // the label sits at the given spaces
  EXPECT_FLOAT_EQ(button->getLabel()->getPositionX(), 10);
  EXPECT_FLOAT_EQ(button->getLabel()->getPositionY(), 5);
  button->setString("ab");
  EXPECT_FLOAT_EQ(button->getContentSize().width, 40);
  button->setAutoSizeWithLabel(false);  // the size stays, the label goes back to the centre
  EXPECT_FLOAT_EQ(button->getContentSize().width, 40);
  EXPECT_FLOAT_EQ(button->getLabel()->getPositionX(), 0);
  button->setContentSize(Size(60, 30));
  EXPECT_FLOAT_EQ(button->getContentNode()->getPositionX(), 30);

  // A sprite button takes its normal frame's size; auto-sized it scales
  // its looks to the label; without looks the scale stays.
  QZSpriteButton* sprite = QZSpriteButton::create(controlFrame("button").c_str());
  EXPECT_FLOAT_EQ(sprite->getContentSize().width, 120);
  EXPECT_FLOAT_EQ(sprite->getContentSize().height, 40);
  sprite->setLabelStringAndTextFormat("abcdefgh", format());
  sprite->setAutoSizeWithLabel(true);
  EXPECT_FLOAT_EQ(sprite->getStatusSprite()->getScaleX(), 80.0f / 120);
  EXPECT_FLOAT_EQ(sprite->getStatusSprite()->getScaleY(), 0.5f);
  QZSpriteButton* bare = QZSpriteButton::create(controlFrame("missing").c_str());
  ASSERT_NE(bare, nullptr);
  bare->setLabelStringAndTextFormat("ab", format());
  bare->setAutoSizeWithLabel(true);
  EXPECT_FLOAT_EQ(bare->getStatusSprite()->getScaleX(), 1);
  EXPECT_FLOAT_EQ(bare->getStatusSprite()->getScaleY(), 1);
  EXPECT_FLOAT_EQ(bare->getContentSize().width, 20);
}

TEST_F(ButtonTest, BackgroundsAreCentredAndTheDisabledLooksAsSaid) {
  // A sprite button without a disabled frame shows its normal frame.
  QZSpriteButton* sprite =
      QZSpriteButton::create(controlFrame("button").c_str(), controlFrame("pressed").c_str(),
                             nullptr, controlFrame("selected").c_str());
  sprite->setPosition(Point(4, 50));  // (4..124) x (50..90)
  scene()->addChild(sprite);
  frame();
  EXPECT_TRUE(near(pixel(5, 51), guitest::kGreen, 0));
  EXPECT_TRUE(near(pixel(123, 89), guitest::kGreen, 0));
  touchBegin(64, 70);  // pressed: the 20 x 10 look at the centre, scaled 1.1
  frame();
  EXPECT_TRUE(near(pixel(64, 70), guitest::kBlue, 0));
  EXPECT_TRUE(near(pixel(20, 70), guitest::kBlack, 0));
  touchCancel(64, 70);
  sprite->setEnabled(false);
  frame();
  EXPECT_TRUE(near(pixel(5, 51), guitest::kGreen, 0));
  sprite->removeFromParent();

  // The nine-slice button stretches its looks and draws the disabled one grey.
  QZ9SpriteInfo* box =
      QZ9SpriteInfo::create(frameName("box").c_str(), Rect(0, 0, 12, 12), Rect(4, 4, 4, 4));
  QZScale9Button* nine = QZScale9Button::create(box, nullptr, box, nullptr);
  ASSERT_NE(nine, nullptr);
  nine->setContentSize(Size(40, 30));
  nine->setPosition(Point(20, 20));  // (20..60) x (20..50)
  scene()->addChild(nine);
  frame();
  EXPECT_TRUE(near(pixel(40, 35), guitest::kRed, 0));   // the stretched centre
  EXPECT_TRUE(near(pixel(21, 35), guitest::kBlue, 0));  // the border
  EXPECT_TRUE(near(pixel(19, 35), guitest::kBlack, 0));
  nine->setEnabled(false);
  frame();
  EXPECT_TRUE(near(pixel(40, 35), guitest::RGBA{76, 76, 76, 255}, 2));  // red's luma
  EXPECT_TRUE(near(pixel(21, 35), guitest::RGBA{29, 29, 29, 255}, 2));  // blue's
  nine->setEnabled(true);
  frame();
  EXPECT_TRUE(near(pixel(40, 35), guitest::kRed, 0));
}
