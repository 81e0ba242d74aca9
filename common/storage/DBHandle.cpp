/*
 * Reads and writes the records and contents of one storage file. Batched saves are bound at once
 * but queued, and run in one transaction when a limit is reached, on a flush, on destruction or
 * when a read needs a queued key. Immediate saves and deletes use the writer's connection under
 * m_mutex; reads use the read connection under m_readLock, or share the writer's when there is
 * none. The pending key set tells reads when they must flush first. Where locks nest, m_mutex is
 * taken before m_readLock or m_pendingMutex.
 */
#include "common/storage/DBHandle.h"

#include <sqlite3.h>

#include <cstring>

#include "common/archive/BlockCrypt.h"
#include "common/storage/Sqlite3Storage.h"
#include "common/storage/StorageJournal.h"

namespace {

// Indexed by CachedStatement, so both must keep the same order: entry 0 is kChecksumOfKey, entry 8
// is kWriteContent. The delete names file_info alone; the trigger made by the schema script
// removes the matching file_meta row.
const char* const kCachedSql[] = {
    "SELECT check_sum FROM file_info WHERE hash0 = :hash0 AND hash1 = :hash1 AND hash2 = :hash2;",
    "SELECT content,data_type FROM file_meta WHERE hash0 = :hash0 AND hash1 = :hash1 AND hash2 = "
    ":hash2;",
    "SELECT data_len FROM file_info WHERE hash0 = :hash0 AND hash1 = :hash1 AND hash2 = :hash2;",
    "SELECT data_len FROM file_meta WHERE hash0 = :hash0 AND hash1 = :hash1 AND hash2 = :hash2;",
    "DELETE FROM file_info WHERE hash0 = :hash0 AND hash1 = :hash1 AND hash2 = :hash2;",
    "SELECT COUNT(*) FROM file_info;",
    "SELECT * FROM file_info;",
    "INSERT OR REPLACE INTO file_info(hash0,hash1,hash2,data_len,check_sum,file_name) VALUES "
    "(?,?,?,?,?,?);",
    "INSERT OR REPLACE INTO file_meta(hash0,hash1,hash2,content,data_len,data_type) VALUES "
    "(?,?,?,?,?,?);",
};

const char kListVersionsSql[] = "SELECT hash0,hash1,hash2,check_sum FROM file_info;";
const char kWriteVersionSql[] =
    "INSERT OR REPLACE INTO own_version(check_sum,create_time) VALUES (?,?);";
const char kReadVersionSql[] = "SELECT check_sum FROM own_version;";
const char kListSchemesSql[] = "SELECT scheme_name FROM scheme_table;";
const char kWriteSchemeSql[] = "INSERT OR REPLACE INTO scheme_table(scheme_name) VALUES (?);";

// Key words, lengths, checksums and data types are stored as signed 32-bit
// integers: a word of 2^31 or more goes in as its two's-complement negative.
inline int as_signed(uint32_t v) {
  // 0xFFFFFFFF is stored as -1, and column_u32 turns it back into 4294967295.
  return static_cast<int>(static_cast<int32_t>(v));
}
inline uint32_t column_u32(sqlite3_stmt* s, int col) {
  return static_cast<uint32_t>(static_cast<int32_t>(sqlite3_column_int(s, col)));
}

std::string column_text(sqlite3_stmt* s, int col) {
  // The text is fetched before its byte count, since fetching may convert the value and change its
  // size. Using the count keeps embedded zero bytes; a NULL column gives an empty string.
  const unsigned char* text = sqlite3_column_text(s, col);
  if (!text) return std::string();
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(s, col)));
}

// For the transaction brackets of the batch writes, whose failures go unlogged.
bool exec_quiet(sqlite3* db, const char* sql) {
  char* err = nullptr;
  const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK;
  sqlite3_free(err);
  return ok;
}

