// The asset store on real SQLite files: schema, key encoding, trigger,
// batches, contents, versions, schemes, routing and threads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/storage/Sqlite3Storage.h"
#include "tests/assets/StoreFaultVfs.h"
#include "tests/assets/StoreTestFiles.h"
#include "tests/support/AssetFixtures.h"

namespace {

using RawDB = qztest::RawStorageDB;

DBFileInfo record(const std::string& path, uint32_t len, uint32_t sum, uint32_t type = 0) {
  DBFileInfo info;
  info.key = PathHash(path);
  info.file_name = path;
  info.data_len = len;
  info.check_sum = sum;
  info.data_type = type;
  return info;
}

std::string key_where(const PathHash& k) {
  return " WHERE hash0 = " + std::to_string(static_cast<int32_t>(k.m_value.m_uHash[1])) +
         " AND hash1 = " + std::to_string(static_cast<int32_t>(k.m_value.m_uHash[2])) +
         " AND hash2 = " + std::to_string(static_cast<int32_t>(k.m_value.m_uHash[0]));
}

class AssetStore : public qztest::DefaultStorageTest {
 protected:
  static Sqlite3Storage* store() { return Sqlite3Storage::shareInstance(); }
  static bool save(const std::string& path, const std::string& content, bool batch = false,
                   uint32_t type = 0) {
    return qztest::store_save(path, content, batch, type);
  }
  static std::string read(const std::string& path, bool* hit = nullptr) {
    return qztest::store_read(path, hit);
  }
};

TEST(AssetPathTest, ParsesAndEdits) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* dir;
    const char* file;
  };
  const Case cases[] = {
      {"self://ui/main/bg.png", "self", "ui/main/", "bg.png"},
      {"a\\b.txt", "file", "a/", "b.txt"},
      {"readme", "file", "", "readme"},
      {"pack://platform/extra.spk$ui/bg.png", "pack", "platform/extra.spk$ui/", "bg.png"},
      {"self://dir/", "self", "dir/", ""},
  };
  for (const Case& c : cases) {
    AssetPath p(c.text);
    EXPECT_EQ(p.getScheme(), c.scheme) << c.text;
    EXPECT_EQ(p.getDir(), c.dir) << c.text;
    EXPECT_EQ(p.getFile(), c.file) << c.text;
  }
  AssetPath p("self://ui/bg.jpg");
  p = "";
  EXPECT_EQ(p.getDir(), "ui/");
  p.setDir("maps");
  EXPECT_EQ(p.getDir(), "maps/");
  p.setEnding(".png");
  EXPECT_EQ(p.getFile(), "bg.png");
  EXPECT_EQ(p.getEnding(), "png");
  p.setEnding("x.tar.gz");
  EXPECT_EQ(p.getFile(), "bg.gz");
  p.setEnding("");
  EXPECT_EQ(p.getFile(), "bg");
  EXPECT_EQ(p.getEnding(), "");
  EXPECT_EQ(AssetPath::createDirName("self://ui").getDir(), "ui/");
}

TEST_F(AssetStore, NewFileGetsSchemaIndexesAndTrigger) {
  ASSERT_TRUE(save("ui/a.png", "abc"));
  RawDB raw(m_db);
  for (const char* name : {"file_info", "file_meta", "scheme_table", "own_version"})
    EXPECT_EQ(
        raw.scalar(std::string("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='") +
                   name + "'"),
        1)
        << name;
  EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name IN "
                       "('hash_key','hash_key_dep')"),
            2);
  EXPECT_EQ(
      raw.scalar(
          "SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND name='deleteFileTrigger'"),
      1);
  // Deleting the record through SQL alone removes the content too.
  EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM file_meta"), 1);
  ASSERT_TRUE(raw.exec("DELETE FROM file_info"));
  EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM file_meta"), 0);
}

