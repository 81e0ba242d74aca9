// The process-wide registry of open storage files (SQLite databases).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/storage/AssetPath.h"
#include "common/storage/DBHandle.h"
#include "common/storage/DBRecords.h"
#include "common/storage/StorageDeps.h"

// A handle stays alive while any operation uses it; a file has one handle,
// and one connection, at a time.
typedef std::shared_ptr<DBHandle> DBHandlePtr;

class Sqlite3Storage {
 public:
  static Sqlite3Storage* shareInstance();
  virtual ~Sqlite3Storage();

  // Refused (setting unchanged) for a path of more than 255 characters.
  bool setDefaultStorage(const char* path);
  std::string getDefaultStorage();
  // "<built against>...<library in use>".
  void versionInfo(std::string& out);

  // Null path: the default storage. None on failure; an empty path is
  // refused, since SQLite would open a private temporary database.
  DBHandlePtr getDBHandle(const char* path, bool create);
  DBHandle* createDB(const char* path);
  // Routes an asset path to its storage file (empty: the default) and key.
  bool parseAssetPath(const AssetPath& path, std::string& storage, PathHash& key);

  bool getFileMetaData(const AssetPath& path, DBMetaData& out);
  bool getFileChecksum(const AssetPath& path, uint32_t& out);
  uint32_t getFileSize(const AssetPath& path);
  bool existFile(const AssetPath& path);
  bool deleteFileFromStorage(const AssetPath& path);
  bool saveFileToStorage(const AssetPath& path, const DBFileInfo& info, const DBMetaData* meta,
                         bool batch);

  void pendingStatus(const char* storage, uint32_t& keys, uint32_t& bytes);
  bool listFileSchemes(const char* storage, std::vector<std::string>& out);
  bool saveFileSchemes(const char* storage, const std::vector<std::string>& names);
  bool setStorageVersionMD5(const char* storage, const std::string& digest);
  bool getStorageVersionMD5(const char* storage, std::string& out);
  bool deleteFileBatch(const char* storage, const std::vector<PathHash>& keys);
  bool listFileInfo(const char* storage, std::vector<DBFileInfo*>& out);
  bool listFileVersion(const char* storage, std::map<PathHash, DBFileVersion*>& out);
  bool listAllFileInfo(std::vector<DBFileInfo*>& out);

  // Executes every pending write, leaves every save in the storage files'
  // main files (the step before a file is copied or exported) and closes
  // every storage file no operation is using (one still in use stays open
  // for the next); they are opened again on demand.
  void flush();

  // Content bytes held by batched writes not yet executed, all files.
  static std::atomic<uint32_t>& pendingBytes();

  // The content key word of data type 1 (a setting; see the README).
  static const uint32_t kDefaultContentKey = 0x3A6E5D1Fu;
  static void setContentKey(uint32_t key);
  static uint32_t contentKey();

 private:
  Sqlite3Storage() = default;
  DBHandlePtr handleFor(const AssetPath& path, bool create, PathHash& key);
  DBHandlePtr handleForStorage(const char* storage, bool create);

  std::map<PathHash, DBHandlePtr> m_mapHandles;
  std::string m_strDefaultStorage;
  QZMutex m_mutex;  // guards the map and the default storage path
};
