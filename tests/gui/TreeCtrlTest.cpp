// The tree control in a running scene, tapped through the real dispatcher:
// insert positions, row and node layout, arrows opening and closing on
// stepped frames, label taps selecting, native and real Lua message
// handlers taking taps over or deleting the tapped item, subtree deletion,
// and the tap limits.
#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/scroll/QZTreeCtrl.h"
#include "tests/gui/support/QZGuiTest.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace QZGUI;

namespace {

// Fixed metrics at size 16: an ASCII character is 8 wide, a row 16 high.
constexpr float kFont = 16;

// A native receiver of tap messages.
class Receiver : public Object {
 public:
  bool onMessage(int id, QZTouchTreeItemTouchType type) {
    seen.push_back(id * 10 + type);
    if (deleteTapped) tree->deleteItem(id);
    return takeOver;
  }
  std::vector<int> seen;
  bool takeOver = false;
  bool deleteTapped = false;
  QZTreeCtrl* tree = nullptr;
};

class TreeCtrlTest : public guitest::QZGuiTest {
 protected:
  // A tree filling the window; rows hang from the top, row k centred at
  // y = 88 - 16 k.
  QZTreeCtrl* makeTree() {
    QZTreeCtrl* tree = QZTreeCtrl::create(Size(kWidth, kHeight));
    scene()->addChild(tree);
    return tree;
  }
  static float rowY(int k) { return 88.0f - 16.0f * k; }
  static int add(QZTreeCtrl* tree, const char* text, int parent = QZTVI_ROOT,
                 int position = QZTVI_LAST, const char* arrow = nullptr) {
    return tree->insertItem(text, "Arial", kFont, arrow, nullptr, 0, parent, position);
  }
  static QZTreeNode* root(QZTreeCtrl* tree) {
    return static_cast<QZTreeNode*>(tree->getScrollBox()->getNodeByIndex(0));
  }
  // The row of the root's i-th child.
  static QZTreeItem* row(QZTreeCtrl* tree, unsigned i) {
    return static_cast<QZTreeNode*>(root(tree)->getChildNodes()->objectAtIndex(i))->getRow();
  }
  // Lua records every message ("log" of id * 10 + type) and answers `answer`.
  void luaMessages(QZTreeCtrl* tree, int answer) {
    luaRun("log = {}");
    tree->registerScriptMessageCallFunc(luaHandler(
        "function(id, t) log[#log + 1] = id * 10 + t; return " + std::to_string(answer) + " end"));
  }
  std::vector<int> luaLog() {
    std::vector<int> out;
    luaRun("n_log = #log");
    for (int i = 1; i <= static_cast<int>(luaNumber("n_log")); ++i) {
      luaRun("log_i = log[" + std::to_string(i) + "]");
      out.push_back(static_cast<int>(luaNumber("log_i")));
    }
    return out;
  }
};

}  // namespace

TEST_F(TreeCtrlTest, InsertPositionsAndIds) {
  QZTreeCtrl* tree = makeTree();
  EXPECT_EQ(add(tree, "a"), 0);  // the first item opens the root
  EXPECT_EQ(tree->getCount(), 1);
  EXPECT_EQ(add(tree, "b"), 1);
  EXPECT_EQ(add(tree, "c", QZTVI_ROOT, QZTVI_FIRST), 2);
  EXPECT_EQ(add(tree, "d", QZTVI_ROOT, 0), 3);   // right after "a"
  EXPECT_EQ(add(tree, "e", QZTVI_ROOT, 99), 4);  // no such sibling: last
  EXPECT_EQ(add(tree, "f", 42), QZTVI_NONE);     // no such parent
  EXPECT_EQ(add(tree, "g"), 5);                  // no id was used up
  EXPECT_EQ(tree->getCount(), 6);
  EXPECT_STREQ(tree->getItemText(3), "d");
  EXPECT_STREQ(tree->getItemText(77), "");
  EXPECT_STREQ(tree->getItemText(QZTVI_ROOT), "");

  // The rows from the top, as the taps report them.
  luaMessages(tree, 1);
  for (int k = 0; k < 6; ++k) tap(20, rowY(k));
  EXPECT_EQ(luaLog(), (std::vector<int>{24, 4, 34, 14, 44, 54}));
}