TEST_F(AssetStore, KeyWordsAndNumbersAreSignedThirtyTwoBitColumns) {
  // Find a path whose words cover both halves of the 32-bit range.
  std::string path;
  for (int i = 0; path.empty(); ++i) {
    const std::string candidate = "ui/sign" + std::to_string(i) + ".png";
    PathHash k(candidate);
    if (k.m_value.m_uHash[1] >= 0x80000000u && k.m_value.m_uHash[0] < 0x80000000u) path = candidate;
  }
  const PathHash key(path);
  DBFileInfo info = record(path, 0xFFFFFFF0u, 0x80000001u, 1);
  DBMetaData meta;
  ASSERT_TRUE(store()->saveFileToStorage(AssetPath("self://" + path), info, &meta, false));
  {
    RawDB raw(m_db);
    // Column hash0 holds the word of kind 1, hash1 kind 2, hash2 kind 0.
    EXPECT_EQ(raw.scalar("SELECT hash0 FROM file_info"),
              static_cast<int32_t>(key.m_value.m_uHash[1]));
    EXPECT_LT(raw.scalar("SELECT hash0 FROM file_info"), 0);
    EXPECT_EQ(raw.scalar("SELECT hash1 FROM file_info"),
              static_cast<int32_t>(key.m_value.m_uHash[2]));
    EXPECT_EQ(raw.scalar("SELECT hash2 FROM file_info"),
              static_cast<int32_t>(key.m_value.m_uHash[0]));
    EXPECT_EQ(raw.scalar("SELECT data_len FROM file_info"), -16);
    EXPECT_EQ(raw.scalar("SELECT check_sum FROM file_info"), static_cast<int32_t>(0x80000001u));
    EXPECT_EQ(raw.scalar("SELECT data_type FROM file_meta" + key_where(key)), 1);
  }
  std::map<PathHash, DBFileVersion*> versions;
  ASSERT_TRUE(store()->listFileVersion(nullptr, versions));
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_FALSE(versions.begin()->first < key || key < versions.begin()->first);
  EXPECT_EQ(versions.begin()->second->check_sum, 0x80000001u);
  for (auto& v : versions) delete v.second;
  EXPECT_EQ(store()->getFileSize(AssetPath("self://" + path)), 0xFFFFFFF0u);
  std::vector<DBFileInfo*> infos;
  ASSERT_TRUE(store()->listFileInfo(nullptr, infos));
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0]->file_name, path);
  EXPECT_EQ(infos[0]->check_sum, 0x80000001u);
  EXPECT_EQ(infos[0]->data_type, 0u);
  for (DBFileInfo* i : infos) delete i;
}

TEST_F(AssetStore, SaveReplacesAndDeleteRemovesContent) {
  ASSERT_TRUE(save("ui/a.png", "first"));
  ASSERT_TRUE(save("ui/a.png", "second!"));
  EXPECT_EQ(read("ui/a.png"), "second!");
  uint32_t sum = 0;
  EXPECT_TRUE(store()->getFileChecksum(AssetPath("self://ui/a.png"), sum));
  EXPECT_EQ(sum, 7u);
  EXPECT_TRUE(store()->existFile(AssetPath("self://ui/a.png")));
  EXPECT_TRUE(store()->deleteFileFromStorage(AssetPath("self://ui/a.png")));
  bool hit = true;
  read("ui/a.png", &hit);
  EXPECT_FALSE(hit);
  EXPECT_FALSE(store()->existFile(AssetPath("self://ui/a.png")));
  RawDB raw(m_db);
  EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM file_meta"), 0);
}

TEST_F(AssetStore, EmptyContentIsAHitOfSizeZero) {
  ASSERT_TRUE(save("ui/empty.txt", ""));
  bool hit = false;
  EXPECT_EQ(read("ui/empty.txt", &hit), "");
  EXPECT_TRUE(hit);
  RawDB raw(m_db);
  EXPECT_EQ(raw.text("SELECT typeof(content) FROM file_meta"), "blob");
  // Batched empty contents too.
  ASSERT_TRUE(save("ui/empty2.txt", "", true));
  EXPECT_EQ(read("ui/empty2.txt", &hit), "");
  EXPECT_TRUE(hit);
}

