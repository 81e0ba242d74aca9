// One open storage file: its connections (one that writes and, beside it,
// one that reads while a save commits), cached statements and the batched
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
  // Takes over the writer's connection of the file at the path and opens
  // the read connection beside it (see StorageJournal.h).
  DBHandle(sqlite3* db, const char* path);
  // Executes the pending writes, finalizes the cached statements and closes
  // the connections, leaving everything in the main file.
  ~DBHandle();

  DBHandle(const DBHandle&) = delete;
  DBHandle& operator=(const DBHandle&) = delete;

  // The writer's connection.
  sqlite3* getDB() const { return m_pDB; }
  // The connection reads run on: the writer's when the file keeps the
  // rollback journal.
  sqlite3* getReadDB() const { return m_pReadDB ? m_pReadDB : m_pDB; }

  void flush();
  // Copies the write-ahead journal into the main file, so that a copy of
  // the main file alone holds every save done so far.
  void checkpoint();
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
  // The same for reads, on the read connection; call with readLock() held.
  sqlite3_stmt* cachedRead(CachedStatement which);
  StorageLock& readLock() { return m_pReadDB ? m_readLock : m_mutex; }
  static sqlite3_stmt* prepare(sqlite3* db, const char* sql);
  // A save written at once: record and content in one transaction.
  bool saveNow(const PathHash& key, const DBFileInfo& info, const DBMetaData* meta);
  // Ends a transaction the writer left open after a failure.
  void rollbackOpen();
  static void bindKey(sqlite3_stmt* stmt, const PathHash& key);
  // The record statement's or the content statement's parameters; `copy`
  // is SQLITE_STATIC or SQLITE_TRANSIENT. The content's length is returned.
  static void bindRecord(sqlite3_stmt* stmt, const PathHash& key, const DBFileInfo& info,
                         void (*copy)(void*));
  static uint32_t bindContent(sqlite3_stmt* stmt, const PathHash& key, const DBFileInfo& info,
                              const DBMetaData& meta, void (*copy)(void*));
  static void done(sqlite3_stmt* stmt);
  bool stepImmediate(sqlite3_stmt* stmt);
  bool isPending(const PathHash& key);
  // Runs the batch when a key is pending: a read of the whole file then
  // takes the writer's lock only when there is something to commit.
  void flushPending();
  // Runs a cached read of one key (takes the read lock): whether it gave a
  // row, whose first column goes to `first` when that is given.
  bool findByKey(CachedStatement which, const PathHash& key, uint32_t* first);
  void execLogged(const char* sql);

  std::list<sqlite3_stmt*> m_lstPending;
  // Keys leave it once their batch has committed, so a read that finds its
  // key here runs the batch first, and one that does not sees it written.
  std::set<PathHash> m_setPendingKeys;
  sqlite3_stmt* m_arrCached[kCachedCount] = {};
  sqlite3_stmt* m_arrReadCached[kCachedCount] = {};
  sqlite3* m_pDB;
  sqlite3* m_pReadDB;  // none: the file keeps the rollback journal
  // Serialises all use of the writer's connection, its cached statements
  // and the pending list (and of the reads, when there is no read
  // connection); handed on in the order asked, so a read waits for the
  // statement in progress only, not for every write queued after it.
  StorageLock m_mutex;
  // Serialises the read connection and its statements (the main thread and
  // the file worker read). Taken after m_mutex when both are held.
  StorageLock m_readLock;
  // Guards the pending key set alone; held for a look-up or a change only.
  QZMutex m_pendingMutex;
};
