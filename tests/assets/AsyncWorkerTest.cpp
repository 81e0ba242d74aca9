// The background file worker: completion order and thread, the zero byte
// after the data, the source kinds, failures, references.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/storage/AssetStorage.h"
#include "common/storage/Sqlite3Storage.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PackageReader.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/ProgramRun.h"

namespace {

// Waits (bounded by a generous ceiling) until cond holds.
template <class F>
bool eventually(F cond, int ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    // The condition gets one last look after the deadline, because it may have come true during
    // the last 5 ms sleep or while a loaded machine held this thread back.
    if (std::chrono::steady_clock::now() > end) return cond();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The application package (a real zip) and a storage file that shadows one
// of its entries, ready before the first worker opens the package.
class PackageEnvironment : public ::testing::Environment {
 public:
  // Builds the package first, then the store that shadows it. The ASSERT macros return from this
  // function at the first failure, so each step can count on the ones before it.
  void SetUp() override {
    m_tmp.reset(new qztest::TempFolder);
    const std::string zipPath = m_tmp->file("app.apk");
    zipFile zip = zipOpen64(zipPath.c_str(), 0);
    ASSERT_TRUE(zip);
    // "pkg/b.txt" is here and in the store with different text, so the bytes a task receives tell
    // which source answered. The names carry "assets/", which the tasks leave out.
    const std::pair<const char*, std::string> entries[] = {
        {"assets/pkg/a.txt", "from the package"},
        {"assets/pkg/b.txt", "package copy of b"},
        {"assets/big.bin", std::string(100000, 'z')},
    };
    for (const auto& e : entries) {
      zip_fileinfo info = {};
      ASSERT_EQ(zipOpenNewFileInZip64(zip, e.first, &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                ZIP_OK);
      ASSERT_EQ(zipWriteInFileInZip(zip, e.second.data(), static_cast<unsigned>(e.second.size())),
                ZIP_OK);
      zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    engine::PackageReader::setApplicationPackagePath(zipPath);
    ASSERT_TRUE(static_cast<engine::PackageFileUtils*>(engine::FileUtils::sharedFileUtils())
                    ->openApplicationPackage(zipPath));

    const std::string db = m_tmp->file("master.spk");
    Sqlite3Storage::shareInstance()->setDefaultStorage(db.c_str());
    DBFileInfo info;
    info.file_name = "pkg/b.txt";
    const std::string stored = "stored copy of b";
    // The metadata points into stored, so stored has to outlive the save call. The const_cast is
    // needed because the field takes a non-const pointer.
    DBMetaData meta{reinterpret_cast<unsigned char*>(const_cast<char*>(stored.data())),
                    static_cast<uint32_t>(stored.size())};
    ASSERT_TRUE(Sqlite3Storage::shareInstance()->saveFileToStorage(AssetPath("self://pkg/b.txt"),
                                                                   info, &meta, false));
    ASSERT_TRUE(Sqlite3Storage::shareInstance()->saveFileSchemes(nullptr, {"pkg"}));
    ASSERT_TRUE(AssetStorage::shareInstance()->initial(db.c_str()));
  }
  void TearDown() override {
    // The worker is closed before the folder goes, since the package and the database lie in that
    // folder.
    QZAsyncWorker::shareInstance()->close();
    Sqlite3Storage::shareInstance()->flush();
    m_tmp.reset();
  }
  static std::string folder() { return s_folder; }
  std::unique_ptr<qztest::TempFolder> m_tmp;
  static std::string s_folder;
};
std::string PackageEnvironment::s_folder;
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PackageEnvironment);

// Records each completion. onRead runs on the worker's thread while the test polls from the main
// one, so m_mutex guards m_done on both sides.
class Collector : public engine::Object {
 public:
  struct Done {
    std::string name;
    int succeed;
    int length;
    bool hasData;
    bool terminated;
    std::string data;
    std::thread::id thread;
  };
  void onRead(engine::Object* object) {
    ITaskContext* task = static_cast<ITaskContext*>(object);
    Done d;
    d.name = task->m_szPath;
    d.succeed = task->m_btSucceed;
    d.length = task->m_nDataLen;
    d.hasData = task->m_pData != nullptr;
    const char* bytes = static_cast<const char*>(task->m_pData);
    // Reads one byte beyond the reported length, which relies on the loader having allocated and
    // zeroed it. Without a buffer the result is false.
    d.terminated = bytes && bytes[task->m_nDataLen] == 0;
    // The explicit length keeps zero bytes inside binary data; a C-string copy would stop at the
    // first one.
    if (bytes) d.data.assign(bytes, static_cast<size_t>(task->m_nDataLen));
    d.thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done.push_back(d);
  }
  std::vector<Done> done() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
  }
  // Waits for at least n completions, so a test that needs an exact number must check the size
  // itself.
  bool wait(size_t n) {
    return eventually([&] { return done().size() >= n; });
  }

 private:
  std::mutex m_mutex;
  std::vector<Done> m_done;
};

// The caller owns the reference that comes from new. A null target also gets a null callback. The
// kind is a plain int, so a test can pass a bare number such as 2.
ITaskContext* task_for(const std::string& source, const char* name, int kind, Collector* target) {
  ITaskContext* task = new ITaskContext;
  task->setUrl(source.c_str());
  task->setPath(name);
  task->m_wLoadType = static_cast<int16_t>(kind);
  task->m_pTarget = target;
  task->m_pfnCallback = target ? callfuncO_selector(Collector::onRead) : nullptr;
  return task;
}

// Gives up the caller's reference after queueing, so the task must not be touched afterwards
// unless the caller took one more with retain().
void submit(ITaskContext* task) {
  QZAsyncWorker::shareInstance()->submit(task);
  task->release();
}

TEST(AsyncWorker, SourceKindsOrderThreadAndTerminator) {
  qztest::TempFolder tmp;
  ASSERT_TRUE(qztest::write_file(tmp.file("one.txt"), "first file"));
  ASSERT_TRUE(qztest::write_file(tmp.file("two.bin"), std::string("\x01\x02\x03", 3)));
  ASSERT_TRUE(qztest::write_file(tmp.file("empty"), ""));
  Collector* c = new Collector;
  submit(task_for(tmp.file("one.txt"), "file", ITaskContext::LOAD_FILE, c));
  submit(task_for("", "nothing", ITaskContext::LOAD_FILE, c));
  submit(task_for(tmp.file("two.bin"), "absolute in package kind", ITaskContext::LOAD_PACKAGE, c));
  submit(task_for("relative/name.bin", "other kind, relative", 2, c));
  submit(task_for(tmp.file("one.txt"), "other kind, absolute", 2, c));
  submit(task_for(tmp.file("missing.txt"), "missing", ITaskContext::LOAD_FILE, c));
  submit(task_for(tmp.file("empty"), "empty file", ITaskContext::LOAD_FILE, c));
  ASSERT_TRUE(c->wait(7));
  const auto done = c->done();
  // The loop below indexes want by the size of done, so an eighth completion would read past the
  // table if the count were not asserted first.
  ASSERT_EQ(done.size(), 7u);
  struct Want {
    const char* name;
    int succeed;
    std::string data;
    bool hasData;
  };
  // Rows stand in submission order. "nothing" and "empty file" both succeed with length 0 but
  // differ in hasData: an empty source gives no buffer, while a zero-byte file gives one that
  // holds just the terminator.
  const Want want[] = {
      {"file", 1, "first file", true},
      {"nothing", 1, "", false},
      {"absolute in package kind", 1, std::string("\x01\x02\x03", 3), true},
      {"other kind, relative", 1, "", false},
      {"other kind, absolute", 1, "first file", true},
      {"missing", 0, "", false},
      {"empty file", 1, "", true},
  };
  for (size_t i = 0; i < done.size(); ++i) {
    EXPECT_EQ(done[i].name, want[i].name) << "completed in submission order";
    EXPECT_EQ(done[i].succeed, want[i].succeed) << want[i].name;
    EXPECT_EQ(done[i].data, want[i].data) << want[i].name;
    EXPECT_EQ(done[i].hasData, want[i].hasData) << want[i].name;
    EXPECT_EQ(done[i].length, static_cast<int>(want[i].data.size())) << want[i].name;
    if (done[i].hasData) {
      EXPECT_TRUE(done[i].terminated) << want[i].name;
    }
    EXPECT_NE(done[i].thread, std::this_thread::get_id());
    EXPECT_EQ(done[i].thread, done[0].thread);
  }
  // The worker let go of every reference it took, through the main thread's
  // pool.
  eventually([&] {
    // The worker may still hold a reference when its callback has already recorded the result, so
    // the pool is cleared on every poll instead of once.
    engine::AutoreleasePool::sharedPool()->clear();
    return c->retainCount() == 1;
  });
  // The result of the poll is dropped; this check reports the actual count if the wait ran out.
  EXPECT_EQ(c->retainCount(), 1u);
  c->release();
}

// Package reads ask the asset store first; exports copy entries to files.
TEST(AsyncWorker, PackageEntriesStoreFirstAndExports) {
  Collector* c = new Collector;
  submit(task_for("pkg/a.txt", "entry", ITaskContext::LOAD_PACKAGE, c));
  submit(task_for("pkg/b.txt", "shadowed entry", ITaskContext::LOAD_PACKAGE, c));
  submit(task_for("pkg/none.txt", "missing entry", ITaskContext::LOAD_PACKAGE, c));
  ASSERT_TRUE(c->wait(3));
  const auto done = c->done();
  EXPECT_EQ(done[0].data, "from the package");
  EXPECT_TRUE(done[0].terminated);
  EXPECT_EQ(done[1].data, "stored copy of b");
  EXPECT_TRUE(done[1].terminated);
  EXPECT_EQ(done[2].succeed, 0);
  EXPECT_FALSE(done[2].hasData);
  c->release();

  qztest::TempFolder out;
  engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
  // Entry names are below the package's "assets/" prefix.
  EXPECT_TRUE(files->fileExport("big.bin", out.file("big.bin").c_str()));
  const std::vector<unsigned char> copied = qztest::read_file(out.file("big.bin"));
  EXPECT_EQ(copied.size(), 100000u);
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two strings of 100000
  // characters.
  EXPECT_TRUE(std::string(copied.begin(), copied.end()) == std::string(100000, 'z'));
  // Nothing to copy is a failure, and no file is made.
  EXPECT_FALSE(files->fileExport("none.bin", out.file("none.bin").c_str()));
  EXPECT_TRUE(qztest::read_file(out.file("none.bin")).empty());
  EXPECT_FALSE(files->fileExport(nullptr, out.file("x").c_str()));
  EXPECT_FALSE(files->fileExport("pkg/a.txt", nullptr));
  EXPECT_FALSE(files->fileExport("pkg/a.txt", (out.path() + "no/such/folder/a.txt").c_str()));
  // A plain FileUtils has no package opened on it, so it refuses even an entry that the
  // application package does hold.
  engine::FileUtils plain;
  EXPECT_FALSE(plain.fileExport("pkg/a.txt", out.file("plain.txt").c_str()));
}

TEST(AsyncWorker, TasksWithoutTargetAreReadAndReleased) {
  qztest::TempFolder tmp;
  ASSERT_TRUE(qztest::write_file(tmp.file("a"), "abc"));
  engine::Object* user = new engine::Object;
  ITaskContext* task = task_for(tmp.file("a"), "no target", ITaskContext::LOAD_FILE, nullptr);
  task->m_pUserObject = user;
  task->retain();  // ours, to watch the worker's go
  submit(task);
  // The task's count starts at 1 from new, the retain makes it 2, and submit() takes one away.
  // Once the worker's own references are gone, 1 is left, which is ours.
  eventually([&] {
    engine::AutoreleasePool::sharedPool()->clear();
    return task->retainCount() == 1 && user->retainCount() == 1;
  });
  EXPECT_EQ(task->retainCount(), 1u);
  EXPECT_EQ(user->retainCount(), 1u);
  EXPECT_EQ(task->m_btSucceed, 1);
  task->release();
  user->release();
}

TEST(AsyncWorker, CloseAndRestart) {
  QZAsyncWorker* worker = QZAsyncWorker::shareInstance();
  worker->close();
  // With the thread stopped, an empty queue answers -1 here.
  EXPECT_EQ(do_async_load_process(), -1);
  Collector* c = new Collector;
  submit(task_for("", "after restart", ITaskContext::LOAD_FILE, c));  // starts a new thread
  ASSERT_TRUE(c->wait(1));
  EXPECT_EQ(c->done()[0].succeed, 1);
  worker->close();
  c->release();
}

// A process that returns from main while the worker's thread still runs
// ends, by itself and within the time-out: an idle worker is woken and
// stopped, a completion in progress ends first.
TEST(AsyncWorker, ProcessExitsWhileTheThreadRuns) {
  struct Case {
    const char* mode;
    const char* output;
  };
  const Case cases[] = {{"idle", ""}, {"busy", "finished\n"}};
  for (const Case& c : cases) {
    const qztest::ProgramResult r = qztest::runProgram({QZ_WORKER_EXIT_HELPER, c.mode}, "");
    EXPECT_FALSE(r.timedOut) << c.mode << ": the process did not end";
    // The helper returns 2 for a bad mode and 3 when the worker did not get far enough in time, so
    // 0 also shows that the intended state was reached before main returned.
    EXPECT_EQ(r.exitCode, 0) << c.mode;
    // In busy mode main returns soon after the callback has set g_started, and the callback writes
    // its text about 300 ms later, so the text shows that the exit waited for it.
    EXPECT_EQ(r.out, c.output) << c.mode;
  }
}

}  // namespace
