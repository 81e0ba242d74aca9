// One open storage file: its connection, cached statements and the batched
// writes not yet executed.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/storage/DBRecords.h"
#include "common/storage/StorageDeps.h"
#include "common/storage/StorageLock.h"

struct sqlite3;
struct sqlite3_stmt;

class DBHandle {
 public:
  explicit DBHandle(sqlite3* db);
  // Executes the pending writes, finalizes the cached statements and closes
  // the connection.
  ~DBHandle();

  DBHandle(const DBHandle&) = delete;
  DBHandle& operator=(const DBHandle&) = delete;

  sqlite3* getDB() const { return m_pDB; }

  void flush();
  // Number of pending keys and the process-wide pending byte count.
  void pendingStatus(uint32_t& keys, uint32_t& bytes);
  // Takes over a prepared, bound statement to run with the next batch.
  void storeStatement(const PathHash& key, sqlite3_stmt* stmt);
  bool isPendingFile(const PathHash& key);

  bool listFileInfo(std::vector<DBFileInfo*>& out);
  bool listFileVersion(std::map<PathHash, DBFileVersion*>& out);
  bool getFileMetaData(const PathHash& key, DBMetaData& out);
  bool getFileChecksum(const PathHash& key, uint32_t& out);
  uint32_t getFileCount();
  uint32_t getFileSize(const PathHash& key);
  bool existFile(const PathHash& key);
  bool saveFileToStorage(const PathHash& key, const DBFileInfo& info, const DBMetaData* meta,
                         bool batch, bool replace);
  bool saveStorageChecksum(const std::string& text);
  bool getStorageChecksum(std::string& out);
  bool listFileSchemes(std::vector<std::string>& out);
  bool saveFileSchemes(const std::vector<std::string>& names);
  bool deleteFileBatch(const std::vector<PathHash>& keys);
  bool deleteFileFromStorage(const PathHash& key);

  // Pending statements at which a batch is executed early (a flush at 501)
  // and the pending content bytes at which it is executed early.
  static const uint32_t kMaxPendingStatements = 500;
  static const uint32_t kMaxPendingBytes = 4 * 1024 * 1024;

 private:
  enum CachedStatement {
    kChecksumOfKey,
    kContentOfKey,
    kLengthOfKey,
    kExistenceOfKey,
    kDeleteByKey,
    kCountOfRecords,
    kListOfRecords,
    kWriteRecord,
    kWriteContent,
    kCachedCount
  };

  // flush with the mutex held.
  void flushHeld();
  // Prepared on first use; call with the mutex held. Null on failure.
  sqlite3_stmt* cached(CachedStatement which);
  sqlite3_stmt* prepare(const char* sql);
  static void bindKey(sqlite3_stmt* stmt, const PathHash& key);
  static void done(sqlite3_stmt* stmt);
  bool stepImmediate(sqlite3_stmt* stmt);
  // Runs a cached statement of one key (takes the mutex): whether it gave
  // a row, whose first column goes to `first` when that is given.
  bool findByKey(CachedStatement which, const PathHash& key, uint32_t* first);
  void execLogged(const char* sql);

  std::list<sqlite3_stmt*> m_lstPending;
  std::set<PathHash> m_setPendingKeys;
  sqlite3_stmt* m_arrCached[kCachedCount] = {};
  sqlite3* m_pDB;
  // Serialises all use of the connection, the cached statements and the
  // pending writes; handed on in the order asked, so a read waits for the
  // statement in progress only, not for every write queued after it.
  StorageLock m_mutex;
};
