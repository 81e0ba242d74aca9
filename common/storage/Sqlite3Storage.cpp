/*
 * Turns asset paths into a storage file and a key, and hands each operation to the DBHandle of
 * that file. Open handles are shared through m_mapHandles, so calls on the same path use the same
 * connections and the same queue of writes. The map is searched and files are opened under
 * m_mutex, but the operation itself runs after that lock is released, kept alive by its own shared
 * pointer. `flush` writes everything out and closes the handles nobody else holds; later calls
 * open them again.
 */
#include "common/storage/Sqlite3Storage.h"

#include <sqlite3.h>

#include <cstring>

namespace {

// Run by createDB alone; an existing file is opened as it is. DBHandle's deletes rely on the
// trigger to remove the content with its record. By default SQLite does not fire delete triggers
// for INSERT OR REPLACE, so saving a record again without content keeps the content already
// stored.
const char kSchemaScript[] =
    "CREATE TABLE IF NOT EXISTS file_info("
    "hash0 INTEGER DEFAULT 0, hash1 INTEGER DEFAULT 0, hash2 INTEGER DEFAULT 0, "
    "data_len INTEGER DEFAULT 0, check_sum INTEGER DEFAULT 0, file_name TEXT DEFAULT '', "
    "PRIMARY KEY (hash0,hash1,hash2));"
    "CREATE TABLE IF NOT EXISTS file_meta("
    "hash0 INTEGER DEFAULT 0, hash1 INTEGER DEFAULT 0, hash2 INTEGER DEFAULT 0, "
    "content BLOB NOT NULL, data_len INTEGER DEFAULT 0, data_type INTEGER DEFAULT 0, "
    "PRIMARY KEY (hash0,hash1,hash2));"
    "CREATE TABLE IF NOT EXISTS scheme_table("
    "scheme_id INTEGER PRIMARY KEY AUTOINCREMENT, scheme_name TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS own_version(check_sum TEXT DEFAULT '', create_time TEXT DEFAULT "
    "'');"
    "DROP INDEX IF EXISTS 'hash_key';"
    "CREATE UNIQUE INDEX 'hash_key' ON 'file_info' (hash0 ASC, hash1 ASC, hash2 ASC);"
    "DROP INDEX IF EXISTS 'hash_key_dep';"
    "CREATE UNIQUE INDEX 'hash_key_dep' ON 'file_meta'(hash0 ASC, hash1 ASC, hash2 ASC);"
    "DROP TRIGGER IF EXISTS deleteFileTrigger;"
    "CREATE TRIGGER deleteFileTrigger AFTER DELETE ON File_info FOR EACH ROW "
    "BEGIN DELETE FROM file_meta WHERE hash0 = OLD.hash0 AND hash1 = OLD.hash1 AND hash2 = "
    "OLD.hash2; END;";

// One key for all storage files in the process; atomic because reads on several threads load it
// while it may be set.
std::atomic<uint32_t> g_contentKey{Sqlite3Storage::kDefaultContentKey};

}  // namespace

Sqlite3Storage* Sqlite3Storage::shareInstance() {
  static Sqlite3Storage instance;
  return &instance;
}

Sqlite3Storage::~Sqlite3Storage() {
  flush();
}

std::atomic<uint32_t>& Sqlite3Storage::pendingBytes() {
  static std::atomic<uint32_t> bytes{0};
  return bytes;
}

void Sqlite3Storage::setContentKey(uint32_t key) {
  g_contentKey.store(key);
}
uint32_t Sqlite3Storage::contentKey() {
  return g_contentKey.load();
}

// Null or more than 255 bytes is refused and the previous default stays. An empty path is accepted
// and means there is no default, so getDBHandle then returns null. Handles already open for the
// old default stay registered.
bool Sqlite3Storage::setDefaultStorage(const char* path) {
  if (!path || std::strlen(path) > 255) return false;
  QZAutoLock lock(&m_mutex);
  m_strDefaultStorage = path;
  return true;
}

std::string Sqlite3Storage::getDefaultStorage() {
  QZAutoLock lock(&m_mutex);
  return m_strDefaultStorage;
}

// First the version of the header compiled against, then that of the library running; the two can
// differ when SQLite is linked dynamically.
void Sqlite3Storage::versionInfo(std::string& out) {
  out = SQLITE_VERSION;
  out += "...";
  out += sqlite3_libversion();
}

