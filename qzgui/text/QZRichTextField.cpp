/*
 * Keeps three things in step: the stored markup, the rich display that renders it and the scroll
 * position. Typed text goes from insertText to setString, where the base class cuts it to the
 * limit, the display renders the result and updateScrollContentPos brings the end into view.
 * Insertion and deletion both start from the display's content, not from m_sText, which is then
 * stored again. Focus changes also switch the caret of the display.
 */
#include "qzgui/text/QZRichTextField.h"

#include <cstring>
#include <string>

#include "platform/engine/String.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/text/QZTextChars.h"

namespace QZGUI {

namespace {

// The pointer belongs to the display's string, so callers copy it before they change the display.
const char* contentOf(QZCustomRichTextField* display) {
  engine::String* content = display->getContent();
  return content != nullptr ? content->getCString() : "";
}

// The default format's font name, size, colour and alignment.
struct DefaultFormat {
  std::string fontName;
  int fontSize;
  int color;
  char align;
  // Reads the manager's default format at construction, which the setters do on each call. The
  // font name is copied into a string of its own.
  DefaultFormat() {
    const QZTextFormat* d = QZTextManager::GetDefaultTextFormat();
    fontName = d->getFontNameText();
    fontSize = d->m_nFontSize;
    color = d->m_nColor;
    align = d->m_cAlign;
  }
};

}  // namespace

QZRichTextField* QZRichTextField::create(bool vertical) {
  QZRichTextField* field = new QZRichTextField();
  if (!field->initRichTextField(vertical)) {
    delete field;
    return nullptr;
  }
  field->autorelease();
  field->setAnchorPoint(engine::Point(0, 0));
  return field;
}

QZRichTextField::QZRichTextField()
    : m_pScrollBox(nullptr), m_pRichDisplay(nullptr), m_bVertical(false), m_sColor(255, 255, 255) {}

QZRichTextField::~QZRichTextField() {
  engine::safeRelease(m_pRichDisplay);
  engine::safeRelease(m_pScrollBox);
}

bool QZRichTextField::initRichTextField(bool vertical) {
  if (!QZWidget::init()) return false;
  if (m_pScrollBox != nullptr) {
    removeChild(m_pScrollBox, true);
    engine::safeRelease(m_pScrollBox);
    engine::safeRelease(m_pRichDisplay);
  }
  // The size at this moment is only a start; the owner's setContentSize later resizes the box and
  // the display.
  const engine::Size size = getContentSize();
  QZCustomRichTextField* display = QZCustomRichTextField::create();
  if (display == nullptr) return false;
  display->setContentSize(size);
  QZScrollBox* box = QZScrollBox::create(
      size, vertical ? kQZScrollBoxDirectionVertical : kQZScrollBoxDirectionHorizontal, 0);
  if (box == nullptr) return false;
  if (!vertical) display->setNoSize(true);
  addChild(box);
  box->appendNode(display);
  display->setIsInputText(true);
  // Both retained as well: a script may remove this field's children.
  holdNode(m_pScrollBox, box);
  holdNode(m_pRichDisplay, display);
  m_bVertical = vertical;
  return true;
}

// The null checks let this run before initRichTextField has built the parts. A vertical display is
// 2 narrower than the field, as in resizeDisplayHeight: a field 100 wide gives a display of 98.
// The inset is remeasured after both parts have their new size.
void QZRichTextField::setContentSize(const engine::Size& size) {
  if (m_pRichDisplay != nullptr)
    m_pRichDisplay->setContentSize(m_bVertical ? engine::Size(size.width - 2, size.height) : size);
  if (m_pScrollBox != nullptr) {
    m_pScrollBox->setViewSize(size);
    m_pScrollBox->updateInset();
  }
  QZWidget::setContentSize(size);
}

bool QZRichTextField::attachWithIME() {
  const bool attached = QZBaseTextField::attachWithIME();
  if (attached && m_pRichDisplay != nullptr) m_pRichDisplay->setIsOpenCursorShow(true);
  return attached;
}

bool QZRichTextField::detachWithIME() {
  const bool detached = QZBaseTextField::detachWithIME();
  if (detached && m_pRichDisplay != nullptr) m_pRichDisplay->setIsOpenCursorShow(false);
  return detached;
}

// The caret goes off before the base class tells the delegate.
void QZRichTextField::didDetachWithIME() {
  if (m_pRichDisplay != nullptr) m_pRichDisplay->setIsOpenCursorShow(false);
  QZBaseTextField::didDetachWithIME();
}

// Renders m_sText rather than the argument, so the display shows only what the limit kept.
// Scrolling comes last because it measures the rendered text. The limit counts the characters of
// the markup, tags included.
void QZRichTextField::setString(const char* text) {
  QZBaseTextField::setString(text);
  if (m_pScrollBox != nullptr && m_pRichDisplay != nullptr) {
    m_pRichDisplay->richText(m_sText.c_str());
    updateScrollContentPos();
  }
}

void QZRichTextField::setPlaceHolder(const char* text) {
  QZBaseTextField::setPlaceHolder(text);
}

// Returns a reference to m_sColor, which the next call overwrites; copy the value to keep it.
const engine::Color3B& QZRichTextField::getColor() {
  QZTextFormat* format =
      m_pRichDisplay != nullptr ? m_pRichDisplay->getDefaultTextFormat() : nullptr;
  m_sColor = format != nullptr ? colorFromRGB(format->m_nColor) : engine::kColorWhite;
  return m_sColor;
}

const char* QZRichTextField::getFontName() {
  QZTextFormat* format =
      m_pRichDisplay != nullptr ? m_pRichDisplay->getDefaultTextFormat() : nullptr;
  return format != nullptr ? format->getFontNameText() : "";
}

float QZRichTextField::getFontSize() {
  QZTextFormat* format =
      m_pRichDisplay != nullptr ? m_pRichDisplay->getDefaultTextFormat() : nullptr;
  return format != nullptr ? static_cast<float>(format->m_nFontSize) : 0.f;
}

// The size is cut to a whole number, so 18.7 becomes 18.
void QZRichTextField::setFontSize(float fontSize) {
  if (m_pRichDisplay == nullptr) return;
  const DefaultFormat d;
  m_pRichDisplay->setDefaultTextFormat(
      QZTextFormat::create(d.fontName.c_str(), static_cast<int>(fontSize), d.color, 0, 0, 0));
}

void QZRichTextField::setFontName(const char* fontName) {
  if (m_pRichDisplay == nullptr) return;
  const DefaultFormat d;
  m_pRichDisplay->setDefaultTextFormat(
      QZTextFormat::create(fontName != nullptr ? fontName : "", d.fontSize, d.color, 0, 0, 0));
}

void QZRichTextField::setColor(const engine::Color3B& color) {
  if (m_pRichDisplay == nullptr) return;
  const DefaultFormat d;
  m_pRichDisplay->setDefaultTextFormat(QZTextFormat::create(d.fontName.c_str(), d.fontSize, color,
                                                            d.align, 1, engine::Color3B(0, 0, 0)));
}

// Takes the bytes before the first newline: "ab\ncd" adds "ab", while "\n" leaves 0 bytes and
// detaches the keyboard.
void QZRichTextField::insertText(const char* text, int length) {
  if (m_pScrollBox == nullptr || m_pRichDisplay == nullptr) return;
  size_t bytes = text != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
  const void* newline = bytes > 0 ? std::memchr(text, '\n', bytes) : nullptr;
  if (newline != nullptr) bytes = static_cast<size_t>(static_cast<const char*>(newline) - text);
  if (bytes < 1) {
    detachWithIME();
    return;
  }
  // Text is added at the end only. With a limit of 5, content "abcd" and typed "xyz", setString
  // keeps "abcdx".
  setString((std::string(contentOf(m_pRichDisplay)) + std::string(text, bytes)).c_str());
}

// The display removes the last piece, then the stored text and its count are read back from it.
void QZRichTextField::deleteBackward() {
  if (m_pRichDisplay == nullptr) return;
  m_pRichDisplay->deleteLastTag();
  // The rest of the markup is kept whole: no cut to the maximum length.
  m_sText = contentOf(m_pRichDisplay);
  m_nCharCount = countChars(m_sText);
  updateScrollContentPos();
}

// Goes through insertText, so null, an empty text or a leading newline detaches the keyboard here
// too.
void QZRichTextField::appendString(const char* text, int length) {
  // A count handed in from outside reads no further than the text itself.
  size_t bytes = text != nullptr && length > 0 ? strnlen(text, static_cast<size_t>(length)) : 0;
  insertText(text, static_cast<int>(bytes));
}

void QZRichTextField::removeBackward() {
  deleteBackward();
}

// Does not check the two parts for null; updateScrollContentPos does so before it calls this.
engine::Point QZRichTextField::resizeDisplayHeight(float height) {
  m_pRichDisplay->setContentSize(engine::Size(getContentSize().width - 2, height));
  m_pScrollBox->updateInset();
  return engine::Point(0, height);
}

void QZRichTextField::updateScrollContentPos() {
  if (m_pScrollBox == nullptr || m_pRichDisplay == nullptr) return;
  engine::Point offset;
  if (m_bVertical) {
    // h is the display's height, r the rendered text's and f the field's. With f 100 and h 100,
    // text of 140 grows the display to 140; text of 120 then shrinks it to 120, and text of 80
    // brings it back to 100. If h already fits, only the offset is set, to the larger of r and f.
    const float h = m_pRichDisplay->getContentSize().height;
    const float r = static_cast<float>(m_pRichDisplay->getRichHeight());
    const float f = getContentSize().height;
    if (r > h || (r < h && r > f))
      offset = resizeDisplayHeight(r);
    else if (r < h && h > f)
      offset = resizeDisplayHeight(f);
    else
      offset = engine::Point(0, r > f ? r : f);
  } else {
    // The display gets 5 more than the text width. With text 150 wide in a view of 100, it becomes
    // 155 wide and x is 100 - 150 - 5 = -55, which puts its right edge at the view's right edge.
    // Text that fits stays at x 0.
    const float w = static_cast<float>(m_pRichDisplay->getRichWidth());
    m_pRichDisplay->setContentSize(engine::Size(w + 5, m_pRichDisplay->getContentSize().height));
    m_pScrollBox->updateInset();
    const float view = m_pScrollBox->getViewSize().width;
    const float x = w > view ? static_cast<float>(static_cast<int>(view - w - 5)) : 0.f;
    offset = engine::Point(x, m_pRichDisplay->getPosition().y);
  }
  m_pScrollBox->setObjectNodeOffset(offset, false, true);
}

}  // namespace QZGUI
