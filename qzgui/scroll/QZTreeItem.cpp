/*
 * Lays out and hit-tests a single row of the tree. Changes of text or arrow end in updateSize,
 * which places the parts, stores the row's size and tells the delegate, so that the node above can
 * lay itself out again. The selection background follows the row's height but adds nothing to its
 * size. The open and selected flags live in the row itself, so a picture that is replaced later
 * starts in the current state.
 */
#include "qzgui/scroll/QZTreeItem.h"

#include <algorithm>

#include "platform/engine/ActionIntervals.h"
#include "platform/engine/Touch.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZHeldNode.h"

namespace QZGUI {

namespace {
constexpr int kZLabel = 100;
constexpr int kZArrows = 100;
// Lower than the label and the arrow, so the background is drawn behind them.
constexpr int kZSelected = 10;
constexpr float kTurnSeconds = 0.15f;

// Null for a null name as well as for a frame the cache does not find; the setters below treat
// both as having no picture.
engine::Sprite* atlasSprite(const char* frameName) {
  if (frameName == nullptr) return nullptr;
  engine::SpriteFrame* frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(frameName);
  return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}
}  // namespace

QZTreeItem* QZTreeItem::create(const char* text, const char* fontName, float fontSize) {
  QZTreeItem* item = new QZTreeItem();
  if (!item->initWithTxt(text, fontName, fontSize)) {
    delete item;
    return nullptr;
  }
  item->autorelease();
  return item;
}

QZTreeItem::QZTreeItem()
    : m_pArrows(nullptr),
      m_pSelectedBG(nullptr),
      m_pLabel(nullptr),
      m_fArrowsWidth(0),
      m_fRowWidth(0),
      m_pDelegate(nullptr),
      m_bOpen(false),
      m_bSelected(false) {}

QZTreeItem::~QZTreeItem() {
  engine::safeRelease(m_pArrows);
  engine::safeRelease(m_pSelectedBG);
  engine::safeRelease(m_pLabel);
}

bool QZTreeItem::init() {
  return engine::LayerColor::init();
}

// A second call reuses the label and only changes its font, size and text. On the first call no
// delegate is set yet, so the layout below reports to nobody and the node has to measure itself
// afterwards.
bool QZTreeItem::initWithTxt(const char* text, const char* fontName, float fontSize) {
  if (!engine::LayerColor::init()) return false;
  const char* t = text ? text : "";
  const char* font = fontName ? fontName : "";
  if (m_pLabel != nullptr) {
    m_pLabel->setFontName(font);
    m_pLabel->setFontSize(fontSize);
    m_pLabel->setString(t);
  } else {
    // The label, arrows and selection image are retained as well: a script
    // may remove the row's children.
    holdNode(m_pLabel, engine::LabelTTF::create(t, font, fontSize));
    if (m_pLabel != nullptr) addChild(m_pLabel, kZLabel);
  }
  updateSize();
  return true;
}

const char* QZTreeItem::getString() const {
  return m_pLabel ? m_pLabel->getString() : "";
}

bool QZTreeItem::setString(const char* text) {
  if (m_pLabel == nullptr) return false;
  m_pLabel->setString(text ? text : "");
  updateSize();
  return true;
}

// The pointer leads to the label's own colour, so copy the value if it has to outlast the row.
const engine::Color3B* QZTreeItem::getStringColor() const {
  return m_pLabel ? &m_pLabel->getColor() : nullptr;
}

bool QZTreeItem::setStringColor(const engine::Color3B& colour) {
  if (m_pLabel == nullptr) return false;
  m_pLabel->setColor(colour);
  return true;
}

bool QZTreeItem::setArrowsImagePath(const char* frameName) {
  if (m_pArrows != nullptr) {
    removeChild(m_pArrows, true);
    engine::safeRelease(m_pArrows);
  }
  holdNode(m_pArrows, atlasSprite(frameName));
  if (m_pArrows == nullptr) {
    // The previous arrow's width must be given back even though no new one came.
    updateSize();
    return false;
  }
  // A replacement arrow appears at its final angle at once; only setIsExpandStatus animates.
  m_pArrows->setRotation(m_bOpen ? 90.0f : 0.0f);
  addChild(m_pArrows, kZArrows);
  updateSize();
  return true;
}

bool QZTreeItem::setSelectedImagePath(const char* frameName) {
  if (m_pSelectedBG != nullptr) {
    removeChild(m_pSelectedBG, true);
    engine::safeRelease(m_pSelectedBG);
  }
  holdNode(m_pSelectedBG, atlasSprite(frameName));
  // No new layout is needed here, because the background does not count towards the row's size.
  if (m_pSelectedBG == nullptr) return false;
  m_pSelectedBG->setAnchorPoint(engine::Point(0, 0.5f));
  m_pSelectedBG->setVisible(m_bSelected);
  addChild(m_pSelectedBG, kZSelected);
  updateSize();
  return true;
}

bool QZTreeItem::setIsSelectStatus(bool selected) {
  // Stored before the check, so a background that is set later shows up if the row is already
  // selected.
  m_bSelected = selected;
  if (m_pSelectedBG == nullptr) return false;
  m_pSelectedBG->setVisible(selected);
  return true;
}

bool QZTreeItem::setIsExpandStatus(bool open) {
  if (m_pArrows == nullptr || open == m_bOpen) return false;
  m_bOpen = open;
  // A turn that is still running would otherwise compete with the new one for the same rotation.
  m_pArrows->stopAllActions();
  m_pArrows->runAction(engine::RotateTo::create(kTurnSeconds, open ? 90.0f : 0.0f));
  return true;
}

// offsetX is how far the row is indented from the control's left edge. For a row 120 wide,
// indented by 40 in a control 300 wide, x runs from -40 to 260. With an arrow 20 wide, a tap at x
// = 10 hits the arrow, while -10 and 150 count as the label.
int QZTreeItem::getTouchContent(engine::Touch* touch, float offsetX, float width) {
  if (touch == nullptr) return kQZTouchTreeItemTouchNone;
  engine::Point p = convertTouchToNodeSpace(touch);
  const engine::Size& size = getContentSize();
  float left = std::min(-offsetX, 0.0f);
  float right = std::max(width - offsetX, size.width);
  if (p.x < left || p.x > right || p.y < 0 || p.y > size.height) return kQZTouchTreeItemTouchNone;
  if (m_pArrows != nullptr && p.x >= 0 && p.x <= m_fArrowsWidth && p.y <= m_obSize.height)
    return kQZTouchTreeItemTouchArrows;
  return kQZTouchTreeItemTouchLabel;
}

// An arrow of 20 x 16 and a label of 80 x 24 make a row of 100 x 24. The arrow's centre lands at
// (10, 12) and the label's at (60, 12), while the background starts at x = 20; one 48 high is
// scaled by 0.5.
void QZTreeItem::updateSize() {
  engine::Size arrows = m_pArrows ? m_pArrows->getContentSize() : engine::Size(0, 0);
  engine::Size label = m_pLabel ? m_pLabel->getContentSize() : engine::Size(0, 0);
  m_fArrowsWidth = arrows.width;
  m_fRowWidth = m_fArrowsWidth + label.width;
  float height = std::max(arrows.height, label.height);
  if (m_pArrows != nullptr)
    m_pArrows->setPosition(engine::Point(m_fArrowsWidth * 0.5f, height * 0.5f));
  if (m_pSelectedBG != nullptr) {
    m_pSelectedBG->setPosition(engine::Point(m_fArrowsWidth, height * 0.5f));
    // A background without height keeps its scale.
    float own = m_pSelectedBG->getContentSize().height;
    if (own > 0) m_pSelectedBG->setScaleY(height / own);
  }
  if (m_pLabel != nullptr)
    m_pLabel->setPosition(engine::Point(m_fArrowsWidth + label.width * 0.5f, height * 0.5f));
  m_obSize = engine::Size(m_fRowWidth, height);
  setContentSize(m_obSize);
  // Comes last, because the delegate reads the new size back through getSize.
  if (m_pDelegate != nullptr) m_pDelegate->treeItemWithUpdateSize(this);
}

}  // namespace QZGUI