PathHash column_key(sqlite3_stmt* s) {
  // Columns hash0, hash1, hash2 hold the words of kinds 1, 2 and 0.
  PathHash key;
  storage_set_key(key, column_u32(s, 2), column_u32(s, 0), column_u32(s, 1));
  return key;
}

}  // namespace

// readLock() and getReadDB() both choose by m_pReadDB, so it must not change between here and the
// destructor, or reads would run under the wrong lock.
DBHandle::DBHandle(sqlite3* db, const char* path)
    : m_pDB(db), m_pReadDB(db ? storage_open_reader(db, path) : nullptr) {}

// The order matters: the queued writes need the open writer, statements must be finalized before
// their connection closes, and SQLite can leave write-ahead mode only once the read connection is
// gone.
DBHandle::~DBHandle() {
  StorageAutoLock lock(&m_mutex);
  flushHeld();
  if (m_pReadDB) {
    StorageAutoLock read(&m_readLock);
    for (sqlite3_stmt*& s : m_arrReadCached) {
      if (s) sqlite3_finalize(s);
      s = nullptr;
    }
    sqlite3_close_v2(m_pReadDB);
  }
  for (sqlite3_stmt*& s : m_arrCached) {
    if (s) sqlite3_finalize(s);
    s = nullptr;
  }
  // Here m_pReadDB only tells that a read connection existed; it is already closed.
  if (m_pReadDB) storage_leave_journal(m_pDB);
  m_pReadDB = nullptr;
  if (m_pDB) sqlite3_close_v2(m_pDB);
  m_pDB = nullptr;
}

