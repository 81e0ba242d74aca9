/*
 * Tracks the living text-entry delegates and routes keyboard events to them. Delegates register in
 * their constructor and unregister in their destructor, while attaching picks the single current
 * one. Typed text and deletions go to the current delegate alone; keyboard show and hide notes go
 * to the whole list. The dispatcher stores plain pointers and owns none of the delegates.
 */
#include "platform/engine/IMEDispatcher.h"

#include <algorithm>

namespace engine {

IMEDelegate::IMEDelegate() {
  IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
  IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
  return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
  return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
  // Never deleted, so delegates destroyed during process exit can still unregister.
  static IMEDispatcher* dispatcher = new IMEDispatcher();  // lives to the end
  return dispatcher;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
  if (delegate && !isRegistered(delegate)) m_delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
  // A delegate being destroyed is not called back.
  if (m_pCurrent == delegate) m_pCurrent = nullptr;
  m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate),
                    m_delegates.end());
}

bool IMEDispatcher::isRegistered(const IMEDelegate* delegate) const {
  return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
  if (!delegate || !isRegistered(delegate)) return false;
  // Attaching the current target again succeeds without repeating the callbacks.
  if (m_pCurrent == delegate) return true;
  if (m_pCurrent) {
    // Both sides are asked before anything changes, so a refusal by either leaves the old target
    // attached.
    if (!m_pCurrent->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
    IMEDelegate* old = m_pCurrent;
    // Switched before the callbacks, so both delegates already see the new target in place.
    m_pCurrent = delegate;
    old->didDetachWithIME();
    delegate->didAttachWithIME();
    return true;
  }
  if (!delegate->canAttachWithIME()) return false;
  m_pCurrent = delegate;
  delegate->didAttachWithIME();
  return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
  if (!delegate || delegate != m_pCurrent) return false;
  if (!delegate->canDetachWithIME()) return false;
  // Cleared before the callback, so a delegate that attaches again from didDetachWithIME is
  // treated as a new target.
  m_pCurrent = nullptr;
  delegate->didDetachWithIME();
  return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, int length) {
  if (m_pCurrent && text && length > 0) m_pCurrent->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
  if (m_pCurrent) m_pCurrent->deleteBackward();
}

const char* IMEDispatcher::getContentText() {
  const char* text = m_pCurrent ? m_pCurrent->getContentText() : nullptr;
  // Callers get an empty string rather than null, both without a target and when the target
  // returns null.
  return text ? text : "";
}

template <typename Note>
void IMEDispatcher::toAll(Note note) {
  std::vector<IMEDelegate*> all = m_delegates;  // a note may add or remove delegates
  for (IMEDelegate* d : all) {
    // Skips a delegate that an earlier note in this loop removed, since its pointer may be dead.
    // Delegates added during the loop are not in the copy and miss this note.
    if (isRegistered(d)) note(d);
  }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
  toAll([&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}
void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
  toAll([&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}
void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
  toAll([&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}
void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
  toAll([&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace engine