DBHandle* Sqlite3Storage::createDB(const char* path) {
  if (!path || !*path) return nullptr;
  // A path ending in "/" names a folder; SQLite would drop the slash and
  // create a file of the folder's name.
  if (path[std::strlen(path) - 1] == '/') {
    storage_log("Cannot open storage file: %d .\n", SQLITE_CANTOPEN);
    return nullptr;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    storage_log("Cannot open storage file: %d .\n", rc);
    // SQLite may return a connection even when opening fails, and it must be closed; closing null
    // does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  char* err = nullptr;
  rc = sqlite3_exec(db, kSchemaScript, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    storage_log("Cannot create storage table: %d .\n", rc);
    sqlite3_free(err);
    sqlite3_close(db);
    return nullptr;
  }
  rc = sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    storage_log("Cannot create storage table: %d .\n", rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kStorageBusyTimeoutMs);
  return new DBHandle(db, path);
}

// The lock is held through the whole search and open, so two threads asking for the same file
// cannot each open it. A null path means the default storage. A failed open is not registered, so
// the next call tries again.
DBHandlePtr Sqlite3Storage::getDBHandle(const char* path, bool create) {
  QZAutoLock lock(&m_mutex);
  const std::string file = path ? std::string(path) : m_strDefaultStorage;
  if (file.empty()) return DBHandlePtr();
  const PathHash id(file);
  auto found = m_mapHandles.find(id);
  if (found != m_mapHandles.end()) return found->second;

  DBHandlePtr handle;
  if (!storage_is_file(file.c_str())) {
    // Lookups end here for a missing file, so that asking for an asset does not create an empty
    // storage.
    if (!create) return DBHandlePtr();
    handle.reset(createDB(file.c_str()));
  } else {
    sqlite3* db = nullptr;
    // Opened without the create flag: a file that vanishes after the check above gives an error,
    // not an empty database without tables.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      storage_log("Cannot open storage file: %s .\n", db ? sqlite3_errmsg(db) : "out of memory");
      sqlite3_close(db);
      return DBHandlePtr();
    }
    sqlite3_busy_timeout(db, kStorageBusyTimeoutMs);
    handle.reset(new DBHandle(db, file.c_str()));
  }
  if (handle) m_mapHandles[id] = handle;
  return handle;
}

// An empty storage stands for the default one. For "self", directory and file together form the
// key. Otherwise the first "$" splits the directory: "data/x.db$ui/" with file "a.png" gives
// storage "data/x.db" and key "ui/a.png". Without a "$" the whole directory names the storage and
// the file name alone is the key.
bool Sqlite3Storage::parseAssetPath(const AssetPath& path, std::string& storage, PathHash& key) {
  const std::string& dir = path.getDir();
  if (path.getScheme() == "self") {
    storage.clear();
    key = PathHash(dir + path.getFile());
    return true;
  }
  const std::string::size_type mark = dir.find('$');
  if (mark != std::string::npos) {
    storage = dir.substr(0, mark);
    key = PathHash(dir.substr(mark + 1) + path.getFile());
    return true;
  }
  storage = dir;
  key = PathHash(path.getFile());
  return true;
}

DBHandlePtr Sqlite3Storage::handleFor(const AssetPath& path, bool create, PathHash& key) {
  std::string storage;
  if (!parseAssetPath(path, storage, key)) return DBHandlePtr();
  return getDBHandle(storage.empty() ? nullptr : storage.c_str(), create);
}

// Null and empty both select the default storage.
DBHandlePtr Sqlite3Storage::handleForStorage(const char* storage, bool create) {
  return getDBHandle(storage && *storage ? storage : nullptr, create);
}

bool Sqlite3Storage::getFileMetaData(const AssetPath& path, DBMetaData& out) {
  PathHash key;
  // The local pointer raises the use count while the operation runs, which keeps `flush` on
  // another thread from closing the file. The methods below rely on the same.
  DBHandlePtr h = handleFor(path, false, key);
  return h && h->getFileMetaData(key, out);
}

bool Sqlite3Storage::getFileChecksum(const AssetPath& path, uint32_t& out) {
  PathHash key;
  DBHandlePtr h = handleFor(path, false, key);
  return h && h->getFileChecksum(key, out);
}

uint32_t Sqlite3Storage::getFileSize(const AssetPath& path) {
  PathHash key;
  DBHandlePtr h = handleFor(path, false, key);
  return h ? h->getFileSize(key) : 0;
}

bool Sqlite3Storage::existFile(const AssetPath& path) {
  PathHash key;
  DBHandlePtr h = handleFor(path, false, key);
  return h && h->existFile(key);
}

bool Sqlite3Storage::deleteFileFromStorage(const AssetPath& path) {
  PathHash key;
  DBHandlePtr h = handleFor(path, false, key);
  return h && h->deleteFileFromStorage(key);
}

