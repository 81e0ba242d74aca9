// The HTTP loader against the loopback HTTP server: task keys, one delivery
// per frame on the main thread, worker-thread delivery, saved answers.
// The loader is one per process, so the tests run in this order.
#include <gtest/gtest.h>
extern "C" {
#include <lua.h>
}

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/loader/qzHttpLoader.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/QZTestHttpServer.h"

namespace {

// Copies each answer out of its task. Delivery comes on the main thread or on the HTTP thread,
// depending on the task's m_btWorkerCallback, so the list is locked either way.
class Receiver : public engine::Object {
 public:
  void onDone(engine::Object* object) {
    ITaskContext* task = static_cast<ITaskContext*>(object);
    Answer a;
    a.path = task->m_szPath;
    a.succeed = task->m_btSucceed;
    a.length = task->m_nDataLen;
    if (task->m_pData && task->m_nDataLen > 0)
      a.body.assign(static_cast<const char*>(task->m_pData), static_cast<size_t>(task->m_nDataLen));
    a.thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(a);
  }
  struct Answer {
    std::string path, body;
    int succeed = -1;
    int length = -1;
    std::thread::id thread;
  };
  std::vector<Answer> answers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answers;
  }

 private:
  std::mutex m_mutex;
  std::vector<Answer> m_answers;
};

// Plays one turn of the main loop, about 1/60 s long. Main-thread answers are handed over from
// inside this call, so a test that expects them must keep calling it.
void frame() {
  engine::Director::sharedDirector()->getScheduler()->update(0.016f);
}

// The path doubles as the label by which the tests recognise an answer. The caller owns the new
// reference and releases it after addTask.
ITaskContext* make_task(const std::string& url, const char* path, engine::Object* target,
                        bool worker = false) {
  ITaskContext* task = new ITaskContext;
  task->setUrl(url.c_str());
  task->setPath(path);
  task->m_pTarget = target;
  task->m_pfnCallback = callfuncO_selector(Receiver::onDone);
  task->m_btWorkerCallback = worker ? 1 : 0;
  return task;
}

template <class Pred>
bool wait_until(Pred pred, int ms = 10000) {
  // The predicate runs on the calling thread, so it may call frame() itself; waiting and driving
  // the scheduler then become one loop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class HttpLoader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_writable = new qztest::TempFolder;
    engine::FileUtils::sharedFileUtils()->setWritablePath(s_writable->path());
    s_server = new QZTestHttpServer;
    ASSERT_TRUE(s_server->start());
    s_server->set_answer("/a", QZTestHttpAnswer::ok("alpha"));
    s_server->set_answer("/b", QZTestHttpAnswer::ok("bravo"));
    s_server->set_answer("/c", QZTestHttpAnswer::ok("charlie"));
    s_server->set_answer("/empty", QZTestHttpAnswer::ok(""));
    s_server->set_answer("/missing", QZTestHttpAnswer::status_only(404));
  }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
    delete s_writable;
    s_writable = nullptr;
  }
  static QZHttpLoader* loader() { return QZHttpLoader::shareInstance(0, 0); }
  static QZTestHttpServer* s_server;
  static qztest::TempFolder* s_writable;
};
QZTestHttpServer* HttpLoader::s_server = nullptr;
qztest::TempFolder* HttpLoader::s_writable = nullptr;

TEST_F(HttpLoader, KeysCountFromOneAndEachAnswerArrivesOnce) {
  EXPECT_TRUE(loader()->isIdle());
  EXPECT_EQ(QZHttpLoader::shareInstance(1.0f, 2.0f), loader());
  // A null task is refused with 0 and uses up no key: the first real task below still gets 1.
  EXPECT_EQ(loader()->addTask(nullptr, 0, 0), 0);

  Receiver* receiver = new Receiver;
  ITaskContext* first = make_task(s_server->url("/a"), "a", receiver);
  ITaskContext* second = make_task(s_server->url("/b"), "b", receiver);
  EXPECT_EQ(loader()->addTask(first, 0, 2), 1);
  EXPECT_EQ(loader()->addTask(second, 0, 2), 2);
  EXPECT_EQ(loader()->getTaskForKey("1"), first);
  EXPECT_EQ(loader()->getTaskForKey("2"), second);
  first->release();
  second->release();
  EXPECT_FALSE(loader()->isIdle());
  EXPECT_EQ(loader()->addTask(nullptr, 0, 0), 0);

  ASSERT_TRUE(wait_until([&] {
    frame();
    return receiver->answers().size() == 2;
  }));
  const auto answers = receiver->answers();
  // The answers may come in either order, so each body is matched through its path and not through
  // its position.
  for (const auto& a : answers) {
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_EQ(a.succeed, 1);
    EXPECT_EQ(a.body, a.path == "a" ? "alpha" : "bravo");
  }
  EXPECT_TRUE(loader()->isIdle());
  EXPECT_EQ(receiver->retainCount(), 1u);  // the references taken for the tasks are gone
  receiver->release();
}