TEST_F(AssetStore, EncryptedContentIsDecryptedOnRead) {
  const std::string plain = "HELLO";  // 5 bytes: one word and a tail byte
  std::string cipher = plain;
  qztest::mpq_encrypt(reinterpret_cast<unsigned char*>(&cipher[0]), 5,
                      Sqlite3Storage::contentKey());
  ASSERT_NE(cipher.substr(0, 4), plain.substr(0, 4));
  EXPECT_EQ(cipher[4], 'O');
  ASSERT_TRUE(save("ui/enc.bin", cipher, false, 1));
  EXPECT_EQ(read("ui/enc.bin"), plain);
  ASSERT_TRUE(save("ui/plain.bin", cipher, false, 2));
  EXPECT_EQ(read("ui/plain.bin"), cipher);
  // The stored row keeps the encrypted bytes.
  RawDB raw(m_db);
  EXPECT_EQ(raw.scalar("SELECT length(content) FROM file_meta" + key_where(PathHash("ui/enc.bin"))),
            5);
  // Longer contents decrypt word by word with the running key.
  std::string big(1027, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  std::string bigCipher = big;
  qztest::mpq_encrypt(reinterpret_cast<unsigned char*>(&bigCipher[0]), 1027,
                      Sqlite3Storage::contentKey());
  ASSERT_TRUE(save("ui/big.bin", bigCipher, false, 1));
  EXPECT_EQ(read("ui/big.bin"), big);
}

TEST_F(AssetStore, PendingKeysAndBatchThresholds) {
  const std::string content(16, 'c');
  for (int i = 0; i < 250; ++i) ASSERT_TRUE(save("ui/batch" + std::to_string(i), content, true));
  uint32_t keys = 0, bytes = 0;
  store()->pendingStatus(nullptr, keys, bytes);
  EXPECT_EQ(keys, 250u);
  EXPECT_EQ(bytes, 250u * 16u);
  {
    RawDB raw(m_db);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM file_info"), 0);  // 500 statements wait
  }
  // A pending key exists already, refuses deletion, and reading it runs the batch.
  EXPECT_TRUE(store()->existFile(AssetPath("self://ui/batch3")));
  EXPECT_FALSE(store()->deleteFileFromStorage(AssetPath("self://ui/batch3")));

  // The record of the 251st asset is statement 501: the batch runs with it.
  ASSERT_TRUE(save("ui/batch250", content, true));
  store()->pendingStatus(nullptr, keys, bytes);
  EXPECT_EQ(keys, 1u);  // its content statement starts the next batch
  EXPECT_EQ(bytes, 16u);
  {
    RawDB raw(m_db);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM file_info"), 251);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM file_meta"), 250);
  }
  EXPECT_EQ(read("ui/batch250"), content);  // pending: flushed first
  store()->pendingStatus(nullptr, keys, bytes);
  EXPECT_EQ(keys, 0u);
  EXPECT_EQ(read("ui/batch3"), content);
}

TEST_F(AssetStore, FourMebibytesOfContentRunTheBatchEarly) {
  const std::string mib(1024 * 1024, 'm');
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(save("ui/mib" + std::to_string(i), mib, true));
  uint32_t keys = 0, bytes = 0;
  store()->pendingStatus(nullptr, keys, bytes);
  EXPECT_EQ(keys, 3u);
  ASSERT_TRUE(save("ui/mib3", mib, true));  // reaches 4 MiB: executed
  store()->pendingStatus(nullptr, keys, bytes);
  EXPECT_EQ(keys, 0u);
  EXPECT_EQ(bytes, 0u);
  RawDB raw(m_db);
  EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM file_meta"), 4);
}

TEST_F(AssetStore, VersionRowsAndSchemesAccumulate) {
  std::string version = "untouched";
  ASSERT_TRUE(save("ui/a.png", "x"));
  EXPECT_TRUE(store()->getStorageVersionMD5(nullptr, version));
  EXPECT_EQ(version, "untouched");
  ASSERT_TRUE(store()->setStorageVersionMD5(nullptr, "0123456789abcdef0123456789abcdef"));
  ASSERT_TRUE(store()->setStorageVersionMD5(nullptr, "fedcba9876543210fedcba9876543210"));
  EXPECT_TRUE(store()->getStorageVersionMD5(nullptr, version));
  EXPECT_EQ(version, "fedcba9876543210fedcba9876543210");
  {
    RawDB raw(m_db);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM own_version"), 2);
    const std::string stamp = raw.text("SELECT create_time FROM own_version");
    ASSERT_EQ(stamp.size(), 21u) << stamp;  // "YYYY-MM-DD, hh:mm:ss "
    EXPECT_EQ(stamp.substr(10, 2), ", ");
    EXPECT_EQ(stamp.back(), ' ');
  }
  EXPECT_FALSE(store()->saveFileSchemes(nullptr, {}));
  ASSERT_TRUE(store()->saveFileSchemes(nullptr, {"ui", "map"}));
  ASSERT_TRUE(store()->saveFileSchemes(nullptr, {"ui", "map"}));
  std::vector<std::string> names;
  ASSERT_TRUE(store()->listFileSchemes(nullptr, names));
  EXPECT_EQ(names, (std::vector<std::string>{"ui", "map", "ui", "map"}));
}