// A null connection gives a null statement, so callers need to test the statement only.
sqlite3_stmt* DBHandle::prepare(sqlite3* db, const char* sql) {
  if (!db) return nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

// A failed prepare leaves the slot null, so the next call tries again.
sqlite3_stmt* DBHandle::cached(CachedStatement which) {
  if (!m_arrCached[which]) m_arrCached[which] = prepare(m_pDB, kCachedSql[which]);
  return m_arrCached[which];
}

// A statement belongs to the connection that prepared it, so the read connection has its own array
// of slots.
sqlite3_stmt* DBHandle::cachedRead(CachedStatement which) {
  if (!m_pReadDB) return cached(which);
  if (!m_arrReadCached[which]) m_arrReadCached[which] = prepare(m_pReadDB, kCachedSql[which]);
  return m_arrReadCached[which];
}

// Parameters hash0, hash1 and hash2 take key words 1, 2 and 0: a key with words 0, 1, 2 = A, B, C
// is stored as (B, C, A). column_key reverses this, and the two must change together, or listed
// keys would no longer match the stored ones.
void DBHandle::bindKey(sqlite3_stmt* stmt, const PathHash& key) {
  sqlite3_bind_int(stmt, 1, as_signed(storage_key_word(key, 1)));
  sqlite3_bind_int(stmt, 2, as_signed(storage_key_word(key, 2)));
  sqlite3_bind_int(stmt, 3, as_signed(storage_key_word(key, 0)));
}

// Needed after each use of a cached statement. A SELECT that is not reset keeps its read
// transaction open, and the clearing drops SQLITE_STATIC pointers into memory the caller may free
// after the call. Column values must be read before this.
void DBHandle::done(sqlite3_stmt* stmt) {
  sqlite3_clear_bindings(stmt);
  sqlite3_reset(stmt);
}

bool DBHandle::stepImmediate(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  done(stmt);
  if (rc != SQLITE_DONE) {
    storage_log("SQL error: %d \n", rc);
    return false;
  }
  return true;
}

void DBHandle::bindRecord(sqlite3_stmt* stmt, const PathHash& key, const DBFileInfo& info,
                          void (*copy)(void*)) {
  bindKey(stmt, key);
  sqlite3_bind_int(stmt, 4, as_signed(info.data_len));
  sqlite3_bind_int(stmt, 5, as_signed(info.check_sum));
  sqlite3_bind_text(stmt, 6, info.file_name.c_str(), static_cast<int>(info.file_name.size()), copy);
}

uint32_t DBHandle::bindContent(sqlite3_stmt* stmt, const PathHash& key, const DBFileInfo& info,
                               const DBMetaData& meta, void (*copy)(void*)) {
  // Null data counts as empty whatever meta.length says: null with a length of 12 is stored as an
  // empty blob with data_len 0. Binding a null pointer would store NULL, which the content column
  // forbids.
  const uint32_t length = meta.data ? meta.length : 0;
  bindKey(stmt, key);
  // A zero-length content is an empty blob, never NULL.
  if (length == 0)
    sqlite3_bind_zeroblob(stmt, 4, 0);
  else
    sqlite3_bind_blob(stmt, 4, meta.data, static_cast<int>(length), copy);
  sqlite3_bind_int(stmt, 5, as_signed(length));
  sqlite3_bind_int(stmt, 6, as_signed(info.data_type));
  return length;
}

bool DBHandle::isPending(const PathHash& key) {
  QZAutoLock lock(&m_pendingMutex);
  return m_setPendingKeys.count(key) != 0;
}

void DBHandle::flushPending() {
  {
    // Released before the flush. storeStatement takes m_mutex and then this mutex, so waiting for
    // m_mutex while holding this one could deadlock.
    QZAutoLock lock(&m_pendingMutex);
    if (m_setPendingKeys.empty()) return;
  }
  flush();
}

// A queued key is answer enough for an existence check and forces no write; the other reads flush
// first so that they see the queued values. The flush comes before the read lock is taken because
// it needs m_mutex, which precedes m_readLock in the lock order.
bool DBHandle::findByKey(CachedStatement which, const PathHash& key, uint32_t* first) {
  if (isPending(key)) {
    if (which == kExistenceOfKey) return true;
    flush();
  }
  StorageAutoLock lock(&readLock());
  sqlite3_stmt* stmt = cachedRead(which);
  if (!stmt) return false;
  bindKey(stmt, key);
  const bool found = sqlite3_step(stmt) == SQLITE_ROW;
  if (found && first) *first = column_u32(stmt, 0);
  done(stmt);
  return found;
}

void DBHandle::execLogged(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(m_pDB, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    storage_log("SQL error: %s \n", err ? err : "");
    sqlite3_free(err);
  }
}

// After a successful commit SQLite is back in autocommit mode, so this does nothing and can follow
// each END TRANSACTION.
void DBHandle::rollbackOpen() {
  // Reads run on their own connection and never see what the writer left
  // uncommitted: no transaction stays open past a failure.
  if (m_pDB && !sqlite3_get_autocommit(m_pDB)) exec_quiet(m_pDB, "ROLLBACK TRANSACTION;");
}

void DBHandle::pendingStatus(uint32_t& keys, uint32_t& bytes) {
  {
    QZAutoLock lock(&m_pendingMutex);
    keys = static_cast<uint32_t>(m_setPendingKeys.size());
  }
  bytes = Sqlite3Storage::pendingBytes().load();
}

bool DBHandle::isPendingFile(const PathHash& key) {
  return isPending(key);
}

// Key and statement go in under both locks, so a flush on another thread finds both or neither. A
// file with content adds one key but two statements: 250 such files make 500 statements and stay
// queued, and the next statement, number 501, starts the flush. That flush runs after the locks
// are released, as it takes them itself.
void DBHandle::storeStatement(const PathHash& key, sqlite3_stmt* stmt) {
  size_t statements, keys;
  {
    StorageAutoLock lock(&m_mutex);
    QZAutoLock pending(&m_pendingMutex);
    m_setPendingKeys.insert(key);
    m_lstPending.push_back(stmt);
    statements = m_lstPending.size();
    keys = m_setPendingKeys.size();
  }
  const uint32_t bytes = Sqlite3Storage::pendingBytes().load();
  if (statements > kMaxPendingStatements || bytes >= kMaxPendingBytes) {
    storage_log("pending write file count:%d, use memory size: %d Byte.ready flush...\n",
                static_cast<int>(keys), static_cast<int>(bytes));
    flush();
  }
}

void DBHandle::flush() {
  StorageAutoLock lock(&m_mutex);
  flushHeld();
}

void DBHandle::checkpoint() {
  StorageAutoLock lock(&m_mutex);
  if (!m_pReadDB) return;  // the rollback journal leaves the main file whole
  // Holding the read lock as well means no read of this handle is in progress, which could
  // otherwise keep SQLite from copying the whole journal.
  StorageAutoLock read(&m_readLock);
  storage_checkpoint(m_pDB);
}

// Runs the queue in the order it was filled, so when a key was queued twice the later save
// replaces the earlier one. A failing statement is logged and the rest still run. The list owns
// its statements, and they are finalized here.
void DBHandle::flushHeld() {
  if (m_lstPending.empty()) return;
  // One transaction for the batch spares a separate commit for each statement.
  if (m_pDB) execLogged("BEGIN TRANSACTION;");
  for (sqlite3_stmt* stmt : m_lstPending) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) storage_log("SQL error: %d \n", rc);
    sqlite3_clear_bindings(stmt);
    sqlite3_finalize(stmt);
  }
  if (m_pDB) execLogged("END TRANSACTION;");
  rollbackOpen();
  m_lstPending.clear();
  {
    QZAutoLock lock(&m_pendingMutex);
    m_setPendingKeys.clear();
  }
  Sqlite3Storage::pendingBytes().store(0);
}

