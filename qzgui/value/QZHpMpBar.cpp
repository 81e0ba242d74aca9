/*
 * Shows the lower part of a picture by redrawing a stencil rectangle inside a clipping node. The
 * constructor builds the clipper and stencil, setContent puts the picture in and sets the size,
 * and the value setters go through updataClip.
 */
#include "qzgui/value/QZHpMpBar.h"

#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "qzgui/value/QZProgressRatio.h"

QZHpMpBar* QZHpMpBar::create(engine::Node* content) {
  QZHpMpBar* bar = new QZHpMpBar();
  if (!bar->init()) {
    delete bar;
    return nullptr;
  }
  bar->setContent(content);
  bar->autorelease();
  return bar;
}

QZHpMpBar::QZHpMpBar()
    : m_pClipper(nullptr), m_pStencil(nullptr), m_pContent(nullptr), m_fMax(0), m_fValue(0) {
  m_pStencil = engine::DrawNode::create();
  m_pClipper = engine::ClippingNode::create(m_pStencil);
  m_pClipper->setPosition(engine::Point(0, 0));
  m_pClipper->setAnchorPoint(engine::Point(0, 0));
  m_pClipper->retain();  // a script may remove the bar's children
  addChild(m_pClipper);
}

QZHpMpBar::~QZHpMpBar() {
  // The content goes first, because setContent still needs the clipper to remove it.
  setContent(nullptr);
  m_pClipper->release();
}

void QZHpMpBar::setContent(engine::Node* content) {
  if (content == m_pContent && content != nullptr) return;  // already in place
  // Retained before the old content is let go, in case the old node is what keeps the new one
  // alive.
  if (content) content->retain();
  if (m_pContent) {
    m_pClipper->removeChild(m_pContent, true);
    m_pContent->release();
    m_pContent = nullptr;
  }
  if (content == nullptr) return;
  setContentSize(content->getContentSize());
  // updataClip measures the clipper, not the bar, so both must get the size.
  m_pClipper->setContentSize(content->getContentSize());
  content->setAnchorPoint(engine::Point(0, 0));
  m_pClipper->addChild(content);
  m_pContent = content;
}

void QZHpMpBar::setValue(float value) {
  m_fValue = value;
  updataClip();
}

void QZHpMpBar::setMax(float maximum) {
  m_fMax = maximum;
  updataClip();
}

void QZHpMpBar::setProgress(float value, float maximum) {
  // Both numbers are set before the single redraw, so no mix of old and new is drawn.
  m_fValue = value;
  m_fMax = maximum;
  updataClip();
}

void QZHpMpBar::updataClip() {
  // Without the clear, an earlier and taller rectangle would remain and the picture could not
  // shrink.
  m_pStencil->clear();
  float r = static_cast<float>(QZGUI::progressRatio(m_fValue, m_fMax));
  const engine::Size& size = m_pClipper->getContentSize();
  float w = size.width > 0 ? size.width : 0;
  // 30 of 120 on a clipper 80 high gives 0.25 * 80 = 20, so the bottom 20 units show.
  float h = r * size.height;
  // Written as a negated test so that NaN becomes 0 as well.
  if (!(h > 0)) h = 0;
  const engine::Point corners[4] = {engine::Point(0, 0), engine::Point(w, 0), engine::Point(w, h),
                                    engine::Point(0, h)};
  const engine::Color4F white(1, 1, 1, 1);
  m_pStencil->drawPolygon(corners, 4, white, 0, white);
}
