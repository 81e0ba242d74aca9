// Each action's state halfway and at the end, stepped frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/engine/ActionCombinations.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstants.h"
#include "platform/engine/ActionIntervals.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/ActionProgress.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Array.h"
#include "platform/engine/RGBAProtocol.h"
#include "platform/render/ProgressTimer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"

using namespace engine;

namespace {

// Keeps colour and opacity in plain fields, starting white and opaque, so that fades and tints can
// be read back exactly.
struct ColorNode : Node, RGBAProtocol {
  void setColor(const Color3B& c) override { m_color = c; }
  const Color3B& getColor() const override { return m_color; }
  void setOpacity(uint8_t o) override { m_opacity = o; }
  uint8_t getOpacity() const override { return m_opacity; }
  void setOpacityModifyRGB(bool) override {}
  bool isOpacityModifyRGB() const override { return false; }
  Color3B m_color{255, 255, 255};
  uint8_t m_opacity = 255;
};

// Counts the calls it receives and remembers the node.
struct Callee : Object {
  void called(Node* node) {
    m_node = node;
    ++m_calls;
  }
  Node* m_node = nullptr;
  int m_calls = 0;
};

using Reader = std::function<std::vector<float>(ColorNode*)>;
// The readers turn different properties into lists of floats, so that one table can hold the
// expected values for every action.
std::vector<float> position(ColorNode* n) {
  return {n->getPositionX(), n->getPositionY()};
}
std::vector<float> scale(ColorNode* n) {
  return {n->getScaleX(), n->getScaleY()};
}
std::vector<float> rotation(ColorNode* n) {
  return {n->getRotation()};
}
std::vector<float> opacity(ColorNode* n) {
  return {static_cast<float>(n->getOpacity())};
}
std::vector<float> color(ColorNode* n) {
  return {static_cast<float>(n->m_color.r), static_cast<float>(n->m_color.g),
          static_cast<float>(n->m_color.b)};
}
std::vector<float> moveAndScale(ColorNode* n) {
  return {n->getPositionX(), n->getScaleX()};
}

void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
  // A size mismatch ends only this helper, before the loop could index past the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << "value " << i;
}

}  // namespace

