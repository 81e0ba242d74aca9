/*
 * Builds a check box from two atlas frames and a caption label, sizes the widget to them, and
 * turns a tap into a change of tick followed by the callback. The tick, icon offset and caption
 * text live in members as well as in the nodes, so they can be set before a deferred display is
 * built. Both classes share the creation helper and the walk over siblings, and ticking a grouped
 * box unticks the others through their own setSelected.
 */
#include "qzgui/button/QZCustomCheckBox.h"

#include <algorithm>

#include "platform/engine/Array.h"
#include "platform/engine/EngineLog.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"

namespace QZGUI {

namespace {

// Shared by both create methods. Null names are refused for a deferred box too, although its
// constructor does not use them. A box whose init fails is not yet autoreleased, so it is deleted
// directly.
template <class Box>
Box* createBox(const char* boxFrame, const char* checkFrame, bool deferredDisplay) {
  if (boxFrame == nullptr || checkFrame == nullptr) return nullptr;
  Box* box = new Box(boxFrame, checkFrame, deferredDisplay);
  if (!box->init()) {
    delete box;
    return nullptr;
  }
  box->autorelease();
  return box;
}

// Calls f on every check box of type Box beside this one (same parent)
// with its group number.
template <class Box, class F>
void forGroupSiblings(QZCustomCheckBox* self, F f) {
  engine::Node* parent = self->getParent();
  engine::Array* children = parent != nullptr ? parent->getChildren() : nullptr;
  if (children == nullptr) return;
  const int group = self->getGroupId();
  for (unsigned int i = 0; i < children->count(); ++i) {
    // The cast accepts classes derived from Box too: with QZCustomCheckBox the group check boxes
    // are visited as well, while with QZGroupCheckBox plain check boxes are skipped.
    Box* other = dynamic_cast<Box*>(children->objectAtIndex(i));
    if (other != nullptr && other != self && other->getGroupId() == group) f(other);
  }
}

template <class T>
void removeChildNode(engine::Node* parent, T*& child) {
  if (child == nullptr) return;
  // The child is removed before its reference is dropped: if a script has already taken it out of
  // the parent, that reference may be the last one, and removeChild would then be given a dead
  // pointer.
  parent->removeChild(child, true);
  engine::safeRelease(child);
}

}  // namespace

QZCustomCheckBox* QZCustomCheckBox::create(const char* boxFrame, const char* checkFrame,
                                           bool deferredDisplay) {
  return createBox<QZCustomCheckBox>(boxFrame, checkFrame, deferredDisplay);
}

QZCustomCheckBox::QZCustomCheckBox(const char* boxFrame, const char* checkFrame,
                                   bool deferredDisplay)
    : m_nGroupId(0),
      m_pBoxImage(nullptr),
      m_pCheckImage(nullptr),
      m_pCaptionLabel(nullptr),
      m_bSelected(false),
      m_nIconOffsetX(0),
      m_nIconOffsetY(0),
      m_nTextSpace(5),
      m_bDeferredDisplay(deferredDisplay),
      m_bInGroup(false) {
  // Runs before init, and virtual calls made from here stop at QZCustomCheckBox even while a
  // QZGroupCheckBox is being constructed.
  if (!deferredDisplay) initDisplay(boxFrame, checkFrame);
}

QZCustomCheckBox::~QZCustomCheckBox() {
  // Detaches the children while the retained references still keep them alive; those are dropped
  // next.
  removeAllChildrenWithCleanup(true);
  engine::safeRelease(m_pBoxImage);
  engine::safeRelease(m_pCheckImage);
  engine::safeRelease(m_pCaptionLabel);
}

bool QZCustomCheckBox::init() {
  if (!QZWidget::init()) return false;
  // QZWidget::init has just sized the widget to the window; with both images present this brings
  // it down to the size of the images and caption.
  if (!m_bDeferredDisplay) updateCaptionPosition();
  return true;
}

void QZCustomCheckBox::initDisplay(const char* boxFrame, const char* checkFrame) {
  QZUISpriteFrameCache* atlases = QZUISpriteFrameCache::getInstance();
  engine::SpriteFrame* box = boxFrame != nullptr ? atlases->spriteFrameByName(boxFrame) : nullptr;
  engine::SpriteFrame* check =
      checkFrame != nullptr ? atlases->spriteFrameByName(checkFrame) : nullptr;
  // Tested before anything is removed, so a frame that is not loaded leaves an earlier set of
  // images and caption in place.
  if (box == nullptr || check == nullptr) return;
  // A second build replaces the first set.
  removeChildNode(this, m_pBoxImage);
  removeChildNode(this, m_pCheckImage);
  removeChildNode(this, m_pCaptionLabel);
  // Retained as well: a script may remove the box's children.
  holdNode(m_pBoxImage, engine::Sprite::createWithSpriteFrame(box));
  holdNode(m_pCheckImage, engine::Sprite::createWithSpriteFrame(check));
  QZTextFormat* format = QZTextManager::GetDefaultTextFormat();
  holdNode(m_pCaptionLabel, engine::LabelTTF::create(m_sCaption.c_str(), format->getFontNameText(),
                                                     static_cast<float>(format->m_nFontSize)));
  // The box goes in before the check mark, which has to lie over it. With the anchor at (0, 0) a
  // node's position is its lower left corner, which updateCaptionPosition counts on.
  for (engine::Node* node :
       {static_cast<engine::Node*>(m_pBoxImage), static_cast<engine::Node*>(m_pCheckImage),
        static_cast<engine::Node*>(m_pCaptionLabel)}) {
    if (node == nullptr) continue;
    addChild(node);
    node->setAnchorPoint(engine::Point(0, 0));
  }
  if (m_pCheckImage != nullptr) {
    m_pCheckImage->setPosition(
        engine::Point(static_cast<float>(m_nIconOffsetX), static_cast<float>(m_nIconOffsetY)));
    // A tick set before the images existed shows up here, just as the offset and the caption text
    // do above.
    m_pCheckImage->setVisible(m_bSelected);
  }
  setTouchEnabled(true);
  setSwallowTouch(true);
}

void QZCustomCheckBox::setImagePathAndInit(const char* boxFrame, const char* checkFrame) {
  initDisplay(boxFrame, checkFrame);
  // Comes after initDisplay because the tint reaches only images that exist. It also means that a
  // box made uncheckable before this call can be touched again afterwards.
  setCheckable(true);
  updateCaptionPosition();
}

void QZCustomCheckBox::setString(const char* text) {
  if (text == nullptr) return;
  // Kept even without a label, since initDisplay creates the label from this text.
  m_sCaption = text;
  if (m_pCaptionLabel != nullptr) m_pCaptionLabel->setString(text);
  updateCaptionPosition();
}

void QZCustomCheckBox::setTextSpace(int space) {
  if (space == m_nTextSpace) return;
  m_nTextSpace = space;
  updateCaptionPosition();
}

void QZCustomCheckBox::setIconOffset(const engine::Point& offset) {
  // The casts cut towards zero: 3.9 becomes 3 and -3.9 becomes -3.
  m_nIconOffsetX = static_cast<int>(offset.x);
  m_nIconOffsetY = static_cast<int>(offset.y);
  if (m_pCheckImage != nullptr)
    m_pCheckImage->setPosition(
        engine::Point(static_cast<float>(m_nIconOffsetX), static_cast<float>(m_nIconOffsetY)));
  updateCaptionPosition();
}

engine::Point QZCustomCheckBox::getIconOffset() const {
  return engine::Point(static_cast<float>(m_nIconOffsetX), static_cast<float>(m_nIconOffsetY));
}

void QZCustomCheckBox::setCheckable(bool checkable) {
  setTouchEnabled(checkable);
  const engine::Color3B tint =
      checkable ? engine::Color3B(255, 255, 255) : engine::Color3B(128, 128, 128);
  // Only the two images are tinted; the caption keeps its colour.
  if (m_pBoxImage != nullptr) m_pBoxImage->setColor(tint);
  if (m_pCheckImage != nullptr) m_pCheckImage->setColor(tint);
}

void QZCustomCheckBox::setSelected(bool selected) {
  if (selected == m_bSelected) return;
  m_bSelected = selected;
  if (m_pCheckImage != nullptr) m_pCheckImage->setVisible(selected);
  // The siblings are set to false, so none of them starts another round of unticking.
  if (m_bInGroup && selected) uncheckOthersInGroup();
}

void QZCustomCheckBox::setInGroup(int groupId) {
  // Joining changes no tick by itself; siblings are unticked the next time this box goes from
  // unticked to ticked.
  m_bInGroup = true;
  m_nGroupId = groupId;
}

void QZCustomCheckBox::uncheckOthersInGroup() {
  forGroupSiblings<QZCustomCheckBox>(this, [](QZCustomCheckBox* box) { box->setSelected(false); });
}

// Lays out the caption to the right of the wider image and centres it on the common height. With a
// 30 x 30 box, a 24 x 20 check mark, a 60 x 18 label, space 5 and no icon offset, the widget
// becomes 30 + 5 + 60 = 95 wide and 30 high, and the caption goes to x = 30 + 5 = 35, y = (30 -
// 18) / 2 = 6. It has to run again after a change of images, text, space or offset.
void QZCustomCheckBox::updateCaptionPosition() {
  const engine::Size box = m_pBoxImage != nullptr ? m_pBoxImage->getContentSize() : engine::Size();
  const engine::Size check =
      m_pCheckImage != nullptr ? m_pCheckImage->getContentSize() : engine::Size();
  const engine::Size label =
      m_pCaptionLabel != nullptr ? m_pCaptionLabel->getContentSize() : engine::Size();
  const float space = static_cast<float>(m_nTextSpace);
  float height = 0;
  // The widget is resized only when both images exist; otherwise it keeps the size it had.
  if (m_pBoxImage != nullptr && m_pCheckImage != nullptr) {
    const float width = std::max(box.width, check.width) + space + label.width;
    height = static_cast<float>(
        static_cast<int>(std::max(std::max(box.height, check.height), label.height)));
    QZWidget::setContentSize(engine::Size(static_cast<float>(static_cast<int>(width)), height));
  }
  float x = space;
  if (m_pBoxImage != nullptr || m_pCheckImage != nullptr)
    x = static_cast<float>(static_cast<int>(static_cast<float>(m_nIconOffsetX) +
                                            std::max(box.width, check.width) + space));
  const float y = static_cast<float>(static_cast<int>((height - label.height) / 2));
  if (m_pCaptionLabel != nullptr) m_pCaptionLabel->setPosition(engine::Point(x, y));
}

bool QZCustomCheckBox::touchBegan(engine::Touch* touch, engine::Event* event) {
  return QZWidget::touchBegan(touch, event);
}

void QZCustomCheckBox::touchEnded(engine::Touch* touch, engine::Event* event) {
  // The same test as at the start of the touch, so a finger lifted outside the box, or after the
  // box was hidden or scrolled out of view, changes nothing.
  if (!QZWidget::touchBegan(touch, event)) return;
  if (m_bInGroup && m_bSelected) return;
  setSelected(!m_bSelected);
  // Comes last, so the callback already sees the new tick and the unticked siblings, and nothing
  // here uses the box after it.
  invokeTarget(this);
}

// ---- the group check box ------------------------------------------------------

QZGroupCheckBox* QZGroupCheckBox::create(const char* boxFrame, const char* checkFrame,
                                         bool deferredDisplay) {
  engine::engineLog(engine::kLogWarn, "[WARNING]: THIS CLASS WAS DEPRECATED!");
  return createBox<QZGroupCheckBox>(boxFrame, checkFrame, deferredDisplay);
}

QZGroupCheckBox::QZGroupCheckBox(const char* boxFrame, const char* checkFrame, bool deferredDisplay)
    : QZCustomCheckBox(boxFrame, checkFrame, deferredDisplay) {}

void QZGroupCheckBox::setSelected(bool selected) {
  QZCustomCheckBox::setSelected(selected);
  // The base returns early when the tick does not change and looks at siblings only after
  // setInGroup; this line runs for any ticked box. uncheckOthersInGroup is not virtual, so the
  // base calls its own version for all check boxes, while this call reaches group check boxes
  // only.
  if (m_bSelected) uncheckOthersInGroup();
}

void QZGroupCheckBox::touchEnded(engine::Touch* touch, engine::Event* event) {
  if (!QZWidget::touchBegan(touch, event) || m_bSelected) return;
  setSelected(true);
  invokeTarget(this);
}

void QZGroupCheckBox::uncheckOthersInGroup() {
  // Each sibling's setSelected ends with its tick off and so skips its own unticking, which keeps
  // two boxes from calling each other without end.
  forGroupSiblings<QZGroupCheckBox>(this, [](QZGroupCheckBox* box) { box->setSelected(false); });
}

}  // namespace QZGUI