bool DBHandle::saveNow(const PathHash& key, const DBFileInfo& info, const DBMetaData* meta) {
  StorageAutoLock lock(&m_mutex);
  sqlite3_stmt* record = cached(kWriteRecord);
  sqlite3_stmt* content = meta ? cached(kWriteContent) : nullptr;
  // Both statements are prepared before the transaction begins, so this return leaves none open.
  if (!record || (meta && !content)) return false;
  char* err = nullptr;
  if (sqlite3_exec(m_pDB, "BEGIN TRANSACTION;", nullptr, nullptr, &err) != SQLITE_OK) {
    storage_log("SQL error: %s \n", err ? err : "");
    sqlite3_free(err);
    return false;
  }
  // Bound without copies: the statements run before the call returns.
  bindRecord(record, key, info, SQLITE_STATIC);
  // A failed record write stops the save before the content is written.
  bool ok = stepImmediate(record);
  if (ok && content) {
    bindContent(content, key, info, *meta, SQLITE_STATIC);
    ok = stepImmediate(content);
  }
  // One commit for the whole save; a save that failed half-way leaves
  // nothing of itself behind.
  if (ok && sqlite3_exec(m_pDB, "END TRANSACTION;", nullptr, nullptr, &err) != SQLITE_OK) {
    storage_log("SQL error: %s \n", err ? err : "");
    sqlite3_free(err);
    ok = false;
  }
  // Covers a failed statement as well as a failed commit.
  if (!ok) rollbackOpen();
  return ok;
}

// With `replace` false, a key that existFile finds, queued or stored, ends the call before
// anything is written. An immediate save uses the cached statements; a batched one prepares fresh
// statements, because each must keep its own bindings until the batch runs.
bool DBHandle::saveFileToStorage(const PathHash& key, const DBFileInfo& info,
                                 const DBMetaData* meta, bool batch, bool replace) {
  if (!replace && existFile(key)) return false;
  if (!batch) return saveNow(key, info, meta);

  // A batched statement outlives the call, so it binds copies.
  sqlite3_stmt* record = nullptr;
  {
    StorageAutoLock lock(&m_mutex);
    record = prepare(m_pDB, kCachedSql[kWriteRecord]);
    if (!record) return false;
    bindRecord(record, key, info, SQLITE_TRANSIENT);
  }
  storeStatement(key, record);
  if (!meta) return true;

  uint32_t length = 0;
  sqlite3_stmt* content = nullptr;
  {
    StorageAutoLock lock(&m_mutex);
    content = prepare(m_pDB, kCachedSql[kWriteContent]);
    if (!content) return false;
    length = bindContent(content, key, info, *meta, SQLITE_TRANSIENT);
  }
  // Counted before the statement is queued, so that the limit check in storeStatement includes
  // this content.
  Sqlite3Storage::pendingBytes().fetch_add(length);
  storeStatement(key, content);
  return true;
}