TEST_F(TreeCtrlTest, RowsAndNodesLayOutWithIndentAndRowSpace) {
  QZTreeCtrl* tree = makeTree();
  tree->setIndent(10);
  tree->setRowSpace(2);
  int p = add(tree, "p", QZTVI_ROOT, QZTVI_LAST, guitest::frameName("red").c_str());
  add(tree, "ab", p);
  add(tree, "abc", p);
  ASSERT_TRUE(tree->setItemExpandStatus(p, QZTVE_EXPAND));
  QZTreeNode* top = root(tree);
  QZTreeNode* pn = static_cast<QZTreeNode*>(top->getChildNodes()->objectAtIndex(0));
  QZTreeItem* prow = pn->getRow();
  // The row: arrow 8 x 8 and label "p" 8 x 16, centred on a 16-high row.
  EXPECT_EQ(prow->getSize(), Size(16, 16));
  EXPECT_EQ(prow->getArrows()->getPosition(), Point(4, 8));
  EXPECT_EQ(prow->getLabel()->getPosition(), Point(12, 8));
  // The node: its row on top of its children (18 high each with the row
  // space), indented by 10: (max(16, 24 + 10), 16 + 36 + 2).
  EXPECT_EQ(pn->getRecord()->size, Size(34, 54));
  EXPECT_EQ(prow->getPosition(), Point(0, 38));
  EXPECT_EQ(pn->getChildContainer()->getPosition(), Point(10, 38));
  Array* kids = pn->getChildNodes();
  EXPECT_EQ(static_cast<Node*>(kids->objectAtIndex(0))->getPosition(), Point(0, -18));
  EXPECT_EQ(static_cast<Node*>(kids->objectAtIndex(1))->getPosition(), Point(0, -36));
  EXPECT_EQ(pn->getRecord()->level, 1);
  EXPECT_EQ(static_cast<QZTreeNode*>(kids->objectAtIndex(0))->getRecord()->level, 2);
  // The root holds it all, and the scroll box measures the root.
  EXPECT_EQ(top->getRecord()->size, Size(34, 54));
  EXPECT_FLOAT_EQ(tree->getScrollBox()->getCuttrentNodesLength(), 54);
  EXPECT_FLOAT_EQ(top->getPositionY(), -54);

  // Closing drops the children from the size; a longer text widens the row.
  ASSERT_TRUE(tree->setItemExpandStatus(p, QZTVE_COLLAPSE));
  EXPECT_EQ(pn->getRecord()->size, Size(16, 18));
  EXPECT_FLOAT_EQ(tree->getScrollBox()->getCuttrentNodesLength(), 18);
  ASSERT_TRUE(tree->setItemText(p, "pqr"));
  EXPECT_EQ(prow->getSize(), Size(32, 16));
  EXPECT_EQ(prow->getLabel()->getPosition(), Point(20, 8));
}

TEST_F(TreeCtrlTest, ArrowTapsOpenAndCloseWithTheArrowTurning) {
  QZTreeCtrl* tree = makeTree();
  int p = add(tree, "p", QZTVI_ROOT, QZTVI_LAST, guitest::frameName("red").c_str());
  int c1 = add(tree, "c1", p);
  add(tree, "c2", p);
  int lone = add(tree, "lone");
  EXPECT_FALSE(tree->setItemExpandStatus(lone, QZTVE_EXPAND));  // no children
  EXPECT_FALSE(tree->setItemExpandStatus(55, QZTVE_EXPAND));
  EXPECT_TRUE(tree->getItemHasChildren(p));
  EXPECT_FALSE(tree->getItemHasChildren(lone));
  luaMessages(tree, 0);
  Sprite* arrow = row(tree, 0)->getArrows();
  ASSERT_NE(arrow, nullptr);

  tap(4, rowY(0));  // on the arrow strip
  EXPECT_EQ(luaLog(), (std::vector<int>{p * 10 + 1}));
  frames(4);
  EXPECT_GT(arrow->getRotation(), 0);
  EXPECT_LT(arrow->getRotation(), 90);
  frames(8);
  EXPECT_FLOAT_EQ(arrow->getRotation(), 90);
  tap(20, rowY(1));  // the first child now shows under the row
  EXPECT_EQ(luaLog().back(), c1 * 10 + 4);
  EXPECT_TRUE(tree->getItemSelectStatus(c1));
  tap(20, rowY(3));  // "lone" moved down by the two children
  EXPECT_EQ(luaLog().back(), lone * 10 + 4);

  tap(4, rowY(0));
  frames(12);
  EXPECT_FLOAT_EQ(arrow->getRotation(), 0);
  tap(20, rowY(1));  // "lone" is back in the second row
  EXPECT_EQ(luaLog().back(), lone * 10 + 4);
  tap(20, rowY(3));  // nothing there
  EXPECT_EQ(luaLog().size(), 5u);
}