TEST_F(HttpLoader, TheMainThreadPollDeliversOneAnswerPerFrame) {
  Receiver* receiver = new Receiver;
  // The server may still hold the requests of the test before; counting those would end the wait
  // for three too early.
  s_server->clear_requests();
  for (const char* p : {"/a", "/b", "/c"}) {
    ITaskContext* task = make_task(s_server->url(p), p, receiver);
    // Keys 1 and 2 went to the first test and the count runs on across tests, hence greater than
    // 2.
    EXPECT_GT(loader()->addTask(task, 0, 0), 2);
    task->release();
  }
  // Give all three answers time to arrive before the first poll. A loaded
  // machine may still deliver some later, so the frames run until all three
  // are in, and no frame may hand over more than one.
  ASSERT_TRUE(s_server->wait_for_requests(3, 10000));
  // A request seen by the server is not yet an answer received by the loader. The pause lets
  // several answers pile up, which gives the limit of one per frame something to hold back.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  size_t before = 0;
  int frames = 0;
  ASSERT_TRUE(wait_until([&] {
    frame();
    ++frames;
    const size_t now = receiver->answers().size();
    // With before at 1, now may be 1 or 2; a 3 would mean that one frame handed over two answers.
    EXPECT_LE(now, before + 1) << "frame " << frames;
    before = now;
    return now >= 3;
  }));
  EXPECT_GE(frames, 3);
  EXPECT_EQ(receiver->answers().size(), 3u);
  EXPECT_TRUE(loader()->isIdle());
  receiver->release();
}

TEST_F(HttpLoader, WorkerDeliveryRunsOnTheHttpThreadWithoutTheScriptHandler) {
  Receiver* receiver = new Receiver;
  ITaskContext* task = make_task(s_server->url("/c"), "c", receiver, true);
  task->m_nScriptHandler = 12345;  // never called on this path
  loader()->addTask(task, 0, 0);
  task->release();
  // No frame() is called here, so the answer has to arrive without the scheduler's help.
  ASSERT_TRUE(wait_until([&] { return receiver->answers().size() == 1; }));
  const auto a = receiver->answers()[0];
  EXPECT_NE(a.thread, std::this_thread::get_id());
  EXPECT_EQ(a.body, "charlie");
  // The callback can record the answer before the loader has finished with the task, so idleness
  // is awaited separately.
  ASSERT_TRUE(wait_until([&] { return loader()->isIdle(); }));
  receiver->release();
}

TEST_F(HttpLoader, FailuresAndEmptyBodiesStillAnswer) {
  Receiver* receiver = new Receiver;
  ITaskContext* missing = make_task(s_server->url("/missing"), "missing", receiver);
  ITaskContext* empty = make_task(s_server->url("/empty"), "empty", receiver);
  // An answer longer than the task expects is refused, tries left or not.
  ITaskContext* bounded = make_task(s_server->url("/a"), "bounded", receiver);
  // "alpha" has five bytes, so a limit of 3 refuses it; the 2 passed to addTask below does not
  // change that outcome.
  bounded->m_nMaxDataLen = 3;
  loader()->addTask(missing, 0, 0);
  loader()->addTask(empty, 0, 0);
  loader()->addTask(bounded, 0, 2);
  missing->release();
  empty->release();
  bounded->release();
  ASSERT_TRUE(wait_until([&] {
    frame();
    return receiver->answers().size() == 3;
  }));
  for (const auto& a : receiver->answers()) {
    if (a.path == "missing") {
      EXPECT_EQ(a.succeed, 0);
    } else if (a.path == "bounded") {
      EXPECT_EQ(a.succeed, 0);
      EXPECT_EQ(a.length, 0);
    } else {
      EXPECT_EQ(a.succeed, 1);
      EXPECT_EQ(a.length, 0);
    }
  }
  receiver->release();
}

