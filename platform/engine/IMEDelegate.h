// The on-screen keyboard's side of text entry. A delegate is known to the
// IME dispatcher for its whole life; at most one delegate is attached (the
// keyboard's target) and receives typed text; keyboard show and hide notes
// go to every delegate.
#pragma once

#include "platform/engine/Geometry.h"

namespace engine {

// The keyboard's rectangles before and after its animation, and the time.
struct IMEKeyboardNotificationInfo {
  Rect begin;
  Rect end;
  float duration = 0.f;
};

class IMEDelegate {
 public:
  virtual ~IMEDelegate();

  // Becomes the keyboard's target when the current target lets go and this
  // delegate accepts; true on success.
  virtual bool attachWithIME();
  // Stops being the target; false when it was not the target or refuses.
  virtual bool detachWithIME();

  virtual bool canAttachWithIME() { return false; }
  virtual void didAttachWithIME() {}
  virtual bool canDetachWithIME() { return false; }
  virtual void didDetachWithIME() {}
  virtual void insertText(const char* text, int length) {
    (void)text;
    (void)length;
  }
  virtual void deleteBackward() {}
  virtual const char* getContentText() { return ""; }

  virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) { (void)info; }
  virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) { (void)info; }
  virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) { (void)info; }
  virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) { (void)info; }

 protected:
  // Registers with the dispatcher.
  IMEDelegate();
};

}  // namespace engine