TEST(ActionTest, MidpointAndEndState) {
  // The duration has to equal the length of the action that make() returns, because the test steps
  // by half of it. make() is called inside the loop, so an action is created just before its use.
  struct Case {
    const char* name;
    std::function<Action*()> make;
    float duration;
    Reader read;
    std::vector<float> mid, end;
  };
  // The node starts at (5, 5), white and opaque. The move to (100, 50) is halfway at 5 + 95 / 2 =
  // 52.5 and 5 + 45 / 2 = 27.5. The single jump is highest there, 5 + 40 = 45, while the double
  // jump has just landed. 270 degrees is reached as -90, the shorter turn. Colours are whole
  // numbers, so 127.5 is expected as 128. The elastic ease is past its target by 2^-5 * sin(150
  // degrees) = 0.015625 of the way.
  const Case cases[] = {
      {"move to",
       [] { return MoveTo::create(1, Point(100, 50)); },
       1,
       position,
       {52.5f, 27.5f},
       {100, 50}},
      {"move by", [] { return MoveBy::create(1, Point(10, -10)); }, 1, position, {10, 0}, {15, -5}},
      {"jump by: the top of one jump",
       [] { return JumpBy::create(1, Point(100, 0), 40, 1); },
       1,
       position,
       {55, 45},
       {105, 5}},
      {"jump to: between two jumps",
       [] { return JumpTo::create(1, Point(25, 25), 10, 2); },
       1,
       position,
       {15, 15},
       {25, 25}},
      {"scale to", [] { return ScaleTo::create(2, 3); }, 2, scale, {2, 2}, {3, 3}},
      {"rotate to: the shorter way",
       [] { return RotateTo::create(1, 270); },
       1,
       rotation,
       {-45},
       {-90}},
      {"fade out", [] { return FadeOut::create(1); }, 1, opacity, {128}, {0}},
      {"fade in", [] { return FadeIn::create(1); }, 1, opacity, {128}, {255}},
      {"fade to", [] { return FadeTo::create(1, 55); }, 1, opacity, {155}, {55}},
      {"tint to",
       [] { return TintTo::create(1, 0, 100, 200); },
       1,
       color,
       {128, 178, 228},
       {0, 100, 200}},
      {"sequence",
       [] {
         // The null ends the argument list. Half of the 2 s is the end of the first move, so x is
         // complete and y untouched.
         return Sequence::create(MoveBy::create(1, Point(10, 0)), MoveBy::create(1, Point(0, 10)),
                                 nullptr);
       },
       2,
       position,
       {15, 5},
       {15, 15}},
      {"spawn",
       [] {
         // A spawn lasts as long as its longest part, 2 s here: after 1 s the move is done and the
         // scale is halfway from 1 to 3.
         return Spawn::create(MoveBy::create(1, Point(10, 0)), ScaleTo::create(2, 3), nullptr);
       },
       2,
       moveAndScale,
       {15, 2},
       {15, 3}},
      {"repeat",
       [] { return Repeat::create(MoveBy::create(1, Point(10, 0)), 3); },
       3,
       position,
       {20, 5},
       {35, 5}},
      {"elastic ease out overshoots",
       [] { return EaseElasticOut::create(MoveTo::create(1, Point(105, 5))); },
       1,
       position,
       {5 + 100 * 1.015625f, 5},
       {105, 5}},
      {"delay", [] { return DelayTime::create(1); }, 1, position, {5, 5}, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActionManager manager;
    ColorNode* node = new ColorNode();
    node->setPosition(5, 5);
    manager.addAction(c.make(), node, false);
    manager.update(c.duration / 2);  // the first step applies the start
    manager.update(c.duration / 2);
    expectNear(c.read(node), c.mid);
    // The action stays registered until the update that reaches its duration, and that same update
    // removes it.
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 1u);
    manager.update(c.duration / 2);
    expectNear(c.read(node), c.end);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 0u);
    node->release();
  }
  Director::sharedDirector()->mainLoop(0);
}

TEST(ActionTest, CallFunctionWithTheNodeRunsAtTheEndOfASequence) {
  ActionManager manager;
  ColorNode* node = new ColorNode();
  Callee* callee = new Callee();
  Action* seq = Sequence::create(
      DelayTime::create(1), CallFuncN::create(callee, callfuncN_selector(Callee::called)), nullptr);
  manager.addAction(seq, node, false);
  EXPECT_TRUE(manager.isRunning(seq));
  manager.update(0.5f);
  manager.update(0.5f);
  // Only 0.5 s have counted so far, as the first update starts the action at time 0.
  EXPECT_EQ(callee->m_calls, 0);
  // This reaches 1 s: the delay ends, and the call, which has no duration, runs in the same update
  // and ends the sequence.
  manager.update(0.5f);
  EXPECT_EQ(callee->m_calls, 1);
  EXPECT_EQ(callee->m_node, node);
  EXPECT_FALSE(manager.isRunning(seq));
  manager.update(0.5f);
  EXPECT_EQ(callee->m_calls, 1);
  node->release();
  Director::sharedDirector()->mainLoop(0);
  callee->release();
  Director::sharedDirector()->mainLoop(0);
}

TEST(ActionTest, RepeatForeverKeepsGoingUntilStopped) {
  ActionManager manager;
  ColorNode* node = new ColorNode();
  manager.addAction(RepeatForever::create(MoveBy::create(1, Point(10, 0))), node, false);
  // The first update counts as 0 s, so five of them give 2 s: two rounds of 10 that add up to x =
  // 20.
  for (int i = 0; i < 5; ++i) manager.update(0.5f);
  EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
  EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 1u);
  manager.removeAllActionsFromTarget(node);
  manager.update(0.5f);
  EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
  EXPECT_EQ(node->retainCount(), 1u);  // the manager let go
  node->release();
  Director::sharedDirector()->mainLoop(0);
}

