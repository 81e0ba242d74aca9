/*
 * Keeps the real text and the placeholder apart from the string the underlying label renders, and
 * picks that string whenever either changes. An empty m_sText is the sign for placeholder mode: it
 * selects the string in setString and setPlaceHolder, and the colour and caret position in draw.
 * The blink timer only flips a flag, which draw reads on each pass.
 */
#include "qzgui/text/QZTextFieldTTF.h"

#include "platform/render/DrawPrimitives.h"
#include "qzgui/text/QZTextChars.h"

namespace QZGUI {

namespace {
// The time between two flips, so a full on and off cycle takes 1.1 s.
constexpr float kCursorBlinkSeconds = 0.55f;
}

QZTextFieldTTF* QZTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder,
                                                         const char* fontName, float fontSize) {
  QZTextFieldTTF* field = new QZTextFieldTTF();
  // Initialised with an empty string; setPlaceHolder below then stores the placeholder and shows
  // it, since m_sText is still empty.
  if (!field->initWithString("", fontName, fontSize)) {
    field->release();
    return nullptr;
  }
  field->autorelease();
  field->setAnchorPoint(engine::Point(0, 0));
  if (placeholder != nullptr) field->setPlaceHolder(placeholder);
  return field;
}

QZTextFieldTTF* QZTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder,
                                                         const engine::Size& dimensions,
                                                         QZTextAlignment alignment,
                                                         const char* fontName, float fontSize) {
  QZTextFieldTTF* field = new QZTextFieldTTF();
  if (!field->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize)) {
    field->release();
    return nullptr;
  }
  field->autorelease();
  field->setAnchorPoint(engine::Point(0, 0));
  if (placeholder != nullptr) field->setPlaceHolder(placeholder);
  return field;
}

QZTextFieldTTF::QZTextFieldTTF()
    : m_bPassword(false),
      m_bCursorShown(false),
      m_bCursorVisible(true),
      m_sColorSpaceHolder(127, 127, 127) {}

QZTextFieldTTF::~QZTextFieldTTF() = default;

bool QZTextFieldTTF::initWithPlaceHolder(const char* placeholder, const char* fontName,
                                         float fontSize) {
  // Null keeps the placeholder already stored, which then becomes the label's first string.
  if (placeholder != nullptr) m_sPlaceHolder = placeholder;
  return initWithString(m_sPlaceHolder.c_str(), fontName, fontSize);
}

bool QZTextFieldTTF::initWithPlaceHolder(const char* placeholder, const engine::Size& dimensions,
                                         QZTextAlignment alignment, const char* fontName,
                                         float fontSize) {
  if (placeholder != nullptr) m_sPlaceHolder = placeholder;
  // The cast carries the number over unchanged, so both enums must number their alignments alike.
  return initWithString(m_sPlaceHolder.c_str(), fontName, fontSize, dimensions,
                        static_cast<engine::TextAlignment>(alignment));
}

void QZTextFieldTTF::setString(const char* text, int charCount) {
  m_sText = text != nullptr ? text : "";
  if (m_sText.empty()) {
    // The qualified call changes only what is rendered; m_sText stays the text getString returns.
    engine::LabelTTF::setString(m_sPlaceHolder.c_str());
  } else if (m_bPassword) {
    int stars = countChars(m_sText);
    // The smaller of the two counts wins, and never below 0: for 5 characters a count of 3 gives 3
    // stars, 9 gives 5 and -1 gives none. A negative number would turn into a huge size in the
    // cast below.
    if (charCount < stars) stars = charCount > 0 ? charCount : 0;
    engine::LabelTTF::setString(std::string(static_cast<size_t>(stars), '*').c_str());
  } else {
    engine::LabelTTF::setString(m_sText.c_str());
  }
}

void QZTextFieldTTF::setPlaceHolder(const char* text) {
  m_sPlaceHolder = text != nullptr ? text : "";
  if (m_sText.empty()) engine::LabelTTF::setString(m_sPlaceHolder.c_str());
}

void QZTextFieldTTF::setIsOpenCursorShow(bool show) {
  // Without this test a second switch-on would schedule the blink again.
  if (show == m_bCursorShown) return;
  m_bCursorShown = show;
  if (show)
    schedule(schedule_selector(QZTextFieldTTF::updateCursor), kCursorBlinkSeconds);
  else
    unschedule(schedule_selector(QZTextFieldTTF::updateCursor));
}

void QZTextFieldTTF::updateCursor(float dt) {
  (void)dt;
  m_bCursorVisible = !m_bCursorVisible;
}

void QZTextFieldTTF::draw() {
  if (m_sText.empty()) {
    // A copy, so that setColor on the next line cannot change it. The label's own colour is put
    // back after drawing, and getColor keeps reporting the text colour.
    const engine::Color3B saved = getColor();
    setColor(m_sColorSpaceHolder);
    engine::LabelTTF::draw();
    setColor(saved);
  } else {
    engine::LabelTTF::draw();
  }
  if (!m_bCursorShown || !m_bCursorVisible) return;
  const engine::Size& size = getContentSize();
  // While the text is empty the content width is the placeholder's, so the caret stays at x = 1;
  // behind a text 30 wide it stands at 31.
  const float x = (m_sText.empty() ? 0.f : size.width) + 1.f;
  const float fontSize = getFontSize();
  engine::drawColor4B(255, 255, 255, 255);
  // A label without height gets a caret centred on y = 0: size 20 runs from -10 to 10, and
  // otherwise from 1 to 21.
  if (size.height == 0)
    engine::drawLine(engine::Point(x, -fontSize * 0.5f), engine::Point(x, fontSize * 0.5f));
  else
    engine::drawLine(engine::Point(x, 1.f), engine::Point(x, fontSize + 1.f));
}

}  // namespace QZGUI