TEST_F(AssetStore, RoutingAndRefusedPaths) {
  std::string storage;
  PathHash key;
  ASSERT_TRUE(store()->parseAssetPath(AssetPath("self://a.png"), storage, key));
  EXPECT_EQ(storage, "");
  EXPECT_FALSE(key < PathHash("a.png") || PathHash("a.png") < key);
  ASSERT_TRUE(
      store()->parseAssetPath(AssetPath("pack://platform/extra.spk$ui/bg.png"), storage, key));
  EXPECT_EQ(storage, "platform/extra.spk");
  EXPECT_FALSE(key < PathHash("ui/bg.png") || PathHash("ui/bg.png") < key);
  ASSERT_TRUE(store()->parseAssetPath(AssetPath("file://x/y.png"), storage, key));
  EXPECT_EQ(storage, "x/");
  EXPECT_FALSE(key < PathHash("y.png") || PathHash("y.png") < key);

  // A second storage file through "$".
  const std::string extra = m_tmp.file("extra.spk");
  DBFileInfo info = record("ui/bg.png", 3, 1);
  DBMetaData meta{reinterpret_cast<unsigned char*>(const_cast<char*>("abc")), 3};
  ASSERT_TRUE(
      store()->saveFileToStorage(AssetPath("pack://" + extra + "$ui/bg.png"), info, &meta, false));
  EXPECT_TRUE(store()->existFile(AssetPath("pack://" + extra + "$ui/bg.png")));
  EXPECT_FALSE(store()->existFile(AssetPath("self://ui/bg.png")));

  // A folder is no storage file: reads miss and saves fail.
  const std::string folder = m_tmp.path() + "x/";
  EXPECT_EQ(store()->getFileSize(AssetPath("file://" + folder + "y.png")), 0u);
  EXPECT_FALSE(store()->saveFileToStorage(AssetPath("file://x/y.png"), info, &meta, false));

  // An empty default storage is refused, not a private temporary database.
  ASSERT_TRUE(store()->setDefaultStorage(""));
  EXPECT_FALSE(store()->saveFileToStorage(AssetPath("self://ui/a.png"), info, &meta, false));
  EXPECT_FALSE(store()->getDBHandle(nullptr, true));
  EXPECT_FALSE(store()->setDefaultStorage(std::string(256, 'p').c_str()));
  EXPECT_TRUE(store()->setDefaultStorage(std::string(255, 'p').c_str()));
  EXPECT_EQ(store()->getDefaultStorage().size(), 255u);
}

TEST_F(AssetStore, ExistingFileIsOpenedWithoutTheSchema) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_db.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE other(x);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  EXPECT_FALSE(store()->existFile(AssetPath("self://ui/a.png")));
  EXPECT_FALSE(save("ui/a.png", "x"));
  std::vector<std::string> names;
  EXPECT_FALSE(store()->listFileSchemes(nullptr, names));
  store()->flush();
  RawDB raw(m_db);
  EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='file_info'"), 0);
}

TEST(AssetStoreInfo, VersionNamesBuildAndLibrary) {
  std::string text;
  Sqlite3Storage::shareInstance()->versionInfo(text);
  EXPECT_EQ(text, std::string(SQLITE_VERSION) + "..." + sqlite3_libversion());
}

// Reads on this thread while another saves (immediate and batched) and
// flushes the registry, which closes handles the reader may be using.
TEST_F(AssetStore, ReadsWhileAnotherThreadSavesAndFlushes) {
  ASSERT_TRUE(save("ui/shared.txt", "shared content"));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) {
      save("ui/w" + std::to_string(i), std::string(512, 'w'), i % 2 == 0);
      if (i % 10 == 0) store()->flush();
    }
    done = true;
  });
  int hits = 0, reads = 0;
  for (; reads < 400 || !done; ++reads) {
    bool hit = false;
    const std::string got = read("ui/shared.txt", &hit);
    if (hit) {
      ++hits;
      EXPECT_EQ(got, "shared content");
    }
    uint32_t keys, bytes;
    store()->pendingStatus(nullptr, keys, bytes);
  }
  writer.join();
  EXPECT_EQ(hits, reads);
  store()->flush();
  // No write, immediate or batched, was lost on the way.
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(read("ui/w" + std::to_string(i)), std::string(512, 'w')) << i;
}

