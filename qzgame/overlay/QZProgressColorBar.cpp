/*
 * Draws a value as a filled share of a rectangle and lets the part just lost shrink away behind
 * it. setMax, setProgress and setPercent end in setValue, which redraws the bar, refreshes the
 * label and, on a drop, schedules updateBottomBar. That step redraws the lost part a little
 * narrower each time until it reaches the current value, then unschedules itself. m_bAnimating
 * records whether the step is scheduled, so that it is not scheduled twice.
 */
#include "qzgame/overlay/QZProgressColorBar.h"

#include "platform/render/DrawNode.h"
#include "platform/render/LabelTTF.h"
#include "qzgame/overlay/BarLabel.h"

namespace {

const engine::Color4F kLostShade(0.66f, 0.81f, 0.67f, 0.2f);
const engine::Color4F kNone(0, 0, 0, 0);

void drawRect(engine::DrawNode* pNode, float w, float h, const engine::Color4F& fill, float fBorder,
              const engine::Color4F& border) {
  const engine::Point corners[4] = {engine::Point(0, 0), engine::Point(w, 0), engine::Point(w, h),
                                    engine::Point(0, h)};
  pNode->drawPolygon(corners, 4, fill, fBorder, border);
}

}  // namespace

QZProgressColorBar* QZProgressColorBar::create(const engine::Size& size, float fBorderWidth,
                                               const engine::Color4F& barColor,
                                               const engine::Color4F& borderColor,
                                               bool bLabelVisible) {
  QZProgressColorBar* pBar = new QZProgressColorBar();
  if (!pBar->init()) {
    pBar->release();
    return nullptr;
  }
  pBar->initBar(size, fBorderWidth, barColor, borderColor);
  pBar->setLabelVisible(bLabelVisible);
  pBar->autorelease();
  return pBar;
}

QZProgressColorBar::QZProgressColorBar()
    : m_bAnimating(false),
      m_borderColor(0, 0, 0, 1),
      m_barColor(1, 0, 0, 1),
      m_lostColor(0.66f, 0.81f, 0.67f, 1),
      m_pLostNode(nullptr),
      m_pBarNode(nullptr),
      m_pBorderNode(nullptr),
      m_pLabel(nullptr),
      m_fMax(0),
      m_fValue(0),
      m_fBorderWidth(1),
      m_fLostValue(0) {}

QZProgressColorBar::~QZProgressColorBar() {
  if (m_bAnimating) unschedule(schedule_selector(QZProgressColorBar::updateBottomBar));
}

bool QZProgressColorBar::init() {
  if (!engine::Node::init()) return false;
  m_pLostNode = engine::DrawNode::create();
  m_pBarNode = engine::DrawNode::create();
  m_pBorderNode = engine::DrawNode::create();
  m_pLabel = barlabel::createLabel();
  if (!m_pLostNode || !m_pBarNode || !m_pBorderNode || !m_pLabel) return false;
  // Children draw in the order added: lost segment, bar, border, label.
  addChild(m_pLostNode);
  addChild(m_pBarNode);
  addChild(m_pBorderNode);
  addChild(m_pLabel);
  return true;
}

void QZProgressColorBar::initBar(const engine::Size& size, float fBorderWidth,
                                 const engine::Color4F& barColor,
                                 const engine::Color4F& borderColor) {
  m_fBorderWidth = fBorderWidth;
  m_barColor = barColor;
  m_borderColor = borderColor;
  // Last, because the resize redraws with the border width and colours stored above.
  setContentSize(size);
}

void QZProgressColorBar::setContentSize(const engine::Size& size) {
  engine::Node::setContentSize(size);
  // The null checks here and in the redraw methods let a resize run before init has made the
  // children.
  if (m_pLabel) m_pLabel->setPosition(engine::Point(size.width / 2, size.height));
  updataBorder();
  updateBar();
}

void QZProgressColorBar::cleanup() {
  if (m_bAnimating) {
    stopLostSegment();
    // Without this the half-shrunk segment would stay drawn, as no further step clears it.
    m_pLostNode->clear();
  }
  engine::Node::cleanup();
}

