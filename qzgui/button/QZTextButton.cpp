/*
 * Runs a push button with a text label: its sizing, its display states and its clicks. The label
 * sits in a content node kept at the button's centre, so label offsets and the pressed scale are
 * both relative to that centre. Changes to text, format or spaces lead to invalidataSize while
 * auto-sizing is on, and the result is applied by setRealContentSize. Touches change the display
 * state and end in invokeTarget; the enabled and selected flags together decide the look and the
 * label colour.
 */
#include "qzgui/button/QZTextButton.h"

#include "platform/engine/Touch.h"
#include "platform/render/LabelTTF.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/label/QZLabel.h"

namespace QZGUI {

namespace {
// Starting colours, copied into the button by initWithTextFormat. The normal one is replaced later
// by whatever colour the label has when it is disabled or selected.
const engine::Color3B kNormalColor(255, 255, 255);
const engine::Color3B kDisabledColor(128, 128, 128);
const engine::Color3B kDownColor(255, 255, 0);
}  // namespace

QZTextButton* QZTextButton::create() {
  return create(nullptr, nullptr, nullptr, nullptr);
}

QZTextButton* QZTextButton::create(const char* text, QZTextFormat* format) {
  return create(text, format, nullptr, nullptr);
}

QZTextButton* QZTextButton::create(const char* text, QZTextFormat* format, engine::Object* target,
                                   engine::SEL_CallFuncO handler) {
  QZTextButton* button = new QZTextButton();
  if (!button->initWithTextFormat(text, format, target, handler)) {
    delete button;
    return nullptr;
  }
  button->autorelease();
  return button;
}

QZTextButton::QZTextButton()
    : m_bSelected(false),
      m_bAutoSizeWithLabel(false),
      m_fSelectedMaxScale(QZBUTTON_SELECTED_MAX_SCALE),
      m_nLeftSpace(0),
      m_nTopSpace(0),
      m_nRightSpace(0),
      m_nBottomSpace(0),
      m_uMinInterval(200),
      m_bSoundEnabled(true),
      m_nSoundType(3),
      m_pContentNode(engine::Node::create()),
      m_pLabel(QZLabel::create()),
      m_pTextFormat(QZTextManager::GetDefaultTextFormat()),
      m_uLastClickTime(0) {
  // The button holds its own reference to the shared default format, which setLabelTextFormat or
  // the destructor gives back.
  m_pTextFormat->retain();
  // Both retained as well: a script may remove the button's children.
  m_pContentNode->retain();
  addChild(m_pContentNode, 0);
  if (m_pLabel != nullptr) {
    m_pLabel->retain();
    // With the anchor in its middle the label is placed by its centre, which the arithmetic in
    // invalidataSize relies on.
    m_pLabel->setAnchorPoint(engine::Point(0.5f, 0.5f));
    m_pLabel->setLabelTextFormat(m_pTextFormat);
    m_pContentNode->addChild(m_pLabel, QZBUTTON_TEXT_LABEL_Z);
  }
}

// These releases match the constructor's retains; the references held through the parent-child
// links are separate.
QZTextButton::~QZTextButton() {
  m_pTextFormat->release();
  engine::safeRelease(m_pLabel);
  engine::safeRelease(m_pContentNode);
}

bool QZTextButton::init() {
  return initWithTextFormat(nullptr, nullptr, nullptr, nullptr);
}

bool QZTextButton::initWithTextFormat(const char* text, QZTextFormat* format,
                                      engine::Object* target, engine::SEL_CallFuncO handler) {
  if (!QZWidget::init()) return false;
  setSwallowTouch(true);
  setTouchEnabled(true);
  // Null text or format is ignored here, so the label then keeps its empty start and the default
  // format from the constructor.
  setLabelStringAndTextFormat(text, format);
  setTarget(target, handler);
  m_sNormalColor = kNormalColor;
  m_sDisabledColor = kDisabledColor;
  m_sDownColor = kDownColor;
  return true;
}

// ---- label and size ----------------------------------------------------------

void QZTextButton::setString(const char* text) {
  if (text == nullptr || m_pLabel == nullptr) return;
  m_pLabel->setString(text);
  if (m_bAutoSizeWithLabel) invalidataSize();
}

const char* QZTextButton::getString() const {
  return m_pLabel != nullptr ? m_pLabel->getString() : nullptr;
}

void QZTextButton::setLabelTextFormat(QZTextFormat* format) {
  if (format == nullptr) return;
  // Retaining the new format before releasing the old one matters when both are the same object:
  // the other order could destroy it in between.
  format->retain();
  m_pTextFormat->release();
  m_pTextFormat = format;
  if (m_pLabel != nullptr) m_pLabel->setLabelTextFormat(format);
  if (m_bAutoSizeWithLabel) invalidataSize();
}

void QZTextButton::setLabelStringAndTextFormat(const char* text, QZTextFormat* format) {
  setString(text);
  setLabelTextFormat(format);
}

void QZTextButton::setSpaces(int left, int top, int right, int bottom) {
  m_nLeftSpace = left;
  m_nTopSpace = top;
  m_nRightSpace = right;
  m_nBottomSpace = bottom;
  if (m_bAutoSizeWithLabel) invalidataSize();
}

void QZTextButton::setAutoSizeWithLabel(bool autoSize) {
  if (autoSize == m_bAutoSizeWithLabel) return;
  m_bAutoSizeWithLabel = autoSize;
  // Needed in both directions: switching on fits the button to the label, switching off keeps the
  // current size and puts the label back in the centre.
  invalidataSize();
}

void QZTextButton::setHorizontalAlignment(QZTextAlignment alignment) {
  if (m_pLabel != nullptr) m_pLabel->setHorizontalAlignment(alignment);
}

QZTextAlignment QZTextButton::getHorizontalAlignment() const {
  return m_pLabel != nullptr ? m_pLabel->getHorizontalAlignment() : kQZTextAlignmentCenter;
}

void QZTextButton::setVerticalAlignment(QZVerticalTextAlignment alignment) {
  if (m_pLabel != nullptr) m_pLabel->setVerticalAlignment(alignment);
}

QZVerticalTextAlignment QZTextButton::getVerticalAlignment() const {
  return m_pLabel != nullptr ? m_pLabel->getVerticalAlignment() : kQZVerticalTextAlignmentCenter;
}

void QZTextButton::setUnselectedColor(const engine::Color3B& color) {
  setLabelColor(color);
}

// Changes only the label, not m_sNormalColor. A colour set while the button is enabled and
// unselected is picked up through labelColor at the next disable or select; one set in another
// state is overwritten when the state changes.
void QZTextButton::setLabelColor(const engine::Color3B& color) {
  if (m_pLabel != nullptr) m_pLabel->setColor(color);
}

engine::Color3B QZTextButton::labelColor() const {
  engine::LabelTTF* text = m_pLabel != nullptr ? m_pLabel->getContentLabel() : nullptr;
  // Without an inner label the stored normal colour is returned, so saving the result as the
  // normal colour changes nothing.
  return text != nullptr ? text->getColor() : m_sNormalColor;
}

void QZTextButton::setContentSize(const engine::Size& size) {
  // While auto-sizing is on the label owns the size, so outside requests are dropped. Code that
  // must resize anyway calls setRealContentSize.
  if (m_bAutoSizeWithLabel) return;
  setRealContentSize(size);
}

void QZTextButton::setRealContentSize(const engine::Size& size) {
  QZWidget::setContentSize(size);
  updateContentNodePos();
}

void QZTextButton::updateContentNodePos() {
  const engine::Size& size = getContentSize();
  m_pContentNode->setPosition(engine::Point(size.width / 2, size.height / 2));
}

// Works out the size and the label's offset from the centre. Text of 80 x 20 with left 10, top 4,
// right 30 and bottom 6 gives a button of 120 x 30. The label's centre goes to x = 10 + 40 - 60 =
// -10 and y = 6 + 10 - 15 = 1, which leaves exactly those spaces around it.
void QZTextButton::invalidataSize() {
  engine::Size size = getContentSize();
  if (m_bAutoSizeWithLabel && m_pLabel != nullptr) {
    // Must come before the size is read, so that the label measures its text and not a fixed box.
    m_pLabel->setAutoSizeWithLabel(true);
    const engine::Size text = m_pLabel->getContentSize();
    size = engine::Size(text.width + static_cast<float>(m_nLeftSpace + m_nRightSpace),
                        text.height + static_cast<float>(m_nTopSpace + m_nBottomSpace));
    m_pLabel->setPosition(
        engine::Point(static_cast<float>(m_nLeftSpace) + text.width / 2 - size.width / 2,
                      static_cast<float>(m_nBottomSpace) + text.height / 2 - size.height / 2));
  } else if (m_pLabel != nullptr) {
    m_pLabel->setPosition(engine::Point(0, 0));
  }
  setRealContentSize(size);
}

// ---- states ---------------------------------------------------------------------

void QZTextButton::setButtonDisplayState(int state) {
  switch (state) {
    case 0:
      setButtonNormalDisplayState();
      break;
    case 1:
      setButtonDownDisplayState();
      break;
    case 2:
      setButtonDisabledDisplayState();
      break;
    case 3:
      setButtonSelectedDisplayState();
      break;
    default:
      break;
  }
}

void QZTextButton::setButtonNormalDisplayState() {
  m_pContentNode->setScale(1.0f);
}

void QZTextButton::setButtonDownDisplayState() {
  m_pContentNode->setScale(m_fSelectedMaxScale);
}

void QZTextButton::setButtonDisabledDisplayState() {
  m_pContentNode->setScale(1.0f);
}

void QZTextButton::setButtonSelectedDisplayState() {
  m_pContentNode->setScale(1.0f);
}

// The label shows the normal colour only while the button is enabled and
// not selected: that is the only time its colour is taken as the normal
// colour, and an enabled selected button shows the down colour.
void QZTextButton::setEnabled(bool enabled) {
  if (enabled == m_bEnabled) return;
  m_bEnabled = enabled;
  setTouchEnabled(enabled);
  if (enabled) {
    setLabelColor(m_bSelected ? m_sDownColor : m_sNormalColor);
    setButtonDisplayState(m_bSelected ? 3 : 0);
  } else {
    setButtonDisplayState(2);
    // The colour has to be read before the grey is applied. Example: a green label is selected
    // (green saved, yellow shown), disabled (grey shown, green kept), deselected (flag only) and
    // enabled again, and it comes back green.
    if (!m_bSelected) m_sNormalColor = labelColor();
    setLabelColor(m_sDisabledColor);
  }
}

void QZTextButton::setIsSelected(bool selected) {
  if (selected == m_bSelected) return;
  m_bSelected = selected;
  if (!m_bEnabled) return;  // the disabled look stays; enabling shows the flag
  if (selected) {
    setButtonDisplayState(3);
    m_sNormalColor = labelColor();
    setLabelColor(m_sDownColor);
  } else {
    setButtonDisplayState(0);
    setLabelColor(m_sNormalColor);
  }
}

// ---- touch -----------------------------------------------------------------------

bool QZTextButton::touchBegan(engine::Touch* touch, engine::Event* event) {
  // The widget's touchBegan serves as the hit test, here and again in touchMoved and touchEnded,
  // where it tells whether the finger is still on the button.
  if (!m_bEnabled || !QZWidget::touchBegan(touch, event)) return false;
  setButtonDisplayState(m_bSelected ? 3 : 1);
  m_obTouchBeginPoint = touch->getLocationInView();
  return true;
}

void QZTextButton::touchMoved(engine::Touch* touch, engine::Event* event) {
  if (!m_bEnabled) return;
  // Sliding off an unselected button drops the pressed look and sliding back restores it. A
  // selected button keeps its look and skips the hit test.
  setButtonDisplayState(m_bSelected ? 3 : QZWidget::touchBegan(touch, event) ? 1 : 0);
}

void QZTextButton::touchEnded(engine::Touch* touch, engine::Event* event) {
  // A button disabled during the touch keeps its disabled look and reports no click.
  if (!m_bEnabled) return;
  setButtonDisplayState(m_bSelected ? 3 : 0);
  const uint32_t now = getUISecondNow();
  // The gap must exceed m_uMinInterval: with 200 and a last click at 1000, a release at 1200 is
  // refused and one at 1201 counts. A refused release does not move m_uLastClickTime, so rapid
  // tapping does not extend the wait.
  if (!QZWidget::touchBegan(touch, event) || now - m_uLastClickTime <= m_uMinInterval) return;
  if (m_bSoundEnabled) GameSounds::getInstance()->playSound(m_nSoundType);
  m_uLastClickTime = now;
  // The handler runs last, after the time is stored, and this method uses no member once it
  // returns.
  invokeTarget(this);
}

// Restores the resting look without a click, and leaves the time of the last click alone.
void QZTextButton::touchCancelled(engine::Touch*, engine::Event*) {
  if (!m_bEnabled) return;
  setButtonDisplayState(m_bSelected ? 3 : 0);
}

}  // namespace QZGUI