TEST_F(TreeCtrlTest, ALabelTapSelectsOneRowAndClearsTheOthers) {
  QZTreeCtrl* tree = makeTree();
  tree->setDefaultSelectedImagePath(guitest::frameName("green").c_str());
  int ids[3];
  for (int i = 0; i < 3; ++i) ids[i] = add(tree, "row");
  auto background = [&](unsigned i) { return row(tree, i)->getSelectedBackground(); };
  ASSERT_NE(background(0), nullptr);
  EXPECT_FALSE(background(0)->isVisible());
  // Scaled to the row's height, placed after the (missing) arrow.
  EXPECT_FLOAT_EQ(background(0)->getScaleY(), 2);
  EXPECT_EQ(background(0)->getPosition(), Point(0, 8));

  tap(100, rowY(1));  // right of the text: still the row
  EXPECT_TRUE(tree->getItemSelectStatus(ids[1]));
  EXPECT_FALSE(tree->getItemSelectStatus(ids[0]));
  EXPECT_TRUE(background(1)->isVisible());
  tap(20, rowY(0));
  EXPECT_TRUE(tree->getItemSelectStatus(ids[0]));
  EXPECT_FALSE(tree->getItemSelectStatus(ids[1]));
  EXPECT_FALSE(background(1)->isVisible());

  tree->setItemSelectStatus(ids[0], false);  // every other row selected
  EXPECT_FALSE(tree->getItemSelectStatus(ids[0]));
  EXPECT_TRUE(tree->getItemSelectStatus(ids[1]));
  EXPECT_TRUE(tree->getItemSelectStatus(ids[2]));
  EXPECT_FALSE(tree->getItemSelectStatus(99));
}

TEST_F(TreeCtrlTest, HandlersTakeTapsOver) {
  struct Case {
    const char* name;
    bool native;  // a native receiver is set
    bool nativeTakes;
    int lua;  // -1: no script handler, else its answer
    bool wantOpened;
  } cases[] = {
      {"nobody", false, false, -1, true},
      {"native declines, script 0", true, false, 0, true},
      {"native takes over", true, true, -1, false},
      {"script answers 1", true, false, 1, false},
      {"script 0 keeps the native answer", true, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZTreeCtrl* tree = makeTree();
    int p = add(tree, "p", QZTVI_ROOT, QZTVI_LAST, guitest::frameName("red").c_str());
    add(tree, "c", p);
    Receiver* receiver = new Receiver();
    receiver->takeOver = c.nativeTakes;
    if (c.native) tree->setMessageCallFunc(receiver, treeitemmessage_selector(Receiver::onMessage));
    if (c.lua >= 0) luaMessages(tree, c.lua);
    tap(4, rowY(0));
    if (c.native) {
      EXPECT_EQ(receiver->seen, (std::vector<int>{p * 10 + 1}));
    }
    if (c.lua >= 0) {
      EXPECT_EQ(luaLog(), (std::vector<int>{p * 10 + 1}));
    }
    QZTreeNode* pn = static_cast<QZTreeNode*>(root(tree)->getChildNodes()->objectAtIndex(0));
    EXPECT_EQ(pn->isOpen(), c.wantOpened);
    tree->removeFromParent();
    receiver->release();
  }
}

TEST_F(TreeCtrlTest, AReceiverMayDeleteTheTappedItem) {
  QZTreeCtrl* tree = makeTree();
  add(tree, "a");
  int b = add(tree, "b");
  add(tree, "b1", b);
  tree->setItemExpandStatus(b, QZTVE_EXPAND);
  Receiver* receiver = new Receiver();
  receiver->deleteTapped = true;
  receiver->tree = tree;
  tree->setMessageCallFunc(receiver, treeitemmessage_selector(Receiver::onMessage));
  tap(20, rowY(1));
  EXPECT_EQ(receiver->seen, (std::vector<int>{b * 10 + 4}));
  EXPECT_EQ(tree->getCount(), 1);
  EXPECT_STREQ(tree->getItemText(b), "");
  frame();
  tap(20, rowY(1));  // nothing is left there
  EXPECT_EQ(receiver->seen.size(), 1u);
  receiver->release();
}

TEST_F(TreeCtrlTest, DeletingRemovesWholeSubtreesAndKeepsTheRoot) {
  QZTreeCtrl* tree = makeTree();
  int a = add(tree, "a");
  int a1 = add(tree, "a1", a);
  int a2 = add(tree, "a2", a);
  int a11 = add(tree, "a11", a1);
  int b = add(tree, "b");
  EXPECT_EQ(tree->getCount(), 5);
  EXPECT_TRUE(tree->deleteItem(a));
  EXPECT_EQ(tree->getCount(), 1);
  for (int id : {a, a1, a2, a11}) {
    EXPECT_STREQ(tree->getItemText(id), "") << id;
    EXPECT_FALSE(tree->deleteItem(id)) << id;
  }
  EXPECT_STREQ(tree->getItemText(b), "b");
  EXPECT_EQ(root(tree)->getChildNodes()->count(), 1u);
  EXPECT_FLOAT_EQ(root(tree)->getRecord()->size.height, 16);

  // Deleting the last child closes the parent and clears its flag.
  int c = add(tree, "c");
  int c1 = add(tree, "c1", c);
  tree->setItemExpandStatus(c, QZTVE_EXPAND);
  EXPECT_TRUE(tree->deleteItem(c1));
  EXPECT_FALSE(tree->getItemHasChildren(c));

  EXPECT_TRUE(tree->deleteAllItems());
  EXPECT_EQ(tree->getCount(), 0);
  EXPECT_FLOAT_EQ(tree->getScrollBox()->getCuttrentNodesLength(), 0);
  int next = add(tree, "again");
  EXPECT_EQ(next, c1 + 1);  // ids go on
  EXPECT_EQ(tree->getCount(), 1);
  luaMessages(tree, 1);
  tap(20, rowY(0));
  EXPECT_EQ(luaLog(), (std::vector<int>{next * 10 + 4}));
}

TEST_F(TreeCtrlTest, OnlyShortStillTouchesAreTaps) {
  struct Case {
    uint32_t heldMs;
    float dx;
    bool tap;
  } cases[] = {
      {0, 0, true}, {500, 0, true}, {501, 0, false}, {0, 9.9f, true}, {0, 10, false},
  };
  QZTreeCtrl* tree = makeTree();
  int a = add(tree, "a");
  luaMessages(tree, 1);
  size_t taps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heldMs << " ms, " << c.dx << " points");
    touchBegin(20, rowY(0));
    setClock(clock() + c.heldMs);
    touchEnd(20 + c.dx, rowY(0));
    if (c.tap) ++taps;
    EXPECT_EQ(luaLog().size(), taps);
  }
  EXPECT_EQ(luaLog().back(), a * 10 + 4);
  touchBegin(20, rowY(0));
  touchCancel(20, rowY(0));
  EXPECT_EQ(luaLog().size(), taps);
}

