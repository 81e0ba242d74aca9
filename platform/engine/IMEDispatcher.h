// Routes the keyboard's input: typed text and delete to the attached
// delegate only, keyboard show and hide notes to all delegates. The host
// (and tests) call the dispatch operations.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/IMEDelegate.h"

namespace engine {

class IMEDispatcher {
 public:
  static IMEDispatcher* sharedDispatcher();

  void dispatchInsertText(const char* text, int length);
  void dispatchDeleteBackward();
  // The attached delegate's text ("" without one).
  const char* getContentText();
  void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
  void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

  bool hasDelegate() const { return !m_delegates.empty(); }
  IMEDelegate* getAttachedDelegate() const { return m_pCurrent; }

 private:
  friend class IMEDelegate;
  void addDelegate(IMEDelegate* delegate);
  void removeDelegate(IMEDelegate* delegate);
  bool attachDelegateWithIME(IMEDelegate* delegate);
  bool detachDelegateWithIME(IMEDelegate* delegate);
  bool isRegistered(const IMEDelegate* delegate) const;
  template <typename Note>
  void toAll(Note note);

  std::vector<IMEDelegate*> m_delegates;
  IMEDelegate* m_pCurrent = nullptr;
};

}  // namespace engine
