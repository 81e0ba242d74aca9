// The scene graph: child order, removal, geometry, conversions and the
// running state.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"

using namespace engine;

namespace {

// Checks the scene graph by building small trees and comparing child order, geometry and enter and
// exit events with expected values. Nodes come from create() or make() without an owner, so the
// pool holds them until a frame drains it; this helper runs such a frame, and most tests end with
// one. Scenes also enter and change only within a frame, so the running state is read after it.
// Window size and running scene live in the shared Director and carry over between tests.
void frame(float delta = 0.f) {
  Director::sharedDirector()->mainLoop(delta);
}

std::vector<int> tagsOf(Node* parent) {
  std::vector<int> tags;
  // The child list can be null, for a node that never had a child.
  if (parent->getChildren()) {
    for (Object* o : *parent->getChildren()) tags.push_back(static_cast<Node*>(o)->getTag());
  }
  return tags;
}

// Records entry and exit, and counts its own update calls.
struct Probe : Node {
  // Sets the log before anyone can enter the node, as enterScene() and exitScene() use it
  // unchecked.
  static Probe* make(std::string name, std::vector<std::string>* log) {
    Probe* p = new Probe();
    p->m_name = std::move(name);
    p->m_log = log;
    p->autorelease();
    return p;
  }
  void enterScene() override {
    // Logged before the base call, which enters the children, so a parent comes before its child.
    m_log->push_back("enter " + m_name);
    Node::enterScene();
  }
  void exitScene() override {
    // The base call comes first here, so children are logged before their parent: "exit b", then
    // "exit a".
    Node::exitScene();
    m_log->push_back("exit " + m_name);
  }
  void update(float) override { ++m_updates; }
  std::string m_name;
  std::vector<std::string>* m_log = nullptr;
  int m_updates = 0;
};

// Rotation goes through sines and cosines, so points are compared within 0.001 instead of exactly.
bool near(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

}  // namespace

TEST(NodeTest, ChildrenAreOrderedByZThenArrival) {
  Node* parent = Node::create();
  parent->addChild(Node::create(), 5, 1);
  parent->addChild(Node::create(), -1, 2);
  parent->addChild(Node::create(), 5, 3);
  parent->addChild(Node::create(), 0, 4);
  // By z the tags are -1: 2, 0: 4 and 5: 1 and 3, the last two in order of arrival.
  EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 4, 1, 3}));

  parent->reorderChild(parent->getChildByTag(1), 5);  // to the end of its z group
  EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 4, 3, 1}));
  parent->getChildByTag(2)->setZOrder(9);
  EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 3, 1, 2}));

  parent->removeChildByTag(3);
  EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 1, 2}));
  Node* child = parent->getChildByTag(4);
  // Removal drops the parent's reference; this one lets the child be added again whatever the pool
  // does.
  child->retain();
  child->removeFromParent();
  EXPECT_EQ(child->getParent(), nullptr);
  parent->addChild(child);  // keeps its z (0) and tag
  EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 1, 2}));
  child->release();
  parent->removeAllChildren();
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  frame();
}

// Random additions, z changes and removals, with few and with many z
// values, against a model that walks back from the end to the first child
// of the same or a lower z.
TEST(NodeTest, ChildOrderMatchesAWalkOverRandomChanges) {
  // A spread of 3 gives z from -1 to 1 and so long runs of equal z; 1000 gives -500 to 499, where
  // ties are rare.
  for (int nSpread : {3, 1000}) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 rng{unsigned(nSpread)};
    Node* parent = Node::create();
    std::vector<std::pair<int, int>> model;  // (z, tag) in order
    // Steps back past every greater z and stops at an equal or lower one, so a newcomer ends its
    // group: z 0 put into -1, 0, 0, 1 lands at index 3.
    auto place = [&](int z, int tag) {
      size_t at = model.size();
      while (at > 0 && model[at - 1].first > z) --at;
      model.insert(model.begin() + long(at), {z, tag});
    };
    // The size would mean not found; callers pass only tags taken from the model, so the erase
    // gets a valid place.
    auto indexOf = [&](int tag) {
      for (size_t i = 0; i < model.size(); ++i)
        if (model[i].second == tag) return i;
      return model.size();
    };
    for (int i = 0, nTag = 1; i < 2000; ++i) {
      const int z = int(rng() % unsigned(nSpread)) - nSpread / 2;
      const unsigned op = rng() % 4;
      // Half of the steps add a child. An empty model always adds, as picking from it would divide
      // by zero.
      if (op <= 1 || model.empty()) {
        parent->addChild(Node::create(), z, nTag);
        place(z, nTag++);
      } else if (op == 2) {
        const int tag = model[rng() % model.size()].second;
        parent->getChildByTag(tag)->setZOrder(z);
        // A z change is modelled as taking out and placing again, so even an unchanged z moves the
        // child to the end of its group.
        model.erase(model.begin() + long(indexOf(tag)));
        place(z, tag);
      } else {
        const int tag = model[rng() % model.size()].second;
        parent->removeChildByTag(tag);
        model.erase(model.begin() + long(indexOf(tag)));
      }
    }
    std::vector<int> want;
    for (const auto& m : model) want.push_back(m.second);
    EXPECT_EQ(tagsOf(parent), want) << "z spread " << nSpread;
    parent->removeAllChildren();
  }
  frame();
}