bool DBHandle::getFileMetaData(const PathHash& key, DBMetaData& out) {
  if (isPending(key)) flush();
  StorageAutoLock lock(&readLock());
  sqlite3_stmt* stmt = cachedRead(kContentOfKey);
  if (!stmt) return false;
  bindKey(stmt, key);
  if (sqlite3_step(stmt) != SQLITE_ROW) {
    done(stmt);
    return false;
  }
  const int bytes = sqlite3_column_bytes(stmt, 0);
  const void* blob = sqlite3_column_blob(stmt, 0);
  // SQLite returns a null pointer for an empty blob, so a null or empty content becomes length 0
  // and skips the copy.
  const uint32_t length = bytes > 0 && blob ? static_cast<uint32_t>(bytes) : 0;
  // One byte more, always zero, as the engine's reads give: text contents
  // end in a terminator, and an empty content is a block too.
  unsigned char* copy = new unsigned char[static_cast<size_t>(length) + 1];
  if (length) std::memcpy(copy, blob, length);
  copy[length] = 0;
  // Data type 1: the whole words are encrypted, up to three trailing bytes
  // are stored as they are.
  if (column_u32(stmt, 1) == 1) block_decrypt(copy, length / 4, Sqlite3Storage::contentKey());
  done(stmt);
  out.data = copy;
  out.length = length;
  return true;
}

bool DBHandle::getFileChecksum(const PathHash& key, uint32_t& out) {
  return findByKey(kChecksumOfKey, key, &out);
}

// Gives the data_len recorded in file_info by the save, not the measured size of the content; a
// missing record also gives 0.
uint32_t DBHandle::getFileSize(const PathHash& key) {
  uint32_t length = 0;
  return findByKey(kLengthOfKey, key, &length) ? length : 0;
}

// Apart from queued keys this looks in file_meta, so a stored record without content does not
// count as existing, though its size and checksum can be read.
bool DBHandle::existFile(const PathHash& key) {
  return findByKey(kExistenceOfKey, key, nullptr);
}

uint32_t DBHandle::getFileCount() {
  flushPending();
  StorageAutoLock lock(&readLock());
  sqlite3_stmt* stmt = cachedRead(kCountOfRecords);
  if (!stmt) return 0;
  const uint32_t count = sqlite3_step(stmt) == SQLITE_ROW ? column_u32(stmt, 0) : 0;
  done(stmt);
  return count;
}

// Appends to `out` without clearing it, which lets several files be listed into one vector. The
// caller owns the records, including those already added when false is returned. data_type keeps
// its default of 0, as file_info has no such column.
bool DBHandle::listFileInfo(std::vector<DBFileInfo*>& out) {
  flushPending();
  StorageAutoLock lock(&readLock());
  sqlite3_stmt* stmt = cachedRead(kListOfRecords);
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    DBFileInfo* info = new DBFileInfo;
    // Columns are read by position from a SELECT *, so they depend on the column order in the
    // schema script.
    info->key = column_key(stmt);
    info->data_len = column_u32(stmt, 3);
    info->check_sum = column_u32(stmt, 4);
    info->file_name = column_text(stmt, 5);
    out.push_back(info);
  }
  done(stmt);
  return rc == SQLITE_DONE;
}

