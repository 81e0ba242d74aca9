// The store's tests' own default storage file, and saves into it and
// reads from it by path text under "self://" (content as text, checksum 7).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "common/storage/Sqlite3Storage.h"
#include "tests/support/AssetFixtures.h"

namespace qztest {

inline bool store_save(const std::string& path, const std::string& content, bool batch = false,
                       uint32_t type = 0) {
  DBFileInfo info;
  info.key = PathHash(path);
  info.file_name = path;
  info.data_len = static_cast<uint32_t>(content.size());
  info.check_sum = 7;
  info.data_type = type;
  DBMetaData meta{reinterpret_cast<unsigned char*>(const_cast<char*>(content.data())),
                  static_cast<uint32_t>(content.size())};
  return Sqlite3Storage::shareInstance()->saveFileToStorage(AssetPath("self://" + path), info,
                                                            &meta, batch);
}

// The content, empty on a miss; `hit` tells which.
inline std::string store_read(const std::string& path, bool* hit = nullptr) {
  DBMetaData meta;
  const bool found =
      Sqlite3Storage::shareInstance()->getFileMetaData(AssetPath("self://" + path), meta);
  if (hit) *hit = found;
  std::string out;
  if (found) out.assign(reinterpret_cast<char*>(meta.data), meta.length);
  delete[] meta.data;
  return out;
}

// A plain SQLite connection of the test's own to a storage file, for
// checking what the store wrote through its tables alone.
class RawStorageDB {
 public:
  explicit RawStorageDB(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
    m_bOpened = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) == SQLITE_OK;
  }
  ~RawStorageDB() { sqlite3_close(m_db); }
  RawStorageDB(const RawStorageDB&) = delete;
  RawStorageDB& operator=(const RawStorageDB&) = delete;

  bool opened() const { return m_bOpened; }
  // The first column of the first row; -999999 without a row.
  long long scalar(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    long long v = -999999;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
  }
  // The same as text; "<none>" without a row, "<null>" for NULL.
  std::string text(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::string v = "<none>";
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      v = t ? std::string(reinterpret_cast<const char*>(t),
                          static_cast<size_t>(sqlite3_column_bytes(s, 0)))
            : "<null>";
    }
    sqlite3_finalize(s);
    return v;
  }
  // The stored content of the asset of that path text.
  std::string content(const std::string& path) {
    return text(
        "SELECT content FROM file_meta JOIN file_info USING (hash0,hash1,hash2) "
        "WHERE file_name = '" +
        path + "'");
  }
  bool exec(const std::string& sql) {
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }

 private:
  sqlite3* m_db = nullptr;
  bool m_bOpened = false;
};

// A fixture whose default storage is "master.spk" in a fresh folder (not
// made yet); every storage file is closed before and after each test.
class DefaultStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_db = m_tmp.file("master.spk");
    Sqlite3Storage::shareInstance()->flush();
    ASSERT_TRUE(Sqlite3Storage::shareInstance()->setDefaultStorage(m_db.c_str()));
  }
  void TearDown() override { Sqlite3Storage::shareInstance()->flush(); }
  TempFolder m_tmp;
  std::string m_db;
};

}  // namespace qztest
