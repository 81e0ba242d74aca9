// How the asset store commits: one transaction per save, a save reported
// done survives the process's crash, a copy of the main file after the
// store's flush carries every save, reads run while a save commits, and a
// folder where the write-ahead journal cannot live still has a store.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/storage/Sqlite3Storage.h"
#include "tests/assets/StoreFaultVfs.h"
#include "tests/assets/StoreTestFiles.h"
#include "tests/support/AssetFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

Sqlite3Storage* store() {
  return Sqlite3Storage::shareInstance();
}

std::string content_of(int i) {
  return "content " + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 100, 'c');
}

using qztest::store_read;
using qztest::store_save;

bool exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

using PlainOpen = qztest::RawStorageDB;

class StoreJournal : public qztest::DefaultStorageTest {};

int count_commit(void* count) {
  ++*static_cast<int*>(count);
  return 0;
}

TEST_F(StoreJournal, EverySaveIsOneTransaction) {
  ASSERT_TRUE(store_save("ui/first.png", "first"));
  DBHandlePtr handle = store()->getDBHandle(nullptr, false);
  ASSERT_TRUE(handle);
  int commits = 0;
  sqlite3_commit_hook(handle->getDB(), count_commit, &commits);

  ASSERT_TRUE(store_save("ui/a.png", "a"));  // record and content
  EXPECT_EQ(commits, 1);
  ASSERT_TRUE(store_save("ui/a.png", "again"));  // replacing both rows
  EXPECT_EQ(commits, 2);
  DBFileInfo info;
  info.file_name = "ui/record-only.png";
  ASSERT_TRUE(
      store()->saveFileToStorage(AssetPath("self://ui/record-only.png"), info, nullptr, false));
  EXPECT_EQ(commits, 3);
  // A batch of ten saves is one transaction too.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(store_save("ui/b" + std::to_string(i), "b", true));
  EXPECT_EQ(commits, 3);
  handle->flush();
  EXPECT_EQ(commits, 4);
  sqlite3_commit_hook(handle->getDB(), nullptr, nullptr);
  EXPECT_EQ(store_read("ui/a.png"), "again");
  EXPECT_EQ(store_read("ui/b9"), "b");
}

// A child process saves and dies without closing anything; the parent finds
// every save that was reported done.
TEST_F(StoreJournal, ASaveReportedDoneSurvivesTheProcessCrashing) {
  struct Case {
    const char* how;
    bool kill;  // SIGKILL, else _exit
  };
  for (const Case& c : {Case{"_exit", false}, Case{"SIGKILL", true}}) {
    SCOPED_TRACE(c.how);
    const std::string db = m_tmp.file(std::string("crash-") + c.how + ".spk");
    store()->flush();  // the child inherits no open connection
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = store()->setDefaultStorage(db.c_str());
      for (int i = 0; i < 20; ++i) ok = store_save("ui/c" + std::to_string(i), content_of(i)) && ok;
      // Batched saves count as done once the batch ran.
      for (int i = 20; i < 30; ++i)
        ok = store_save("ui/c" + std::to_string(i), content_of(i), true) && ok;
      if (DBHandlePtr h = store()->getDBHandle(nullptr, false)) h->flush();
      ok = store()->setStorageVersionMD5(nullptr, "0123456789abcdef0123456789abcdef") && ok;
      if (c.kill) raise(SIGKILL);
      _exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.kill) {
      ASSERT_TRUE(WIFSIGNALED(status));
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(exists(db + "-wal"));  // the saves since the file was opened
    ASSERT_TRUE(store()->setDefaultStorage(db.c_str()));
    for (int i = 0; i < 30; ++i)
      EXPECT_EQ(store_read("ui/c" + std::to_string(i)), content_of(i)) << i;
    std::string version;
    EXPECT_TRUE(store()->getStorageVersionMD5(nullptr, version));
    EXPECT_EQ(version, "0123456789abcdef0123456789abcdef");
    store()->flush();
  }
}

