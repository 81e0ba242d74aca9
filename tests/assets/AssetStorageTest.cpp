// The storage facade: switching on, the scheme rule, the cached version and
// the store-first read. The facade is switched on once per process, so the
// steps run in order inside one test.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/storage/AssetStorage.h"
#include "common/storage/Sqlite3Storage.h"
#include "platform/engine/FileUtils.h"
#include "tests/support/AssetFixtures.h"

namespace {

int g_statements = 0;
int count_statement(unsigned, void*, void*, void*) {
  ++g_statements;
  return 0;
}

// Counts the statements SQLite runs on the default storage's connections
// (the one that writes and the one that reads).
void trace_default_storage() {
  DBHandlePtr h = Sqlite3Storage::shareInstance()->getDBHandle(nullptr, false);
  ASSERT_TRUE(h);
  sqlite3_trace_v2(h->getDB(), SQLITE_TRACE_STMT, count_statement, nullptr);
  sqlite3_trace_v2(h->getReadDB(), SQLITE_TRACE_STMT, count_statement, nullptr);
}

bool put(const std::string& path, const std::string& content) {
  DBFileInfo info;
  info.file_name = path;
  info.data_len = static_cast<uint32_t>(content.size());
  DBMetaData meta{reinterpret_cast<unsigned char*>(const_cast<char*>(content.data())),
                  static_cast<uint32_t>(content.size())};
  return AssetStorage::shareInstance()->saveFileToStorage(AssetPath("self://" + path), info, &meta);
}

std::string engine_read(const char* name) {
  unsigned long size = 0;
  unsigned char* data = engine::FileUtils::sharedFileUtils()->getFileData(name, "rb", &size);
  std::string out = data ? std::string(reinterpret_cast<char*>(data), size) : std::string("<miss>");
  delete[] data;
  return out;
}

std::string through_store(const char* name, bool& hit) {
  uint32_t size = 99;
  unsigned char* data = AssetStorage::shareInstance()->readThroughStore(name, &size);
  hit = data != nullptr;
  std::string out = data ? std::string(reinterpret_cast<char*>(data), size) : std::string();
  if (!data) {
    EXPECT_EQ(size, 0u);
  }
  delete[] data;
  return out;
}

TEST(AssetStorageFacade, SwitchOnSchemeRuleVersionAndStoreFirstReads) {
  qztest::TempFolder tmp;
  AssetStorage* facade = AssetStorage::shareInstance();
  Sqlite3Storage* store = Sqlite3Storage::shareInstance();
  const std::string db = tmp.file("master.spk");

  // Disk files of the same names as stored assets, found through the
  // search path.
  const std::string disk = tmp.path() + "disk/";
  ASSERT_TRUE(qztest::make_folder(disk + "ui/"));
  ASSERT_TRUE(qztest::make_folder(disk + "map/"));
  ASSERT_TRUE(qztest::write_file(disk + "ui/bg.png", std::string("disk bg")));
  ASSERT_TRUE(qztest::write_file(disk + "ui/only_disk.png", std::string("only on disk")));
  ASSERT_TRUE(qztest::write_file(disk + "map/1.png", std::string("disk map")));
  engine::FileUtils::sharedFileUtils()->setSearchPaths({disk});
  EXPECT_EQ(engine_read("ui/bg.png"), "disk bg");  // no store yet

  // A missing storage file: false, still off, the default path is set and
  // no file is created.
  EXPECT_FALSE(facade->initial(db.c_str()));
  EXPECT_FALSE(facade->isActiving());
  EXPECT_EQ(store->getDefaultStorage(), db);
  EXPECT_TRUE(qztest::read_file(db).empty());
  bool hit = true;
  through_store("ui/bg.png", hit);
  EXPECT_FALSE(hit);

  // Prepare the file the way the packer does: schemes, version, assets.
  ASSERT_TRUE(put("ui/bg.png", "background"));
  ASSERT_TRUE(put("ui/empty.txt", ""));
  ASSERT_TRUE(put("map/1.png", "map one"));
  ASSERT_TRUE(put("a.png", "top level"));
  ASSERT_TRUE(store->saveFileSchemes(nullptr, {"ui"}));
  ASSERT_TRUE(facade->setStorageVersionMD5("11111111111111111111111111111111"));
  store->flush();

  ASSERT_TRUE(facade->initial(db.c_str()));
  EXPECT_TRUE(facade->isActiving());
  EXPECT_TRUE(facade->isStoreTarget("ui/x.png"));
  EXPECT_FALSE(facade->isStoreTarget("map/1.png"));
  EXPECT_FALSE(facade->isStoreTarget("a.png"));

  EXPECT_EQ(through_store("ui/bg.png", hit), "background");
  EXPECT_TRUE(hit);
  EXPECT_EQ(through_store("ui/empty.txt", hit), "");
  EXPECT_TRUE(hit);

  // The engine's reads ask the store first: a stored asset shadows the
  // disk file of the same name; a miss falls back to the disk.
  EXPECT_EQ(engine_read("ui/bg.png"), "background");
  EXPECT_EQ(engine_read("ui/empty.txt"), "");
  EXPECT_EQ(engine_read("ui/only_disk.png"), "only on disk");

  // Outside the listed schemes nothing reaches SQLite.
  trace_default_storage();
  g_statements = 0;
  through_store("map/1.png", hit);
  EXPECT_FALSE(hit);
  EXPECT_EQ(facade->getFileSize(AssetPath("self://map/1.png")), 0u);
  EXPECT_FALSE(facade->existFile(AssetPath("self://a.png")));
  uint32_t sum = 0;
  EXPECT_FALSE(facade->getFileVersionInfo(AssetPath("self://map/1.png"), sum));
  EXPECT_FALSE(facade->deleteFileFromStorage(AssetPath("self://map/1.png")));
  EXPECT_EQ(engine_read("map/1.png"), "disk map");
  EXPECT_EQ(engine_read("../outside"), "<miss>");
  EXPECT_EQ(g_statements, 0);
  EXPECT_EQ(facade->getFileSize(AssetPath("self://ui/bg.png")), 10u);
  EXPECT_GT(g_statements, 0);

  // The cached version stays what `initial` read; the file has the newer one.
  ASSERT_TRUE(facade->setStorageVersionMD5("22222222222222222222222222222222"));
  std::string version;
  EXPECT_TRUE(facade->getStorageVersionMD5(version));
  EXPECT_EQ(version, "11111111111111111111111111111111");
  EXPECT_TRUE(facade->getStorageVersionMD5(version, db.c_str()));
  EXPECT_EQ(version, "22222222222222222222222222222222");

  // A second initial appends the schemes: "/" makes top-level names stored.
  ASSERT_TRUE(store->saveFileSchemes(nullptr, {"/"}));
  ASSERT_TRUE(facade->initial(db.c_str()));
  EXPECT_EQ(through_store("a.png", hit), "top level");
  EXPECT_TRUE(hit);
  EXPECT_TRUE(facade->getStorageVersionMD5(version));
  EXPECT_EQ(version, "22222222222222222222222222222222");
  store->flush();
}

}  // namespace