// Entries already in the map are deleted and replaced when their key turns up again, so the values
// passed in must come from new or be null.
bool DBHandle::listFileVersion(std::map<PathHash, DBFileVersion*>& out) {
  flushPending();
  StorageAutoLock lock(&readLock());
  sqlite3_stmt* stmt = prepare(getReadDB(), kListVersionsSql);
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    DBFileVersion* version = new DBFileVersion;
    version->key = column_key(stmt);
    version->check_sum = column_u32(stmt, 3);
    auto placed = out.emplace(version->key, version);
    if (!placed.second) {
      // A second row under one key (a file not made by this store).
      delete placed.first->second;
      placed.first->second = version;
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

bool DBHandle::deleteFileFromStorage(const PathHash& key) {
  StorageAutoLock lock(&m_mutex);
  // A queued key is refused, not flushed. As m_mutex is held, no save can be queued between this
  // check and the delete.
  if (isPending(key)) return false;
  sqlite3_stmt* stmt = cached(kDeleteByKey);
  if (!stmt) return false;
  bindKey(stmt, key);
  // A key without a row also ends in SQLITE_DONE, so true does not prove that something was
  // removed.
  const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
  done(stmt);
  return ok;
}

bool DBHandle::deleteFileBatch(const std::vector<PathHash>& keys) {
  if (keys.empty()) return false;
  StorageAutoLock lock(&m_mutex);
  // Queued saves are written first; otherwise a later flush would bring back keys deleted here.
  flushHeld();
  if (!m_pDB) return false;
  exec_quiet(m_pDB, "BEGIN TRANSACTION;");
  sqlite3_stmt* stmt = cached(kDeleteByKey);
  if (stmt) {
    for (const PathHash& key : keys) {
      bindKey(stmt, key);
      sqlite3_step(stmt);
      done(stmt);
    }
  }
  const bool ended = exec_quiet(m_pDB, "END TRANSACTION;");
  rollbackOpen();
  return stmt && ended;
}

// The single INSERT needs no transaction bracket, since SQLite commits it by itself.
bool DBHandle::saveStorageChecksum(const std::string& text) {
  char stamp[64] = {0};
  storage_local_time(stamp, sizeof stamp);
  StorageAutoLock lock(&m_mutex);
  sqlite3_stmt* stmt = prepare(m_pDB, kWriteVersionSql);
  if (!stmt) return false;
  sqlite3_bind_text(stmt, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 2, stamp, -1, SQLITE_TRANSIENT);
  const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_finalize(stmt);
  return ok;
}

// Each row overwrites the one before, so the last row read counts. An empty table leaves `out` as
// it was and still returns true.
bool DBHandle::getStorageChecksum(std::string& out) {
  StorageAutoLock lock(&readLock());
  sqlite3_stmt* stmt = prepare(getReadDB(), kReadVersionSql);
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out = column_text(stmt, 0);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

// Appends to `out`; names read before an error stay in it although the result is false.
bool DBHandle::listFileSchemes(std::vector<std::string>& out) {
  StorageAutoLock lock(&readLock());
  sqlite3_stmt* stmt = prepare(getReadDB(), kListSchemesSql);
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out.push_back(column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

// Adds the names to those already stored and removes none. One statement serves all names, reset
// by done() between them; an empty list returns false without touching the file.
bool DBHandle::saveFileSchemes(const std::vector<std::string>& names) {
  if (names.empty()) return false;
  StorageAutoLock lock(&m_mutex);
  if (!m_pDB) return false;
  exec_quiet(m_pDB, "BEGIN TRANSACTION;");
  sqlite3_stmt* stmt = prepare(m_pDB, kWriteSchemeSql);
  if (stmt) {
    for (const std::string& name : names) {
      sqlite3_bind_text(stmt, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_step(stmt);
      done(stmt);
    }
    sqlite3_finalize(stmt);
  }
  const bool ended = exec_quiet(m_pDB, "END TRANSACTION;");
  rollbackOpen();
  return stmt && ended;
}