TEST(ActionTest, StoppingAllActionsFromInsideACallback) {
  struct Stopper : ColorNode {
    // Empties the action list of this node while the manager is still updating it.
    void stopAll(Node*) { m_manager->removeAllActionsFromTarget(this); }
    ActionManager* m_manager = nullptr;
  };
  ActionManager manager;
  Stopper* node = new Stopper();
  // Must be set before the first update, where the callback already uses it.
  node->m_manager = &manager;
  manager.addAction(Sequence::create(CallFuncN::create(node, callfuncN_selector(Stopper::stopAll)),
                                     MoveBy::create(1, Point(10, 0)), nullptr),
                    node, false);
  // A second action shows that the stop covers more than the running sequence; neither move may
  // shift the node.
  manager.addAction(MoveBy::create(1, Point(0, 10)), node, false);
  manager.update(0.5f);
  manager.update(0.5f);
  EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 0u);
  EXPECT_EQ(node->getPosition(), Point(0, 0));
  node->release();
  Director::sharedDirector()->mainLoop(0);
}

TEST(ActionTest, ActionsOfANodeOutsideTheSceneWaitPaused) {
  Node* node = new Node();
  // No local manager this time: runAction() leaves the stepping to the director's frames.
  node->runAction(MoveBy::create(1, Point(10, 0)));
  Director::sharedDirector()->mainLoop(0.5f);
  Director::sharedDirector()->mainLoop(0.5f);
  EXPECT_EQ(node->getPositionX(), 0);  // not running: paused
  EXPECT_EQ(node->numberOfRunningActions(), 1u);
  // Stopping removes a paused action too, and with it the extra reference to the node.
  node->stopAllActions();
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
  EXPECT_EQ(node->retainCount(), 1u);
  node->release();
  Director::sharedDirector()->mainLoop(0);
}

namespace {
// Records the frames an animation shows.
struct FrameSprite : Sprite {
  // Notes the frame instead of showing it, so the test can compare the whole order.
  void setDisplayFrame(SpriteFrame* frame) override { shown.push_back(frame); }
  // Gives the frame shown before the animation, which is put back at the end.
  SpriteFrame* displayFrame() override { return original; }
  std::vector<SpriteFrame*> shown;
  SpriteFrame* original = nullptr;
};
}  // namespace

TEST(ActionTest, AnimationShowsEachFrameForItsDelay) {
  Array* frames = Array::create();
  std::vector<SpriteFrame*> f;
  for (int i = 0; i < 3; ++i) {
    f.push_back(new SpriteFrame());
    frames->addObject(f.back());
    // The array holds its own reference, so the frames stay alive while f keeps bare pointers for
    // comparing.
    f.back()->release();
  }
  // Three frames of 0.1 s in 2 loops last 3 * 0.1 * 2 = 0.6 s.
  Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f, 2);
  animation->setRestoreOriginalFrame(true);
  ActionManager manager;
  FrameSprite* sprite = new FrameSprite();
  SpriteFrame* original = new SpriteFrame();
  sprite->original = original;
  Animate* animate = Animate::create(animation);
  EXPECT_NEAR(animate->getDuration(), 0.6f, 1e-6);
  manager.addAction(animate, sprite, false);
  // Seven updates reach 0.6 s: six show a frame, and the last puts the original back.
  for (int i = 0; i < 7; ++i) manager.update(0.1f);  // the first step shows frame 0 at t = 0
  EXPECT_EQ(sprite->shown,
            (std::vector<SpriteFrame*>{f[0], f[1], f[2], f[0], f[1], f[2], original}));
  EXPECT_EQ(manager.numberOfRunningActionsInTarget(sprite), 0u);
  sprite->release();
  original->release();
  Director::sharedDirector()->mainLoop(0);
}

TEST(ActionTest, ProgressFromToMovesThePercentage) {
  ActionManager manager;
  ProgressTimer* timer = new ProgressTimer();
  // Halfway from 20 to 80 is 20 + 60 / 2 = 50.
  manager.addAction(ProgressFromTo::create(1, 20, 80), timer, false);
  manager.update(0.5f);
  manager.update(0.5f);
  EXPECT_NEAR(timer->getPercentage(), 50, 1e-3);
  manager.update(0.5f);
  EXPECT_NEAR(timer->getPercentage(), 80, 1e-3);
  timer->release();
  Director::sharedDirector()->mainLoop(0);
}