TEST_F(TreeCtrlTest, TheScriptHandlerIsDroppedWithTheControl) {
  QZTreeCtrl* tree = makeTree();
  int first = luaHandler("function() return 0 end");
  tree->registerScriptMessageCallFunc(first);
  int second = luaHandler("function() return 0 end");
  tree->registerScriptMessageCallFunc(second);
  EXPECT_FALSE(luaHandlerAlive(first));
  EXPECT_TRUE(luaHandlerAlive(second));
  tree->removeFromParent();
  frame();  // the last reference goes with the autorelease pool
  EXPECT_FALSE(luaHandlerAlive(second));
}

TEST_F(TreeCtrlTest, DefaultSelectedImageNamesAreCutAtACharacter) {
  QZTreeCtrl* tree = makeTree();
  EXPECT_TRUE(tree->setDefaultSelectedImagePath(std::string(300, 'x').c_str()));
  EXPECT_EQ(tree->getDefaultSelectedImagePath().size(), 255u);
  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";  // "é", two bytes each
  tree->setDefaultSelectedImagePath(accents.c_str());
  EXPECT_EQ(tree->getDefaultSelectedImagePath(), accents.substr(0, 254));
  tree->setDefaultSelectedImagePath(nullptr);
  EXPECT_EQ(tree->getDefaultSelectedImagePath(), "");
  // A missing frame leaves the item without a background.
  tree->setDefaultSelectedImagePath("ui/test/none.png");
  add(tree, "a");
  EXPECT_EQ(row(tree, 0)->getSelectedBackground(), nullptr);
}

TEST_F(TreeCtrlTest, ABackgroundWithoutHeightKeepsItsScale) {
  QZTempDir dir("qzflat");
  std::vector<uint8_t> px(8 * 8 * 4, 255);
  QZMpkSpec spec;
  spec.frames = {{"flat", 0, 0, 0, 0, 8, 0, 0}};
  spec.image = QZPackageWriter::png(8, 8, px, true);
  dir.write("ui/flat.mpk", QZPackageWriter::mpk(spec));
  FileUtils::sharedFileUtils()->addSearchPath(dir.path() + "/");
  QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/flat");
  if (QZUISpriteFrameCache::getInstance()->spriteFrameByName("ui/flat/flat.png") == nullptr)
    GTEST_SKIP() << "the atlas reader refuses frames without height";
  QZTreeCtrl* tree = makeTree();
  int a =
      tree->insertItem("a", "Arial", kFont, nullptr, "ui/flat/flat.png", 0, QZTVI_ROOT, QZTVI_LAST);
  Sprite* bg = row(tree, 0)->getSelectedBackground();
  ASSERT_NE(bg, nullptr);
  EXPECT_FLOAT_EQ(bg->getScaleY(), 1);
  tree->setItemText(a, "abc");
  EXPECT_FLOAT_EQ(bg->getScaleY(), 1);
  tree->removeFromParent();
  frame();
  QZUISpriteFrameCache::getInstance()->removeFromMPK("ui/flat");
}
