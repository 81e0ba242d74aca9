/*
 * Maps integer item ids to tree nodes and forwards calls on an id to the node found there; an id
 * without a node makes a forwarded call answer false, null or an empty text. Initialisation must
 * come first, since it builds the scroll box and the hidden root under which the items hang. A
 * touch that ends as a tap goes to the root, which passes it down the tree; the node that was hit
 * calls back with its id, and the control offers the tap to its receivers before acting itself.
 * Size changes travel the other way, from node to parent up to the root and then to the scroll
 * box.
 */
#include "qzgui/scroll/QZTreeCtrl.h"

#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/Dictionary.h"
#include "platform/engine/Director.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/engine/Touch.h"
#include "qzcore/loader/QZObjectHandler.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/scroll/QZScrollBox.h"

namespace QZGUI {

QZTreeCtrl* QZTreeCtrl::create() {
  QZTreeCtrl* tree = new QZTreeCtrl();
  if (!tree->init()) {
    delete tree;
    return nullptr;
  }
  tree->autorelease();
  return tree;
}

QZTreeCtrl* QZTreeCtrl::create(const engine::Size& size) {
  QZTreeCtrl* tree = new QZTreeCtrl();
  if (!tree->initWithViewSize(size)) {
    delete tree;
    return nullptr;
  }
  tree->autorelease();
  return tree;
}

// The last id starts at -1 because getNewItemID increments before it returns, so the first item
// gets 0. Item ids therefore stay clear of the QZTVI_ constants, which are all negative.
QZTreeCtrl::QZTreeCtrl()
    : m_nLastItemId(-1),
      m_pItems(new engine::Dictionary()),
      m_fIndent(0),
      m_fRowSpace(0),
      m_pScrollBox(nullptr),
      m_pHandler(nullptr),
      m_pTarget(nullptr),
      m_nScriptMessageHandler(0) {}

QZTreeCtrl::~QZTreeCtrl() {
  m_pItems->removeAllObjects();
  m_pItems->release();
  engine::safeRelease(m_pScrollBox);
  // Inside a destructor this virtual call reaches this class's version, not an override in a
  // derived class.
  unregisterScriptMessageCallFunc();
}

bool QZTreeCtrl::init() {
  return initWithViewSize(engine::Director::sharedDirector()->getWinSize());
}

// May run again on a live control: the old box and all items go first, and the default selected
// image is cleared. The id counter is not reset, so ids from before stay unused. Indent and row
// space are kept as well and apply to items inserted later.
bool QZTreeCtrl::initWithViewSize(const engine::Size& size) {
  if (!QZWidget::init()) return false;
  if (m_pScrollBox != nullptr) removeChild(m_pScrollBox, true);
  engine::safeRelease(m_pScrollBox);
  m_pItems->removeAllObjects();
  m_sDefaultSelectedImage.clear();

  setContentSize(size);
  holdNode(m_pScrollBox, QZScrollBox::create(size, kQZScrollBoxDirectionVertical, 0));
  if (m_pScrollBox == nullptr) return false;
  addChild(m_pScrollBox);  // the box's parent widget becomes this control

  QZTreeNode* root = QZTreeNode::create();
  if (root == nullptr) return false;
  // The root is the one node that gets the control as its size delegate. Other nodes report to
  // their parent, so a change anywhere in the tree arrives here through the root.
  root->setSizeDelegate(this);
  root->setIsExpandStatus(QZTVE_EXPAND);
  m_pScrollBox->appendNode(root);
  root->getRecord()->id = QZTVI_ROOT;
  // Levels count from the root's 0: a top-level item gets 1, its child 2.
  root->getRecord()->level = 0;
  root->setMessageCallFunc(this, treeitemmessage_selector(QZTreeCtrl::disposeTreeNodeMessageCall));
  m_pItems->setObject(root, QZTVI_ROOT);
  setTouchEnabled(true);
  return true;
}

QZTreeNode* QZTreeCtrl::nodeFor(int id) const {
  return static_cast<QZTreeNode*>(m_pItems->objectForKey(id));
}

// ---- items ----------------------------------------------------------------------

int QZTreeCtrl::insertItem(const char* text, const char* fontName, float fontSize,
                           const char* arrowImage, const char* selectedImage, int value,
                           int parentId, int position) {
  // The node is created and linked before an id is drawn, so a failed insertion uses up no id and
  // leaves nothing in the dictionary. A position that names no child of the parent puts the item
  // last.
  QZTreeNode* parent = nodeFor(parentId);
  if (parent == nullptr) return QZTVI_NONE;
  QZTreeNode* node = QZTreeNode::create(text, fontName, fontSize);
  if (node == nullptr || !parent->insertItem(node, position)) return QZTVI_NONE;
  int id = getNewItemID();
  QZTreeItemRecord* record = node->getRecord();
  record->id = id;
  m_pItems->setObject(node, id);
  // Indent and row space are copied into the node here, since setIndent and setRowSpace reach only
  // the nodes that exist when they are called.
  node->setIndent(m_fIndent);
  node->setRowSpace(m_fRowSpace);
  record->level = parent->getRecord()->level + 1;
  record->value = value;
  node->setMessageCallFunc(this, treeitemmessage_selector(QZTreeCtrl::disposeTreeNodeMessageCall));
  if (arrowImage != nullptr) node->setArrowsImagePath(arrowImage);
  if (selectedImage != nullptr)
    node->setSelectedImagePath(selectedImage);
  else if (!m_sDefaultSelectedImage.empty())
    node->setSelectedImagePath(m_sDefaultSelectedImage.c_str());
  // Losing its last child closes the root, and a closed root would hide the new item and pass no
  // taps down. The request works only now that the root has a child again; under other parents the
  // open state is left to the caller.
  if (parentId == QZTVI_ROOT) parent->setIsExpandStatus(QZTVE_EXPAND);
  return id;
}

int QZTreeCtrl::insertItem(const char* text, const char* fontName, float fontSize, int parentId,
                           int position) {
  return insertItem(text, fontName, fontSize, nullptr, nullptr, 0, parentId, position);
}

bool QZTreeCtrl::deleteItem(int id) {
  return deleteItemWithIsPromptlyDelete(id, true);
}

bool QZTreeCtrl::deleteAllItems() {
  return deleteItemWithIsPromptlyDelete(QZTVI_ROOT, true);
}

// Works from the leaves upward: each descendant leaves the dictionary while its parent still lists
// it, and then the parent drops its children in one go. Only the call for the topmost item needs
// promptly, because the nodes below it go with their parent.
bool QZTreeCtrl::deleteItemWithIsPromptlyDelete(int id, bool promptly) {
  QZTreeNode* node = nodeFor(id);
  if (node == nullptr) return false;
  // Leaving the dictionary and the parent may drop the last references, yet the node is still used
  // in between.
  node->retain();
  if (node->getHasChildren()) {
    // The children leave the dictionary; the node's own deletion takes
    // them out of the scene graph.
    std::vector<int> ids;
    for (engine::Object* o : *node->getChildNodes())
      ids.push_back(static_cast<QZTreeNode*>(o)->getRecord()->id);
    for (int child : ids) deleteItemWithIsPromptlyDelete(child, false);
    node->deleteAllItems();
  }
  // The root loses its children but keeps its dictionary entry, so later insertions under
  // QZTVI_ROOT still find a parent.
  if (id != QZTVI_ROOT) {
    m_pItems->removeObjectForKey(id);
    if (promptly && node->getParentNode() != nullptr)
      node->getParentNode()->deleteItemWithObject(node);
  }
  node->release();
  return true;
}

// False also when the item has no children or is already in the requested state.
bool QZTreeCtrl::setItemExpandStatus(int id, unsigned int request) {
  QZTreeNode* node = nodeFor(id);
  return node != nullptr && node->setIsExpandStatus(request);
}

// Reads the flag in the record, not the background picture, so it also works for rows without a
// selected image.
bool QZTreeCtrl::getItemSelectStatus(int id) {
  QZTreeNode* node = nodeFor(id);
  return node != nullptr && node->getRecord()->selected;
}

// Visits every node, the rowless root included. With true and an id that matches no node, the
// whole selection is cleared.
bool QZTreeCtrl::setItemSelectStatus(int id, bool selected) {
  for (const auto& entry : m_pItems->intEntries())
    static_cast<QZTreeNode*>(entry.second)
        ->setIsSelectStatus(entry.first == id ? selected : !selected);
  return true;
}

// A node's indent shifts its children, not its own row. The root is left out and stays at 0, so
// top-level rows begin at the left edge: with an indent of 20, levels 1, 2 and 3 start at x = 0,
// 20 and 40.
void QZTreeCtrl::setIndent(float indent) {
  m_fIndent = indent;
  for (const auto& entry : m_pItems->intEntries())
    if (entry.first != QZTVI_ROOT) static_cast<QZTreeNode*>(entry.second)->setIndent(indent);
}

void QZTreeCtrl::setRowSpace(float space) {
  m_fRowSpace = space;
  for (const auto& entry : m_pItems->intEntries())
    if (entry.first != QZTVI_ROOT) static_cast<QZTreeNode*>(entry.second)->setRowSpace(space);
}

bool QZTreeCtrl::setArrowsImagePath(int id, const char* frameName) {
  QZTreeNode* node = nodeFor(id);
  return node != nullptr && node->setArrowsImagePath(frameName);
}

bool QZTreeCtrl::setSelectedImagePath(int id, const char* frameName) {
  QZTreeNode* node = nodeFor(id);
  return node != nullptr && node->setSelectedImagePath(frameName);
}

// Applies to items inserted afterwards that name no image of their own; null or an empty name
// means no default.
bool QZTreeCtrl::setDefaultSelectedImagePath(const char* frameName) {
  std::string name = frameName ? frameName : "";
  if (name.size() > kMaxImageName) {
    // Back to the start of the character that the limit would split.
    size_t cut = kMaxImageName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    // The loop steps back over UTF-8 continuation bytes (binary 10xxxxxx). With 254 ASCII bytes
    // followed by a three-byte character, byte 255 is a continuation byte and byte 254 the lead
    // byte, so the cut falls at 254 and the character goes as a whole.
    name.resize(cut);
  }
  m_sDefaultSelectedImage = name;
  return true;
}

const char* QZTreeCtrl::getItemText(int id) {
  QZTreeNode* node = nodeFor(id);
  return node ? node->getString() : "";
}

bool QZTreeCtrl::setItemText(int id, const char* text) {
  QZTreeNode* node = nodeFor(id);
  return node != nullptr && node->setString(text);
}

const engine::Color3B* QZTreeCtrl::getItemTextColor(int id) {
  QZTreeNode* node = nodeFor(id);
  return node ? node->getStringColor() : nullptr;
}

bool QZTreeCtrl::setItemTextColor(int id, const engine::Color3B& colour) {
  QZTreeNode* node = nodeFor(id);
  return node != nullptr && node->setStringColor(colour);
}

int QZTreeCtrl::getCount() const {
  // The items without the root; none before initialisation made the root.
  unsigned int items = m_pItems->count();
  return items > 0 ? static_cast<int>(items) - 1 : 0;
}

bool QZTreeCtrl::getItemHasChildren(int id) {
  QZTreeNode* node = nodeFor(id);
  return node != nullptr && node->getHasChildren();
}

// ---- messages ----------------------------------------------------------------------

bool QZTreeCtrl::setMessageCallFunc(engine::Object* target, SEL_TreeItemMessage handler) {
  m_pTarget = target;
  m_pHandler = handler;
  return true;
}

void QZTreeCtrl::registerScriptMessageCallFunc(int handler) {
  if (handler == m_nScriptMessageHandler) return;  // dropping it would leave it dangling
  unregisterScriptMessageCallFunc();
  m_nScriptMessageHandler = handler;
}

void QZTreeCtrl::unregisterScriptMessageCallFunc() {
  if (m_nScriptMessageHandler == 0) return;
  QZObjectHandler::remove(m_nScriptMessageHandler);
  m_nScriptMessageHandler = 0;
}

// Both receivers are called even if the native one already took the tap; one taker is enough to
// suppress the default action. The answer is false only for a touch of type none that nobody took.
bool QZTreeCtrl::disposeTreeNodeMessageCall(int id, QZTouchTreeItemTouchType type) {
  retain();  // a handler may remove the control
  bool taken = false;
  if (m_pTarget != nullptr && m_pHandler != nullptr) taken = (m_pTarget->*m_pHandler)(id, type);
  // Read after the native call, so a receiver that unregisters or replaces the script handler
  // takes effect for this very tap.
  if (m_nScriptMessageHandler != 0) {
    engine::LuaEngine* lua =
        dynamic_cast<engine::LuaEngine*>(engine::ScriptEngineManager::getScriptEngine());
    if (lua != nullptr) {
      engine::LuaStack* stack = lua->getLuaStack();
      stack->pushInt(id);
      stack->pushInt(type);
      if (stack->executeFunctionByHandler(m_nScriptMessageHandler, 2) != 0) taken = true;
      stack->clean();
    }
  }
  bool answer = true;
  if (!taken) {
    switch (type) {
      case kQZTouchTreeItemTouchArrows:
        // The default actions look the item up again by id, so a receiver that has deleted it
        // leaves no stale pointer behind.
        setItemExpandStatus(id, QZTVE_TOGGLE);
        break;
      case kQZTouchTreeItemTouchLabel:
        setItemSelectStatus(id, true);
        break;
      case kQZTouchTreeItemTouchNone:
        answer = false;
        break;
      default:
        break;
    }
  }
  release();
  return answer;
}

// Reached whenever the root has worked out its size again; the box then adapts its scroll range to
// it.
void QZTreeCtrl::treeNodeWithUpdateSize(QZTreeNode*) {
  if (m_pScrollBox != nullptr) m_pScrollBox->updateInset();
}

// ---- touches -------------------------------------------------------------------------

bool QZTreeCtrl::touchBegan(engine::Touch* touch, engine::Event*) {
  // Declining here keeps the control out of the rest of the touch: it must be visible with its
  // parents, and the touch must lie within both the parent widget's area and the scroll box.
  if (!isSelfAndParentVisible() || !isTouchInsideWithParentWidget(touch) ||
      m_pScrollBox == nullptr || !m_pScrollBox->isTouchInside(touch))
    return false;
  m_obTouchBeginPoint = convertTouchToNodeSpace(touch);
  m_uTouchBeginTime = getUISecondNow();
  return true;
}

void QZTreeCtrl::touchMoved(engine::Touch*, engine::Event*) {}

void QZTreeCtrl::touchEnded(engine::Touch* touch, engine::Event*) {
  // A tap is short and nearly still. The distance is compared squared, which saves the root: a
  // move of 3 across and 4 down counts as 25. The start point and the end point are both in the
  // control's own space.
  float held = static_cast<float>(getUISecondNow()) - static_cast<float>(m_uTouchBeginTime);
  engine::Point moved = convertTouchToNodeSpace(touch) - m_obTouchBeginPoint;
  bool tap = held <= static_cast<float>(getTouchMaxDurTime()) &&
             moved.x * moved.x + moved.y * moved.y < getTouchMaxSQUSpace();
  QZTreeNode* root = nodeFor(QZTVI_ROOT);
  // The control's width goes along so that a row can be hit across the whole view, not just over
  // its text.
  if (tap && root != nullptr) root->disposeTouchClick(touch, 0, getContentSize().width);
  forgetTouch();
}

void QZTreeCtrl::touchCancelled(engine::Touch*, engine::Event*) {
  forgetTouch();
}

void QZTreeCtrl::forgetTouch() {
  m_uTouchBeginTime = 0;
  m_obTouchBeginPoint = engine::Point(0, 0);
}

}  // namespace QZGUI
