// The one entry to the asset store for the rest of the system.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/storage/AssetPath.h"
#include "common/storage/DBRecords.h"

class AssetStorage {
 public:
  static AssetStorage* shareInstance();
  virtual ~AssetStorage() = default;

  // Makes the path the default storage (in any case), reads its schemes and
  // version and switches the facade on; false (and off) when they cannot be
  // read. The storage file is never created here.
  bool initial(const char* storagePath);
  bool isActiving() const { return m_bActive.load(std::memory_order_acquire); }

  void versionInfo(std::string& out);
  void setDefaultStorage(const char* path);

  // Written at once; the storage file is created when missing.
  bool saveFileToStorage(const AssetPath& path, const DBFileInfo& info, const DBMetaData* meta);
  // Without a storage: the version read by `initial`.
  bool getStorageVersionMD5(std::string& out, const char* storage = nullptr);
  bool setStorageVersionMD5(const std::string& digest, const char* storage = nullptr);
  bool listFileVersion(std::map<PathHash, DBFileVersion*>& out, const char* storage = nullptr);
  bool deleteFileBatch(const std::vector<PathHash>& keys, const char* storage = nullptr);
  bool listFileInfo(std::vector<DBFileInfo*>& out, const char* storage = nullptr);
  bool listAllFileInfo(std::vector<DBFileInfo*>& out);
  void flush();

  // Lookups; a "self" path whose top folder is not a listed scheme answers
  // false (0) without reaching SQLite.
  bool getFileMetaData(const AssetPath& path, DBMetaData& out);
  bool existFile(const AssetPath& path);
  uint32_t getFileSize(const AssetPath& path);
  bool getFileVersionInfo(const AssetPath& path, uint32_t& checksum);
  bool deleteFileFromStorage(const AssetPath& path);

  // True when the top folder of the text is a listed scheme.
  bool isStoreTarget(const char* path) const;

  // The store-first read of the engine's file utilities and package reader:
  // while active, the content of "self://" + name as a new[] block (caller
  // frees with delete[]); null on a miss or while inactive.
  unsigned char* readThroughStore(const char* name, uint32_t* size);

 private:
  AssetStorage() = default;
  bool schemeAllowed(const AssetPath& path) const;

  std::atomic<bool> m_bActive{false};
};