// The store's flush is the step before its file is copied or exported: the
// main file alone then holds every save, also while another thread still
// uses the file (its handle stays open), and once the store has closed it
// the file is a plain SQLite database any connection opens, read-only too.
TEST_F(StoreJournal, TheMainFileAloneCarriesEverySaveAfterTheFlush) {
  ASSERT_TRUE(store_save("ui/0", content_of(0)));
  DBHandlePtr held = store()->getDBHandle(nullptr, false);
  ASSERT_TRUE(held);
  for (int i = 1; i < 40; ++i)
    ASSERT_TRUE(store_save("ui/" + std::to_string(i), content_of(i), i >= 20));
  ASSERT_TRUE(store()->setStorageVersionMD5(nullptr, "fedcba9876543210fedcba9876543210"));
  store()->flush();
  ASSERT_EQ(store()->getDBHandle(nullptr, false).get(), held.get());  // still open

  // Copied as a user copies a file: the main file, nothing beside it.
  const std::string copy = m_tmp.file("copy/master.spk");
  ASSERT_TRUE(qztest::make_folder(m_tmp.file("copy/")));
  ASSERT_TRUE(qztest::write_file(copy, qztest::read_file(m_db)));
  {
    PlainOpen plain(copy, SQLITE_OPEN_READONLY);
    ASSERT_TRUE(plain.opened());
    EXPECT_EQ(plain.text("SELECT COUNT(*) FROM file_info"), "40");
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(plain.content("ui/" + std::to_string(i)), content_of(i)) << i;
    EXPECT_EQ(plain.text("SELECT check_sum FROM own_version"), "fedcba9876543210fedcba9876543210");
  }

  held.reset();
  store()->flush();  // closes the file
  EXPECT_FALSE(exists(m_db + "-wal"));
  EXPECT_FALSE(exists(m_db + "-shm"));
  {
    PlainOpen plain(m_db);
    ASSERT_TRUE(plain.opened());
    EXPECT_EQ(plain.text("PRAGMA journal_mode"), "delete");
    EXPECT_EQ(plain.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(plain.content("ui/39"), content_of(39));
  }
  // Reopened by the store, the file serves its contents again.
  EXPECT_EQ(store_read("ui/39"), content_of(39));
}

// A writer held inside its commit (the commit hook waits) does not keep a
// reader out: the reader's reads of stored assets complete meanwhile.
TEST_F(StoreJournal, ReadsCompleteWhileASaveCommits) {
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(store_save("ui/r" + std::to_string(i), content_of(i)));
  DBHandlePtr handle = store()->getDBHandle(nullptr, false);
  ASSERT_TRUE(handle);

  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool writerInside = false;
    int reads = 0;
  } gate;
  const int kReads = 200;
  const auto kTimeOut = std::chrono::seconds(10);
  sqlite3_commit_hook(
      handle->getDB(),
      [](void* ctx) {
        Gate* g = static_cast<Gate*>(ctx);
        std::unique_lock<std::mutex> lock(g->mutex);
        g->writerInside = true;
        g->changed.notify_all();
        g->changed.wait_for(lock, std::chrono::seconds(10), [g] { return g->reads >= 200; });
        return 0;
      },
      &gate);

  bool saved = false;
  std::thread writer([&] { saved = store_save("ui/written.png", "written"); });
  {
    std::unique_lock<std::mutex> lock(gate.mutex);
    ASSERT_TRUE(gate.changed.wait_for(lock, kTimeOut, [&] { return gate.writerInside; }));
  }
  // Two readers, as the main thread and the file worker read.
  std::vector<int> wrong(2, 0);
  auto reader = [&](int which) {
    const auto until = std::chrono::steady_clock::now() + kTimeOut;
    while (std::chrono::steady_clock::now() < until) {
      int done = 0;
      {
        std::lock_guard<std::mutex> lock(gate.mutex);
        done = gate.reads;
      }
      if (done >= kReads) return;
      const int i = which * 5 + done % 5;
      if (store_read("ui/r" + std::to_string(i)) != content_of(i))
        ++wrong[static_cast<size_t>(which)];
      std::lock_guard<std::mutex> lock(gate.mutex);
      ++gate.reads;
      gate.changed.notify_all();
    }
  };
  std::thread second(reader, 1);
  reader(0);
  second.join();
  int readsWhileInside = 0;
  {
    std::lock_guard<std::mutex> lock(gate.mutex);
    readsWhileInside = gate.reads;
  }
  writer.join();
  sqlite3_commit_hook(handle->getDB(), nullptr, nullptr);
  EXPECT_GE(readsWhileInside, kReads);
  EXPECT_EQ(wrong, (std::vector<int>{0, 0}));
  EXPECT_TRUE(saved);
  EXPECT_EQ(store_read("ui/written.png"), "written");
}

// Where the write-ahead journal cannot live the store says so in a log
// line and keeps the rollback journal, and the file stays a plain database:
// in a read-only folder reads work and saves fail (each with its log line),
// as without the journal; where the journal's index cannot be mapped saves
// and reads both work. Where the disk is full for the journal's writes,
// saves fail with their log line and what is stored is still served.
TEST_F(StoreJournal, AFolderWithoutRoomForTheJournal) {
  ASSERT_TRUE(store_save("ui/before.png", "stored before"));
  store()->flush();
  struct Case {
    qztest::StoreFaultVfs::Fault fault;
    const char* name;
    bool rollbackJournal;  // the write-ahead journal refused
    bool saves;
  };
  const Case cases[] = {
      {qztest::StoreFaultVfs::kNoNewFiles, "read-only folder", true, false},
      {qztest::StoreFaultVfs::kNoSharedMemory, "no room for -shm", true, true},
      {qztest::StoreFaultVfs::kJournalWritesFull, "disk full", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZLogCapture capture;
    {
      qztest::StoreFaultVfs vfs(c.fault);
      EXPECT_EQ(store_read("ui/before.png"), "stored before");
      EXPECT_EQ(store_save("ui/during.png", "saved during"), c.saves);
      bool hit = false;
      const std::string during = store_read("ui/during.png", &hit);
      EXPECT_EQ(hit, c.saves);
      if (c.saves) {
        EXPECT_EQ(during, "saved during");
      }
      EXPECT_EQ(store_read("ui/before.png"), "stored before");
      store()->flush();  // closed while the faulty file system is in place
    }
    EXPECT_EQ(capture.contains("ANDROID_D", "keeps the rollback journal"), c.rollbackJournal);
    EXPECT_EQ(capture.contains("ANDROID_D", "SQL error"), !c.saves);
    PlainOpen plain(m_db, SQLITE_OPEN_READONLY);
    ASSERT_TRUE(plain.opened());
    EXPECT_EQ(plain.text("PRAGMA journal_mode"), "delete");
    EXPECT_EQ(plain.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(plain.content("ui/before.png"), "stored before");
    EXPECT_EQ(plain.content("ui/during.png"), c.saves ? "saved during" : "<none>");
    EXPECT_TRUE(store()->deleteFileFromStorage(AssetPath("self://ui/during.png")));
    store()->flush();
  }
}

}  // namespace
