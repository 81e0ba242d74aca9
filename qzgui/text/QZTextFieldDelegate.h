#pragma once
// What a text field tells its delegate: the keyboard attached to or
// detached from it, and the four keyboard notes with the engine's record of
// the keyboard's rectangles (passed through untouched). Every default does
// nothing.
#include "platform/engine/IMEDelegate.h"

namespace QZGUI {

class QZBaseTextField;

class QZTextFieldDelegate {
 public:
  virtual ~QZTextFieldDelegate() = default;
  virtual void onDidAttachWithIME(QZBaseTextField* sender) { (void)sender; }
  virtual void onDidDetachWithIME(QZBaseTextField* sender) { (void)sender; }
  virtual void onKeyboardWillShow(QZBaseTextField* sender,
                                  engine::IMEKeyboardNotificationInfo& info) {
    (void)sender;
    (void)info;
  }
  virtual void onKeyboardDidShow(QZBaseTextField* sender,
                                 engine::IMEKeyboardNotificationInfo& info) {
    (void)sender;
    (void)info;
  }
  virtual void onKeyboardWillHide(QZBaseTextField* sender,
                                  engine::IMEKeyboardNotificationInfo& info) {
    (void)sender;
    (void)info;
  }
  virtual void onKeyboardDidHide(QZBaseTextField* sender,
                                 engine::IMEKeyboardNotificationInfo& info) {
    (void)sender;
    (void)info;
  }
};

}  // namespace QZGUI
