/*
 * Shows a text label above an outline drawn ahead of time into a texture. Text and stroke changes
 * run through invalidataSize, setRealContentSize and updateContentLabelPos, which copy the label's
 * size to the node and centre the label in it, and end in updateStroke, which rebuilds the
 * texture. A successful init must come first, because the setters use m_pLabel without a null
 * check.
 */
#include "qzgame/overlay/CNameLabel.h"

#include <cmath>

#include "platform/render/LabelTTF.h"
#include "platform/render/RenderTexture.h"
#include "qzgame/actor/QZTableNumber.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}

CNameLabel* CNameLabel::create(const char* szText, const char* szFontName, float fFontSize,
                               float fStrokeSize) {
  CNameLabel* pLabel = new CNameLabel();
  if (!pLabel->initWithTextFormat(szText, szFontName, fFontSize, fStrokeSize)) {
    pLabel->release();
    return nullptr;
  }
  pLabel->autorelease();
  return pLabel;
}

CNameLabel::CNameLabel() : m_pLabel(nullptr), m_pStroke(nullptr), m_fStrokeSize(0) {}

CNameLabel::~CNameLabel() {
  engine::safeRelease(m_pLabel);
}

bool CNameLabel::init() {
  return initWithTextFormat("", "SimSun", 16, 0);
}

bool CNameLabel::initWithTextFormat(const char* szText, const char* szFontName, float fFontSize,
                                    float fStrokeSize) {
  if (!engine::Node::init()) return false;
  if (m_pLabel == nullptr) {
    m_pLabel = engine::LabelTTF::create();
    if (m_pLabel == nullptr) return false;
    // Keeps the label alive on its own reference, since updateStroke takes it out of the child
    // list.
    m_pLabel->retain();
    addChild(m_pLabel);
  }
  m_pLabel->setFontName(szFontName ? szFontName : "");
  m_pLabel->setFontSize(fFontSize);
  setStroks(fStrokeSize);
  setString(szText);
  updateStroke();
  return true;
}

void CNameLabel::setString(const char* szText) {
  m_pLabel->setString(szText ? szText : "");
  invalidataSize();
}

const char* CNameLabel::getString() const {
  return m_pLabel->getString();
}

void CNameLabel::setStroks(float fSize) {
  m_fStrokeSize = fSize;
  invalidataSize();
}

void CNameLabel::setColor(const engine::Color3B& color) {
  m_pLabel->setColor(color);
}

void CNameLabel::invalidataSize() {
  setRealContentSize(m_pLabel->getContentSize());
}

void CNameLabel::setRealContentSize(const engine::Size& size) {
  setContentSize(size);
  updateContentLabelPos();
}

void CNameLabel::updateContentLabelPos() {
  m_pLabel->setPosition(engine::Point(getContentSize().width / 2, getContentSize().height / 2));
  updateStroke();
}

void CNameLabel::updateStroke() {
  if (m_pStroke != nullptr) {
    // m_pStroke holds no reference of its own, so it is cleared along with the removal; the early
    // returns below then leave no outline.
    removeChild(m_pStroke, true);
    m_pStroke = nullptr;
  }
  const engine::Size text = m_pLabel->getContentSize();
  const float s = m_fStrokeSize;
  if (s == 0 || (text.width == 0 && text.height == 0)) return;
  // A stroke that leaves no texture (a negative one from a script) draws no
  // outline; so does a texture the GL cannot make.
  int nWidth = qzTruncInt(double(text.width) + 2.5 * double(s));
  int nHeight = qzTruncInt(double(text.height) + 2.5 * double(s));
  if (nWidth <= 0 || nHeight <= 0) return;
  // For a 40 by 16 text and a stroke of 2 this is 45 by 21, leaving margins of 2.5 around the
  // text.
  engine::RenderTexture* pTexture = engine::RenderTexture::create(nWidth, nHeight);
  if (pTexture == nullptr) return;

  m_pLabel->retain();  // held by m_pLabel already; the pair keeps removal safe
  removeChild(m_pLabel, false);
  const engine::Point position = m_pLabel->getPosition();
  const engine::Color3B color = m_pLabel->getColor();
  const bool bVisible = m_pLabel->isVisible();
  const engine::BlendFunc blend = m_pLabel->getBlendFunc();
  m_pLabel->setColor(engine::Color3B(0, 0, 0));
  // A hidden label would draw nothing into the texture.
  m_pLabel->setVisible(true);
  // Black adds nothing to the colour under this blend, while the overlapping stamps build up
  // alpha.
  m_pLabel->setBlendFunc(engine::BlendFunc{engine::kBlendSrcAlpha, engine::kBlendOne});

  const engine::Point anchor = m_pLabel->getAnchorPoint();
  // p1 is where the label's anchor must go for the text's lower left corner to land on (0, 0); p2
  // is the anchor's offset from the text's centre.
  const engine::Point p1(text.width * anchor.x, text.height * anchor.y);
  const engine::Point p2(p1.x - text.width / 2, p1.y - text.height / 2);
  // The stamps sit in the middle of the texture, which is 2.5 strokes
  // larger than the text: a stroke of margin on every side.
  const float fMarginX = (nWidth - text.width) / 2, fMarginY = (nHeight - text.height) / 2;
  pTexture->beginWithClear(0, 0, 0, 0);
  for (int k = 0; k < 12; ++k) {
    float a = float(k) * 30.f * kPi / 180.f;
    m_pLabel->setPosition(
        engine::Point(p1.x + fMarginX + s * std::sin(a), p1.y + fMarginY + s * std::cos(a)));
    m_pLabel->visit();
  }
  pTexture->end();

  m_pLabel->setPosition(position);
  m_pLabel->setColor(color);
  m_pLabel->setBlendFunc(blend);
  m_pLabel->setVisible(bVisible);
  // Subtracting p2 gives the text's centre, so the outline lines up for any anchor.
  pTexture->setPosition(engine::Point(position.x - p2.x, position.y - p2.y));
  m_pStroke = pTexture;
  // Outline first, label second, so the text draws on top.
  addChild(m_pStroke);
  addChild(m_pLabel);
  m_pLabel->release();
}
