/*
 * Links the engine's IME dispatcher to a stored UTF-8 string and a delegate. attachWithIME and
 * detachWithIME switch the device keyboard only after the dispatcher has agreed, and the
 * dispatcher's callbacks are handed on to the delegate if one is set. Typing has no effect at this
 * level: insertText and deleteBackward are empty, and a subclass that accepts keys overrides them
 * and stores the result.
 */
#include "qzgui/text/QZBaseTextField.h"

#include "platform/engine/Director.h"
#include "platform/engine/GLViewProtocol.h"
#include "platform/engine/IMEDispatcher.h"
#include "qzgui/text/QZTextChars.h"

namespace QZGUI {

QZBaseTextField::QZBaseTextField()
    : m_pDelegate(nullptr), m_nCharCount(0), m_sColorSpaceHolder(127, 127, 127), m_nMaxLength(-1) {}

QZBaseTextField::~QZBaseTextField() {
  // A field destroyed while it has the keyboard closes it (the dispatcher
  // forgets the field without calling it back).
  if (engine::IMEDispatcher::sharedDispatcher()->getAttachedDelegate() == this)
    setKeyboardShown(false);
}

void QZBaseTextField::setKeyboardShown(bool shown) {
  engine::GLViewProtocol* view = engine::Director::sharedDirector()->getOpenGLView();
  if (view != nullptr) view->setIMEKeyboardState(shown);
}

bool QZBaseTextField::attachWithIME() {
  const bool attached = engine::IMEDelegate::attachWithIME();
  if (attached) setKeyboardShown(true);
  return attached;
}

bool QZBaseTextField::detachWithIME() {
  const bool detached = engine::IMEDelegate::detachWithIME();
  if (detached) setKeyboardShown(false);
  return detached;
}

// Copies the text first, so a pointer obtained from getString may be passed back in. The limit
// counts characters, not bytes: with a limit of 2, "a", a two-byte character and "b" are cut to 3
// bytes, and the count becomes 2.
void QZBaseTextField::setString(const char* text) {
  const std::string value = text != nullptr ? text : "";
  if (m_nMaxLength > 0) {
    int chars = 0;
    const size_t bytes = prefixOfChars(value, m_nMaxLength, &chars);
    m_sText.assign(value, 0, bytes);
    m_nCharCount = chars;
  } else {
    m_sText = value;
    m_nCharCount = countChars(m_sText);
  }
}

void QZBaseTextField::setPlaceHolder(const char* text) {
  m_sPlaceHolder = text != nullptr ? text : "";
}

void QZBaseTextField::didAttachWithIME() {
  if (m_pDelegate != nullptr) m_pDelegate->onDidAttachWithIME(this);
}

// Leaves the keyboard alone; detachWithIME hides it once the dispatcher's detach has succeeded.
void QZBaseTextField::didDetachWithIME() {
  if (m_pDelegate != nullptr) m_pDelegate->onDidDetachWithIME(this);
}

void QZBaseTextField::insertText(const char* text, int length) {
  (void)text;
  (void)length;
}

void QZBaseTextField::deleteBackward() {}

void QZBaseTextField::keyboardWillShow(engine::IMEKeyboardNotificationInfo& info) {
  if (m_pDelegate != nullptr) m_pDelegate->onKeyboardWillShow(this, info);
}

void QZBaseTextField::keyboardDidShow(engine::IMEKeyboardNotificationInfo& info) {
  if (m_pDelegate != nullptr) m_pDelegate->onKeyboardDidShow(this, info);
}

void QZBaseTextField::keyboardWillHide(engine::IMEKeyboardNotificationInfo& info) {
  if (m_pDelegate != nullptr) m_pDelegate->onKeyboardWillHide(this, info);
}

void QZBaseTextField::keyboardDidHide(engine::IMEKeyboardNotificationInfo& info) {
  if (m_pDelegate != nullptr) m_pDelegate->onKeyboardDidHide(this, info);
}

}  // namespace QZGUI
