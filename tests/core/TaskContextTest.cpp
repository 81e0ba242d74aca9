// The task record: construction, the two factories, cut texts, references.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "qzcore/core/ITaskContext.h"

namespace {

// Checks a reference-counted task record: its empty state, the two factories that fill it, the
// call back into a receiver and the counting across threads. Receiver keeps the task passed to its
// callback, so a test can tell that the member pointer stored in the record reached the right
// object. Records made with new belong to the test, which releases them, while those from a
// factory belong to the autorelease pool until someone retains them.
class Receiver : public engine::Object {
 public:
  void onDone(engine::Object* task) { last = static_cast<ITaskContext*>(task); }
  ITaskContext* last = nullptr;
};

TEST(TaskContext, ConstructedEmpty) {
  ITaskContext* t = new ITaskContext();
  EXPECT_EQ(t->m_pTarget, nullptr);
  EXPECT_EQ(t->m_pUserObject, nullptr);
  EXPECT_EQ(t->m_pfnCallback, nullptr);
  EXPECT_EQ(t->m_pData, nullptr);
  EXPECT_EQ(t->m_nDataLen, 0);
  EXPECT_EQ(t->m_nScriptHandler, 0);
  EXPECT_EQ(t->m_wRequestType, 0);
  EXPECT_EQ(t->m_wLoadType, 0);
  EXPECT_EQ(t->m_btSucceed, 0);
  EXPECT_EQ(t->m_btWorkerCallback, 0);
  EXPECT_STREQ(t->m_szUrl, "");
  EXPECT_STREQ(t->m_szPath, "");
  // The size includes the closing zero, so at most 259 characters of a URL and 127 of a path are
  // kept.
  EXPECT_EQ(sizeof(t->m_szUrl), 260u);
  EXPECT_EQ(sizeof(t->m_szPath), 128u);
  t->release();
}

TEST(TaskContext, FactoriesFillAndCutTexts) {
  // Both objects live on the stack, so their counts must never fall to zero.
  Receiver target, user;
  std::string longUrl(300, 'u');
  std::string longPath(200, 'p');
  ITaskContext* a = ITaskContext::create(longUrl.c_str(), 17);
  EXPECT_EQ(std::string(a->m_szUrl), longUrl.substr(0, 259));
  EXPECT_EQ(a->m_nScriptHandler, 17);
  EXPECT_EQ(a->retainCount(), 1u);  // the pool's reference

  ITaskContext* b = ITaskContext::create(nullptr, longPath.c_str(), ITaskContext::LOAD_SAVE_FILE, 3,
                                         &target, &user);
  EXPECT_STREQ(b->m_szUrl, "");
  EXPECT_EQ(std::string(b->m_szPath), longPath.substr(0, 127));
  EXPECT_EQ(b->m_wLoadType, 2);
  EXPECT_EQ(b->m_nScriptHandler, 3);
  EXPECT_EQ(b->m_pTarget, &target);
  EXPECT_EQ(b->m_pUserObject, &user);
  EXPECT_EQ(b->m_pfnCallback, nullptr);
  EXPECT_EQ(target.retainCount(), 1u);  // not retained by the factory

  ITaskContext* c = ITaskContext::create(nullptr, 0);
  EXPECT_STREQ(c->m_szUrl, "");

  // A native completion through the member callback.
  b->m_pfnCallback = callfuncO_selector(Receiver::onDone);
  engine::SEL_CallFuncO pfn = b->m_pfnCallback;
  engine::Object* pTarget = b->m_pTarget;
  (pTarget->*pfn)(b);
  EXPECT_EQ(target.last, b);

  // Lifts the count to 2, so clearing the pool leaves 1 and b can still be read. Records a and c
  // have no such reference and must not be used afterwards.
  b->retain();
  engine::AutoreleasePool::sharedPool()->clear();
  EXPECT_EQ(b->retainCount(), 1u);
  b->release();
}

TEST(TaskContext, WorkersRetainAndReleaseConcurrently) {
  ITaskContext* t = new ITaskContext();
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    // The creator's own reference keeps the count at 1 or more, so no worker's release can destroy
    // the record while others use it.
    workers.emplace_back([t] {
      for (int k = 0; k < 10000; ++k) {
        t->retain();
        t->release();
      }
    });
  }
  for (auto& w : workers) w.join();
  // An increment or decrement lost between threads would leave a count other than 1.
  EXPECT_EQ(t->retainCount(), 1u);
  t->release();
}

}  // namespace
