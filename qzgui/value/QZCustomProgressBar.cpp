/*
 * Adds a printed caption to the progress bar by overriding updateBar, which the base setters call
 * when the value, maximum or size changes. Each such call refreshes the caption while m_bShowText
 * is set. The label is optional: without one the bar still works, and the methods that touch the
 * label test it first.
 */
#include "qzgui/value/QZCustomProgressBar.h"

#include "platform/render/LabelTTF.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"

namespace QZGUI {

QZCustomProgressBar* QZCustomProgressBar::create(QZ9SpriteInfo* background, const char* barPath) {
  QZCustomProgressBar* bar = new QZCustomProgressBar();
  if (!bar->initCustomProgressBar(background, barPath)) {
    delete bar;
    return nullptr;
  }
  // The flag starts false, so the updates during init print nothing; this call sets it and prints
  // the first caption.
  bar->setShowText(true);
  bar->autorelease();
  return bar;
}

QZCustomProgressBar::QZCustomProgressBar()
    : m_bShowText(false), m_pTextLabel(nullptr), m_pTextFormat(nullptr) {}

QZCustomProgressBar::~QZCustomProgressBar() {
  engine::safeRelease(m_pTextFormat);
  engine::safeRelease(m_pTextLabel);
}

bool QZCustomProgressBar::initCustomProgressBar(QZ9SpriteInfo* background, const char* barPath) {
  if (!initProgressBar(background, barPath)) return false;
  if (m_pTextLabel != nullptr) {
    removeChild(m_pTextLabel, true);
    engine::safeRelease(m_pTextLabel);
  }
  const QZTextFormat* format =
      m_pTextFormat ? m_pTextFormat : QZTextManager::GetDefaultTextFormat();
  engine::LabelTTF* label = nullptr;
  if (format != nullptr)
    label = engine::LabelTTF::create("", format->getFontNameText(),
                                     static_cast<float>(format->m_nFontSize));
  if (label != nullptr) {
    if (m_pTextFormat != nullptr) label->setColor(m_pTextFormat->getEngineColor());
    const engine::Size& size = getContentSize();
    label->setPosition(engine::Point(size.width * 0.5f, size.height * 0.5f));
    addChild(label, kTextZOrder);
    holdNode(m_pTextLabel, label);
  }
  return true;
}

void QZCustomProgressBar::setContentSize(const engine::Size& size) {
  QZProgressBar::setContentSize(size);
  if (m_pTextLabel != nullptr)
    m_pTextLabel->setPosition(engine::Point(size.width * 0.5f, size.height * 0.5f));
}

void QZCustomProgressBar::setShowText(bool show) {
  // Without a label the flag does not change, so a bar with no caption keeps reporting false.
  if (m_pTextLabel == nullptr || show == m_bShowText) return;
  m_bShowText = show;
  m_pTextLabel->setVisible(show);
  // updateBar skips a hidden caption, so it may be out of date by now.
  if (show) updateText();
}

void QZCustomProgressBar::updateBar() {
  QZProgressBar::updateBar();
  // Runs even when the bar's size did not change: going from 500 to 501 of 1000 on a bar 100 wide
  // leaves it at 50, but the caption must still move.
  if (m_bShowText) updateText();
}

void QZCustomProgressBar::updateText() {
  if (m_pTextLabel == nullptr) return;
  // One byte more than the limit, for the terminator; longer captions are cut at 49 bytes.
  char text[kMaxTextLength + 1];
  m_obOutputFormat.print(text, sizeof text, m_dCurPosition, m_dMax);
  m_pTextLabel->setString(text);
}

void QZCustomProgressBar::setTextFormat(QZTextFormat* format) {
  if (format == nullptr) return;
  // Retained before the old one is released, so passing the current format again cannot destroy
  // it.
  format->retain();
  engine::safeRelease(m_pTextFormat);
  m_pTextFormat = format;
  // With no label yet, the format waits for initCustomProgressBar.
  if (m_pTextLabel == nullptr) return;
  m_pTextLabel->setFontName(format->getFontNameText());
  m_pTextLabel->setFontSize(static_cast<float>(format->m_nFontSize));
  m_pTextLabel->setColor(format->getEngineColor());
}

void QZCustomProgressBar::setOutputFormat(const char* format) {
  if (m_obOutputFormat.assign(format)) updateText();
}

}  // namespace QZGUI