TEST(NodeTest, AChildWithAParentIsRefused) {
  Node* a = Node::create();
  Node* b = Node::create();
  Node* child = Node::create();
  a->addChild(child);
  b->addChild(child);
  // The refused call changes nothing: the child stays with its first parent.
  EXPECT_EQ(child->getParent(), a);
  EXPECT_EQ(b->getChildrenCount(), 0u);
  frame();
}

TEST(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
  Node* node = Node::create();
  node->setContentSize(Size(100, 50));
  node->setAnchorPoint(Point(0.5f, 0.5f));
  EXPECT_EQ(node->getAnchorPointInPoints(), Point(50, 25));
  node->setPosition(200, 100);
  Rect box = node->boundingBox();
  // The anchor sits on the position, so the corner is 200 - 50 = 150 and 100 - 25 = 75.
  EXPECT_FLOAT_EQ(box.origin.x, 150);
  EXPECT_FLOAT_EQ(box.origin.y, 75);

  node->setScaleX(-2.f);  // mirrored, twice as wide
  box = node->boundingBox();
  // The box stays positive under a negative scale: 100 * 2 = 200 wide, from 200 - 100 = 100.
  EXPECT_FLOAT_EQ(box.size.width, 200);
  EXPECT_FLOAT_EQ(box.origin.x, 100);

  node->setScale(1.f);
  node->setRotation(90.f);  // clockwise: the width now runs downward
  box = node->boundingBox();
  EXPECT_NEAR(box.size.width, 50, 1e-3);
  EXPECT_NEAR(box.size.height, 100, 1e-3);
  // The local right edge (100, 25) turns to below the centre.
  EXPECT_TRUE(near(node->convertToWorldSpace(Point(100, 25)), Point(200, 50)));

  node->setRotation(0.f);
  node->ignoreAnchorPointForPosition(true);
  // The position now places the corner itself, so x is 200 and not 150.
  EXPECT_FLOAT_EQ(node->boundingBox().origin.x, 200);
  frame();
}

TEST(NodeTest, ConversionsBetweenNodeAndWorld) {
  Node* parent = Node::create();
  parent->setPosition(100, 100);
  parent->setScale(2.f);
  Node* child = Node::create();
  child->setContentSize(Size(10, 10));
  child->setAnchorPoint(Point(0.5f, 0.5f));
  child->setPosition(10, 0);
  parent->addChild(child);

  Point world = child->convertToWorldSpace(Point(0, 0));
  // The child's corner is (5, -5) in its parent; doubled and moved by 100 it becomes (110, 90).
  EXPECT_TRUE(near(world, Point(100 + 2 * (10 - 5), 100 + 2 * (0 - 5))));
  EXPECT_TRUE(near(child->convertToNodeSpace(world), Point(0, 0)));
  // The AR forms measure from the anchor, which lies at (5, 5) in the child, so its corner reads
  // (-5, -5).
  EXPECT_TRUE(near(child->convertToNodeSpaceAR(world), Point(-5, -5)));
  EXPECT_TRUE(near(child->convertToWorldSpaceAR(Point(0, 0)), Point(120, 100)));
  frame();
}

TEST(NodeTest, RunningStateFollowsTheRunningScene) {
  std::vector<std::string> log;
  Scene* scene = Scene::create();
  Probe* a = Probe::make("a", &log);
  Probe* b = Probe::make("b", &log);
  a->addChild(b);
  scene->addChild(a);
  a->scheduleUpdate();  // scheduled while not running: paused
  Director* director = Director::sharedDirector();
  director->runWithScene(scene);
  EXPECT_FALSE(a->isRunning());
  frame(0.1f);  // the scene enters at this frame
  EXPECT_TRUE(a->isRunning());
  EXPECT_TRUE(b->isRunning());
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b"}));
  // The frame in which the scene enters does not yet update the node; the next one does.
  EXPECT_EQ(a->m_updates, 0);
  frame(0.1f);
  EXPECT_EQ(a->m_updates, 1);

  Probe* late = Probe::make("late", &log);
  b->addChild(late);  // joins a running parent: entered at once
  EXPECT_TRUE(late->isRunning());

  log.clear();
  // The counter is read after the removal, so the test needs its own reference; a in turn keeps b
  // and late.
  a->retain();
  a->removeFromParentAndCleanup(true);
  EXPECT_EQ(log, (std::vector<std::string>{"exit late", "exit b", "exit a"}));
  EXPECT_FALSE(late->isRunning());
  frame(0.1f);
  // Cleanup ended the scheduled update, so another frame leaves the count at 1.
  EXPECT_EQ(a->m_updates, 1);
  a->release();

  director->replaceScene(Scene::create());
  // The replacement is checked after a frame, as scenes change there.
  frame(0.f);
  EXPECT_NE(director->getRunningScene(), scene);
}

TEST(NodeTest, SceneAndLayerFillTheWindow) {
  // Set before the scene and layer are created, as they take their size from the window.
  Director::sharedDirector()->setWinSize(Size(800, 480));
  Scene* scene = Scene::create();
  Layer* layer = Layer::create();
  EXPECT_EQ(scene->getContentSize(), Size(800, 480));
  EXPECT_EQ(layer->getContentSize(), Size(800, 480));
  EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
  // The y axis is flipped against the window height: 480 - 30 = 450.
  EXPECT_EQ(Director::sharedDirector()->convertToGL(Point(10, 30)), Point(10, 450));
  // The size stays in the shared Director, so later tests get 960 by 640 and not this test's
  // value.
  Director::sharedDirector()->setWinSize(Size(960, 640));
  frame();
}
