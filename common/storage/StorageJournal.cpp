#include "common/storage/StorageJournal.h"

#include <sqlite3.h>

#include <string>

#include "common/storage/StorageDeps.h"

namespace {

// The journal mode a "PRAGMA journal_mode" leaves, or SQLite's error text.
std::string journal_mode(sqlite3* db, const char* pragma) {
  sqlite3_stmt* stmt = nullptr;
  std::string mode;
  if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text) mode = reinterpret_cast<const char*>(text);
  } else {
    mode = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return mode;
}

// A read of the schema: the journal's index is mapped and usable.
bool reads(sqlite3* db) {
  return sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

// Whether the journal's index ("-shm") can be made beside the file: it is
// made, grown and mapped as the journal would, then removed again. A file
// on the rollback journal has no index in use.
bool index_fits(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
    return false;
  void volatile* region = nullptr;
  const int rc = file->pMethods->xShmMap(file, 0, 32 * 1024, 1, &region);
  file->pMethods->xShmUnmap(file, 1);
  return rc == SQLITE_OK && region;
}

}  // namespace

sqlite3* storage_open_reader(sqlite3* writer, const char* path) {
  // Read first: the mode of the file's header is known once it was read.
  if (reads(writer) && journal_mode(writer, "PRAGMA journal_mode;") != "wal" &&
      !index_fits(writer)) {
    storage_log("Storage file %s keeps the rollback journal: no room for the journal's index .\n",
                path);
    return nullptr;
  }
  const std::string mode = journal_mode(writer, "PRAGMA journal_mode = WAL;");
  if (mode != "wal") {
    storage_log("Storage file %s keeps the rollback journal: %s .\n", path, mode.c_str());
    return nullptr;
  }
  // Every commit is synced, as with the rollback journal.
  sqlite3_exec(writer, "PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
  sqlite3* reader = nullptr;
  const int rc = sqlite3_open_v2(path, &reader, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) sqlite3_busy_timeout(reader, kStorageBusyTimeoutMs);
  const char* failure = rc != SQLITE_OK  ? sqlite3_errstr(rc)
                        : !reads(writer) ? sqlite3_errmsg(writer)
                        : !reads(reader) ? sqlite3_errmsg(reader)
                                         : nullptr;
  if (!failure) return reader;
  storage_log("Storage file %s keeps the rollback journal: %s .\n", path, failure);
  sqlite3_close(reader);
  if (journal_mode(writer, "PRAGMA journal_mode = DELETE;") != "delete")
    storage_log("Cannot open storage file: %s .\n", sqlite3_errmsg(writer));
  return nullptr;
}

bool storage_checkpoint(sqlite3* writer) {
  const int rc =
      sqlite3_wal_checkpoint_v2(writer, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) storage_log("Cannot checkpoint storage file: %d .\n", rc);
  return rc == SQLITE_OK;
}

void storage_leave_journal(sqlite3* writer) {
  if (!storage_checkpoint(writer)) return;
  // Another process using the file keeps it in the journal: no waiting.
  sqlite3_busy_timeout(writer, 0);
  const std::string mode = journal_mode(writer, "PRAGMA journal_mode = DELETE;");
  if (mode != "delete")
    storage_log("Storage file keeps its write-ahead journal: %s .\n", mode.c_str());
}
