// The keyboard (IME) dispatcher and the notification centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/NotificationCenter.h"

using namespace engine;

namespace {

// Checks how typed text and keyboard notes reach input fields, and how posted notifications reach
// observers. A Field records its attach, detach and keyboard events in a shared log and keeps its
// text itself; text goes to the one attached field, while keyboard notes go to every living one. A
// Listener collects the senders it hears. Dispatcher and centre are both shared between tests, so
// each test has to leave no delegate or observer of its own behind.
struct Field : IMEDelegate {
  Field(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
  bool canAttachWithIME() override { return m_canAttach; }
  bool canDetachWithIME() override { return m_canDetach; }
  void didAttachWithIME() override { m_log->push_back(m_name + " attached"); }
  void didDetachWithIME() override { m_log->push_back(m_name + " detached"); }
  // Takes exactly the given number of bytes. The line break stays in the text, and the detach
  // happens while the dispatcher is still inside its insert call, so its target changes during the
  // dispatch.
  void insertText(const char* text, int length) override {
    m_text.append(text, static_cast<size_t>(length));
    if (m_text.find('\n') != std::string::npos) detachWithIME();  // Enter ends the input
  }
  void deleteBackward() override {
    // pop_back() on an empty string is undefined, so deleting with no text left does nothing.
    if (!m_text.empty()) m_text.pop_back();
  }
  const char* getContentText() override { return m_text.c_str(); }
  void keyboardWillShow(IMEKeyboardNotificationInfo& info) override {
    // The cast gives "216"; to_string on a float would add decimals.
    m_log->push_back(m_name + " will show " +
                     std::to_string(static_cast<int>(info.end.size.height)));
  }
  void keyboardDidHide(IMEKeyboardNotificationInfo&) override {
    m_log->push_back(m_name + " did hide");
  }
  std::string m_name;
  std::vector<std::string>* m_log;
  std::string m_text;
  // The two flags are the field's answers to the dispatcher: false here refuses the input, false
  // in the next one refuses to give it up.
  bool m_canAttach = true;
  bool m_canDetach = true;
};

}  // namespace

TEST(IMEDispatcherTest, OneAttachedDelegateGetsTheTypedText) {
  IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
  std::vector<std::string> log;
  // Declared after the log, so the fields are destroyed before the log they point to.
  Field a("a", &log), b("b", &log);

  ime->dispatchInsertText("lost", 4);  // nobody attached
  EXPECT_TRUE(a.attachWithIME());
  ime->dispatchInsertText("hi", 2);
  EXPECT_EQ(a.m_text, "hi");
  EXPECT_TRUE(b.attachWithIME());  // a lets go, b takes over
  ime->dispatchInsertText("yo", 2);
  // "yo" less its last character leaves "y"; a keeps the "hi" it got earlier.
  ime->dispatchDeleteBackward();
  EXPECT_EQ(a.m_text, "hi");
  EXPECT_EQ(b.m_text, "y");
  EXPECT_STREQ(ime->getContentText(), "y");
  EXPECT_FALSE(a.detachWithIME());  // not the target
  EXPECT_EQ(log, (std::vector<std::string>{"a attached", "a detached", "b attached"}));

  // A takeover needs the consent of the current target. If it refuses, the attach fails and the
  // target stays as it was.
  b.m_canDetach = false;
  EXPECT_FALSE(a.attachWithIME());  // b refuses to let go
  EXPECT_EQ(ime->getAttachedDelegate(), &b);
  b.m_canDetach = true;

  log.clear();
  ime->dispatchInsertText("!\n", 2);
  EXPECT_EQ(ime->getAttachedDelegate(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"b detached"}));
}

TEST(IMEDispatcherTest, KeyboardNotesReachEveryDelegate) {
  IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
  std::vector<std::string> log;
  Field a("a", &log);
  {
    Field b("b", &log);
    // A field that cannot attach still gets keyboard notes, as they do not depend on being
    // attached.
    b.m_canAttach = false;
    EXPECT_FALSE(b.attachWithIME());
    IMEKeyboardNotificationInfo info;
    info.end = Rect(0, 0, 320, 216);
    ime->dispatchKeyboardWillShow(info);
    EXPECT_EQ(log, (std::vector<std::string>{"a will show 216", "b will show 216"}));
    EXPECT_TRUE(b.m_canDetach);
  }
  log.clear();
  IMEKeyboardNotificationInfo info;
  ime->dispatchKeyboardDidHide(info);  // b is gone
  EXPECT_EQ(log, (std::vector<std::string>{"a did hide"}));
}

TEST(IMEDispatcherTest, ADestroyedTargetIsForgotten) {
  IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
  std::vector<std::string> log;
  {
    Field a("a", &log);
    // The field goes out of scope while still attached, so its destruction has to clear the
    // dispatcher's target.
    a.attachWithIME();
  }
  EXPECT_EQ(ime->getAttachedDelegate(), nullptr);
  ime->dispatchInsertText("x", 1);  // must not reach freed memory
  // With no target the content is an empty string, not null.
  EXPECT_STREQ(ime->getContentText(), "");
}

namespace {
// Keeps senders as bare pointers, which the tests only compare.
struct Listener : Object {
  void heard(Object* sender) { senders.push_back(sender); }
  void heardAndLeaves(Object* sender) {
    senders.push_back(sender);
    // Removes the listener from within its own callback, so the list of observers changes while a
    // post is going through it.
    NotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
  }
  std::vector<Object*> senders;
};
}  // namespace

TEST(NotificationCenterTest, PostsReachMatchingObserversSynchronously) {
  NotificationCenter* center = NotificationCenter::sharedNotificationCenter();
  Listener any, filtered;
  Object hero, other;
  // A null sender matches every sender; the filtered listener below hears hero alone.
  center->addObserver(&any, callfuncO_selector(Listener::heard), "ACTOR_DIE", nullptr);
  center->addObserver(&any, callfuncO_selector(Listener::heard), "ACTOR_DIE",
                      nullptr);  // once only
  center->addObserver(&filtered, callfuncO_selector(Listener::heard), "ACTOR_DIE", &hero);
  center->postNotification("ACTOR_DIE", &other);
  center->postNotification("ACTOR_DIE", &hero);
  center->postNotification("SOMETHING_ELSE", &hero);
  // Two matching posts give two entries. Had the repeated registration counted, there would be
  // four.
  EXPECT_EQ(any.senders, (std::vector<Object*>{&other, &hero}));
  EXPECT_EQ(filtered.senders, (std::vector<Object*>{&hero}));

  center->removeObserver(&any, "ACTOR_DIE");
  center->postNotification("ACTOR_DIE", &hero);
  EXPECT_EQ(any.senders.size(), 2u);
  // Returns how many registrations were removed.
  EXPECT_EQ(center->removeAllObservers(&filtered), 1);
  EXPECT_EQ(center->observerCount(), 0u);
}

TEST(NotificationCenterTest, RemovingDuringAPostIsSafe) {
  NotificationCenter* center = NotificationCenter::sharedNotificationCenter();
  Listener first, second;
  center->addObserver(&first, callfuncO_selector(Listener::heardAndLeaves), "TICK", nullptr);
  center->addObserver(&second, callfuncO_selector(Listener::heard), "TICK", nullptr);
  center->postNotification("TICK");
  center->postNotification("TICK");
  // The first listener hears one post and leaves; the second misses neither, though the list
  // changed before its turn.
  EXPECT_EQ(first.senders.size(), 1u);
  EXPECT_EQ(second.senders.size(), 2u);
  // The listener is a local and the centre outlives it, so it must be taken out before the test
  // returns.
  center->removeAllObservers(&second);
}