void QZProgressColorBar::setMax(float fMax) {
  if (!isVisible()) return;
  m_fMax = fMax;
  // Setting the same value again rescales the bar and label without counting as a drop.
  setValue(m_fValue);
}

void QZProgressColorBar::setValue(float fValue) {
  if (!isVisible()) return;
  float fOld = m_fValue;
  m_fValue = fValue;
  if (fOld - fValue > 0) {
    // A drop from 80 to 50 starts the segment at 80; another drop to 30 during the run moves its
    // start to 50, on the schedule already running.
    m_fLostValue = fOld;
    if (!m_bAnimating) {
      m_bAnimating = true;
      schedule(schedule_selector(QZProgressColorBar::updateBottomBar), 0.01f);
    }
  }
  updateBar();
  updataLabel();
}

void QZProgressColorBar::setProgress(float fValue, float fMax) {
  if (!isVisible()) return;
  if (fValue == m_fValue && fMax == m_fMax) return;
  m_fMax = fMax;
  setValue(fValue);
}

void QZProgressColorBar::setPercent(float fPercent) {
  setValue(barlabel::percentOf(fPercent, m_fMax));
}

float QZProgressColorBar::getPercent() const {
  return barlabel::absRatio(m_fValue, m_fMax);
}

void QZProgressColorBar::setBorderCol(const engine::Color4F& color) {
  m_borderColor = color;
  updataBorder();
}

void QZProgressColorBar::setBarCol(const engine::Color4F& color) {
  m_barColor = color;
  updateBar();
}

void QZProgressColorBar::setLabelVisible(bool bVisible) {
  if (m_pLabel) m_pLabel->setVisible(bVisible);
}

void QZProgressColorBar::updataLabel() {
  if (m_pLabel == nullptr || !m_pLabel->isVisible()) return;
  m_pLabel->setString(barlabel::text(m_fValue, m_fMax).c_str());
}

void QZProgressColorBar::updataBorder() {
  if (m_pBorderNode == nullptr) return;
  m_pBorderNode->clear();
  // The fill is transparent so the bar beneath shows through.
  drawRect(m_pBorderNode, getContentSize().width, getContentSize().height, kNone, m_fBorderWidth,
           m_borderColor);
}

void QZProgressColorBar::updateBar() {
  if (m_pBarNode == nullptr) return;
  m_pBarNode->clear();
  float w = getContentSize().width * barlabel::ratio(m_fValue, m_fMax);
  float h = getContentSize().height;
  drawRect(m_pBarNode, w > 0 ? w : 0, h > 0 ? h : 0, m_barColor, 0, kNone);
}

void QZProgressColorBar::stopLostSegment() {
  // Cleared so that the next drop schedules the step again.
  m_bAnimating = false;
  unschedule(schedule_selector(QZProgressColorBar::updateBottomBar));
}

void QZProgressColorBar::updateBottomBar(float) {
  // Cleared before the tests, so the ending step leaves nothing drawn.
  m_pLostNode->clear();
  if (m_fLostValue <= m_fValue) {
    stopLostSegment();
    return;
  }
  float w = getContentSize().width * barlabel::ratio(m_fLostValue, m_fMax);
  if (w < 0) w = 0;
  // With nothing left to shrink towards (a value at or below 0) the segment
  // ends once it is narrower than a pixel.
  if (m_fValue <= 0 && w < 1) {
    // A full bar 100 wide that drops to 0 ends here after about 113 steps.
    stopLostSegment();
    return;
  }
  float h = getContentSize().height;
  drawRect(m_pLostNode, w, h, kLostShade, 0, kNone);
  // At w = 50 the solid part covers 40 and the last 10 stay pale.
  drawRect(m_pLostNode, w * 0.8f, h, m_lostColor, 0, kNone);
  // From 80 towards 50 takes 12 of these reductions: the eleventh leaves about 51.1, the twelfth
  // about 49.0.
  m_fLostValue *= 0.96f;
}