// Answers saved to files stay under the writable folder; other paths are
// refused and the answer arrives in memory.
TEST_F(HttpLoader, SavedAnswersStayUnderTheWritableFolder) {
  Receiver* receiver = new Receiver;
  const std::string writable = s_writable->path();
  // The first path stays inside the folder. The others leave it by a leading "..", by an absolute
  // name, and by a climb that starts inside: "saved/../../x.bin" ends one level above the folder.
  for (const char* path :
       {"saved/sub/a.bin", "../escape.bin", "/tmp/absolute.bin", "saved/../../x.bin"}) {
    ITaskContext* task = make_task(s_server->url("/a"), path, receiver);
    task->m_wLoadType = ITaskContext::LOAD_SAVE_FILE;
    loader()->addTask(task, 0, 0);
    task->release();
  }
  ASSERT_TRUE(wait_until([&] {
    frame();
    return receiver->answers().size() == 4;
  }));
  for (const auto& a : receiver->answers()) {
    // Refusing a path does not fail the transfer: m_btSucceed is 1 for all four, and the length or
    // the body tells where the bytes went.
    EXPECT_EQ(a.succeed, 1) << a.path;
    if (a.path == "saved/sub/a.bin") {
      EXPECT_EQ(a.length, 0) << "the body went to the file";
    } else {
      EXPECT_EQ(a.body, "alpha") << a.path;
    }
  }
  // Nothing in the suite creates "saved/sub" beforehand, so the loader has to make the folders
  // itself. The plain concatenation relies on the writable path ending in a slash.
  const std::vector<unsigned char> saved = qztest::read_file(writable + "saved/sub/a.bin");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), "alpha");
  EXPECT_TRUE(qztest::read_file(writable + "../escape.bin").empty());
  receiver->release();
}

// The script handler gets the body's address (a light user data, nil when
// there is none) and the length, once; the bytes are readable in the call.
TEST_F(HttpLoader, ScriptHandlerGetsTheAddressAndTheLength) {
  engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(lua);
  engine::LuaStack* stack = lua->getLuaStack();
  lua_State* L = stack->getLuaState();
  ASSERT_EQ(stack->executeString("answers = {}\n"
                                 "function onAnswer(data, length)\n"
                                 "  answers[#answers + 1] = type(data) .. ':' .. tostring(length)\n"
                                 "end\n"),
            0);
  // Makes a new function reference for each task, then pops the global so that the stack is level
  // again, which the getTop() check at the end depends on.
  auto handler = [&] {
    lua_getglobal(L, "onAnswer");
    const int id = engine::LuaStack::refFunction(L, -1);
    lua_pop(L, 1);
    return id;
  };
  // One request at a time: the loop waits for the loader to be idle before the next, which fixes
  // the order of the entries in answers.
  for (const char* p : {"/a", "/empty", "/missing"}) {
    ITaskContext* task = new ITaskContext;
    task->setUrl(s_server->url(p).c_str());
    task->m_nScriptHandler = handler();
    loader()->addTask(task, 0, 0);
    task->release();
    ASSERT_TRUE(wait_until([&] {
      frame();
      return loader()->isIdle();
    }));
  }
  ASSERT_EQ(stack->executeString("result = table.concat(answers, ',')"), 0);
  lua_getglobal(L, "result");
  const std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
  // A failed transfer gives no address, and the length of the error page
  // that did arrive.
  EXPECT_EQ(result.substr(0, 21), "userdata:5,nil:0,nil:");
  // "userdata:5," fills positions 0 to 10 and "nil:0," fills 11 to 16, so the third entry starts
  // at 17. The prefix checked above is therefore 11 + 6 + 4 = 21 characters long, and the error
  // page's length after it is left open.
  EXPECT_EQ(result.rfind("nil:"), 17u);
  lua_pop(L, 1);
  EXPECT_EQ(stack->getTop(), 0);
  // Unregistered before the engine is purged, so that the manager is not left with a pointer to a
  // destroyed object.
  engine::ScriptEngineManager::setScriptEngine(nullptr);
  engine::LuaEngine::purgeDefaultEngine();
}

}  // namespace