// A reader and a writer that both use the store without pause, on a file
// that keeps the rollback journal (one connection serves both), take turns:
// a read asked for while a save runs goes next, before the writer's next
// save, so the reader waits for the save in progress only. A save is one
// transaction of two statements (record, then content). The statements as
// they ran, in the order the store's lock let them, are told by SQLite's
// trace. Runs in the middle (the median) rather than the longest: a thread
// the system holds back a while lets the other run on.
TEST_F(AssetStore, AReaderAndAWriterTakeTurns) {
  ASSERT_TRUE(save("ui/shared.txt", "shared content"));
  store()->flush();
  qztest::StoreFaultVfs noJournalIndex(qztest::StoreFaultVfs::kNoSharedMemory);
  DBHandlePtr handle = store()->getDBHandle(nullptr, false);
  ASSERT_TRUE(handle);
  ASSERT_EQ(handle->getReadDB(), handle->getDB());
  struct Order {
    std::mutex mutex;
    std::string kinds;  // 'r' a read, 'w' a write, as they started
  } order;
  sqlite3_trace_v2(
      handle->getDB(), SQLITE_TRACE_STMT,
      [](unsigned, void* ctx, void* stmt, void*) {
        Order* o = static_cast<Order*>(ctx);
        sqlite3_stmt* s = static_cast<sqlite3_stmt*>(stmt);
        const std::string sql = sqlite3_sql(s);
        // The transaction's bounds belong to the save around them.
        if (sql.compare(0, 5, "BEGIN") == 0 || sql.compare(0, 3, "END") == 0) return 0;
        std::lock_guard<std::mutex> lock(o->mutex);
        o->kinds += sqlite3_stmt_readonly(s) ? 'r' : 'w';
        return 0;
      },
      &order);

  std::atomic<bool> stop{false};
  std::atomic<int> saves{0}, reads{0};
  std::thread writer([&] {
    while (!stop && saves < 40) {
      save("ui/w" + std::to_string(saves % 20), std::string(4096, 'w'));
      ++saves;
    }
  });
  // Bounded both ways, should one side be kept out for good.
  while (reads < 3000 && saves < 40) {
    bool hit = false;
    EXPECT_EQ(read("ui/shared.txt", &hit), "shared content");
    EXPECT_TRUE(hit);
    ++reads;
  }
  stop = true;
  writer.join();
  sqlite3_trace_v2(handle->getDB(), 0, nullptr, nullptr);
  handle.reset();
  store()->flush();  // closed while the file system without the index is in place

  std::vector<int> readRuns, writeRuns;
  {
    std::lock_guard<std::mutex> lock(order.mutex);
    // The first and the last run may be cut by the start and the end.
    for (size_t i = 0, j; i < order.kinds.size(); i = j) {
      for (j = i; j < order.kinds.size() && order.kinds[j] == order.kinds[i];) ++j;
      if (i != 0 && j != order.kinds.size())
        (order.kinds[i] == 'r' ? readRuns : writeRuns).push_back(static_cast<int>(j - i));
    }
  }
  auto median = [](std::vector<int> runs) {
    if (runs.empty()) return 1000000;
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
  };
  EXPECT_LE(median(writeRuns), 2);  // one save
  EXPECT_LE(median(readRuns), 2);
}

// A flush while another thread still uses the file's handle (held here)
// executes its pending writes at once and keeps that one connection: a
// second connection to the file would contend with it for SQLite's locks.
TEST_F(AssetStore, FlushWhileAHandleIsInUseKeepsItsOneConnection) {
  DBHandlePtr held = store()->getDBHandle(nullptr, true);
  ASSERT_TRUE(held);
  ASSERT_TRUE(save("ui/held.txt", "held", true));
  store()->flush();
  {
    RawDB raw(m_db);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM file_meta"), 1);
  }
  EXPECT_EQ(store()->getDBHandle(nullptr, false).get(), held.get());
  EXPECT_EQ(read("ui/held.txt"), "held");
  // Unused, it closes with the next flush and opens again on demand.
  std::weak_ptr<DBHandle> was = held;
  held.reset();
  store()->flush();
  EXPECT_TRUE(was.expired());
  EXPECT_EQ(read("ui/held.txt"), "held");
}

}  // namespace