// Creates a missing storage file, as saveFileSchemes does; the other operations here fail or
// return nothing instead. Existing records are replaced.
bool Sqlite3Storage::saveFileToStorage(const AssetPath& path, const DBFileInfo& info,
                                       const DBMetaData* meta, bool batch) {
  PathHash key;
  DBHandlePtr h = handleFor(path, true, key);
  return h && h->saveFileToStorage(key, info, meta, batch, true);
}

// The byte count covers the whole process and is given even when the storage cannot be opened; the
// key count is then 0.
void Sqlite3Storage::pendingStatus(const char* storage, uint32_t& keys, uint32_t& bytes) {
  keys = 0;
  bytes = pendingBytes().load();
  if (DBHandlePtr h = handleForStorage(storage, false)) h->pendingStatus(keys, bytes);
}

bool Sqlite3Storage::listFileSchemes(const char* storage, std::vector<std::string>& out) {
  DBHandlePtr h = handleForStorage(storage, false);
  return h && h->listFileSchemes(out);
}

bool Sqlite3Storage::saveFileSchemes(const char* storage, const std::vector<std::string>& names) {
  DBHandlePtr h = handleForStorage(storage, true);
  return h && h->saveFileSchemes(names);
}

bool Sqlite3Storage::setStorageVersionMD5(const char* storage, const std::string& digest) {
  DBHandlePtr h = handleForStorage(storage, false);
  return h && h->saveStorageChecksum(digest);
}

bool Sqlite3Storage::getStorageVersionMD5(const char* storage, std::string& out) {
  DBHandlePtr h = handleForStorage(storage, false);
  return h && h->getStorageChecksum(out);
}

bool Sqlite3Storage::deleteFileBatch(const char* storage, const std::vector<PathHash>& keys) {
  DBHandlePtr h = handleForStorage(storage, false);
  return h && h->deleteFileBatch(keys);
}

bool Sqlite3Storage::listFileInfo(const char* storage, std::vector<DBFileInfo*>& out) {
  DBHandlePtr h = handleForStorage(storage, false);
  return h && h->listFileInfo(out);
}

bool Sqlite3Storage::listFileVersion(const char* storage, std::map<PathHash, DBFileVersion*>& out) {
  DBHandlePtr h = handleForStorage(storage, false);
  return h && h->listFileVersion(out);
}

// Covers the files open at this moment, not those closed by `flush` or not yet used. The handles
// are copied so that the listing, which may first run a batch, does not hold up other threads at
// m_mutex. The first failure ends it, and the records gathered so far still belong to the caller.
bool Sqlite3Storage::listAllFileInfo(std::vector<DBFileInfo*>& out) {
  std::vector<DBHandlePtr> handles;
  {
    QZAutoLock lock(&m_mutex);
    for (auto& entry : m_mapHandles) handles.push_back(entry.second);
  }
  for (DBHandlePtr& h : handles)
    if (!h->listFileInfo(out)) return false;
  return true;
}

void Sqlite3Storage::flush() {
  std::vector<DBHandlePtr> open;
  {
    QZAutoLock lock(&m_mutex);
    for (auto& entry : m_mapHandles) open.push_back(entry.second);
  }
  // Every save is then in the main file, so it may be copied or exported
  // alone, also that of a file another thread keeps open.
  for (DBHandlePtr& h : open) {
    // The order matters: the batch is committed first, so the checkpoint can carry it into the
    // main file.
    h->flush();
    h->checkpoint();
  }
  // These copies must go before the count below; with them each handle would have at least two
  // owners and none would close.
  open.clear();

  // A file stays registered, and open, while an operation on another thread
  // still uses its handle: a second connection to the same file would
  // contend with it for SQLite's file locks, and a waiter that keeps losing
  // those gives up after the busy time-out (a miss, or lost batched writes).
  // Nobody else can reach an unused handle, so it closes here.
  std::vector<DBHandlePtr> unused;
  {
    QZAutoLock lock(&m_mutex);
    for (auto it = m_mapHandles.begin(); it != m_mapHandles.end();) {
      // A count of 1 means the map is the sole owner, and getDBHandle cannot hand out a new copy
      // while m_mutex is held. A handle still in use stays registered until a later flush finds it
      // unused.
      if (it->second.use_count() == 1) {
        unused.push_back(std::move(it->second));
        it = m_mapHandles.erase(it);
      } else {
        ++it;
      }
    }
    // Closed under the lock: a new connection to the file waits for it.
    unused.clear();
  }
}
