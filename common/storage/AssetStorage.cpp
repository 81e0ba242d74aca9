/*
 * Puts an on/off switch and a folder filter in front of the SQLite store. A successful `initial`
 * copies the scheme list and version out of the default storage, installs the engine read hook and
 * then sets the active flag. From then on, lookups and deletes of "self" paths are checked against
 * the copied list before they reach the store, and engine reads come in through the hook and take
 * the same route. Saves, listings and flushes are passed on without that check.
 */
#include "common/storage/AssetStorage.h"

#include <algorithm>

#include "common/storage/Sqlite3Storage.h"
#include "platform/engine/AssetReadHook.h"

namespace {

// Written only by `initial` before the active flag is released; read after
// an acquire load of it (or by `initial` itself).
std::vector<std::string> g_schemes;
std::string g_cachedVersion;

// The text before the first slash: "ui/icons/a.png" gives "ui", while "a.png" gives "/", so files
// without a folder are listed under the scheme "/".
std::string top_folder(const std::string& path) {
  const std::string::size_type slash = path.find('/');
  return slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

bool listed(const std::string& folder) {
  return std::find(g_schemes.begin(), g_schemes.end(), folder) != g_schemes.end();
}

Sqlite3Storage* store() {
  return Sqlite3Storage::shareInstance();
}

// The store-first read of the engine's file utilities and package reader.
bool read_hook(const char* name, unsigned char** data, unsigned long* size) {
  uint32_t length = 0;
  unsigned char* content = AssetStorage::shareInstance()->readThroughStore(name, &length);
  // A miss leaves both outputs untouched; on a hit the new[] block passes to the hook's caller.
  if (!content) return false;
  *data = content;
  *size = length;
  return true;
}

}  // namespace

AssetStorage* AssetStorage::shareInstance() {
  static AssetStorage instance;
  return &instance;
}

bool AssetStorage::initial(const char* storagePath) {
  // Set first because the two reads below pass a null storage, which means the default one.
  store()->setDefaultStorage(storagePath);
  std::vector<std::string> schemes;
  std::string version;
  if (!storagePath || !*storagePath || !store()->listFileSchemes(nullptr, schemes) ||
      !store()->getStorageVersionMD5(nullptr, version))
    return false;
  g_schemes.insert(g_schemes.end(), schemes.begin(), schemes.end());
  g_cachedVersion = version;
  engine::setAssetReadHook(read_hook);
  // Last, so a thread that sees the flag also sees the complete list and version. A hook call that
  // arrives before this store gets a miss.
  m_bActive.store(true, std::memory_order_release);
  return true;
}

void AssetStorage::versionInfo(std::string& out) {
  store()->versionInfo(out);
}
void AssetStorage::setDefaultStorage(const char* path) {
  store()->setDefaultStorage(path);
}

bool AssetStorage::saveFileToStorage(const AssetPath& path, const DBFileInfo& info,
                                     const DBMetaData* meta) {
  return store()->saveFileToStorage(path, info, meta, false);
}

// Null answers from memory, with an empty text while inactive. An empty but non-null name reads
// the default file again.
bool AssetStorage::getStorageVersionMD5(std::string& out, const char* storage) {
  if (storage) return store()->getStorageVersionMD5(storage, out);
  out = isActiving() ? g_cachedVersion : std::string();
  return true;
}

bool AssetStorage::setStorageVersionMD5(const std::string& digest, const char* storage) {
  return store()->setStorageVersionMD5(storage, digest);
}

bool AssetStorage::listFileVersion(std::map<PathHash, DBFileVersion*>& out, const char* storage) {
  return store()->listFileVersion(storage, out);
}

bool AssetStorage::deleteFileBatch(const std::vector<PathHash>& keys, const char* storage) {
  return store()->deleteFileBatch(storage, keys);
}

bool AssetStorage::listFileInfo(std::vector<DBFileInfo*>& out, const char* storage) {
  return store()->listFileInfo(storage, out);
}

bool AssetStorage::listAllFileInfo(std::vector<DBFileInfo*>& out) {
  return store()->listAllFileInfo(out);
}
void AssetStorage::flush() {
  store()->flush();
}

// Paths of other schemes name their own storage file and pass even while the facade is inactive.
bool AssetStorage::schemeAllowed(const AssetPath& path) const {
  if (path.getScheme() != "self") return true;
  if (!isActiving()) return false;
  return listed(top_folder(path.getDir()));
}

bool AssetStorage::getFileMetaData(const AssetPath& path, DBMetaData& out) {
  return schemeAllowed(path) && store()->getFileMetaData(path, out);
}

bool AssetStorage::existFile(const AssetPath& path) {
  return schemeAllowed(path) && store()->existFile(path);
}

// A refused path, a missing record and a recorded length of zero all give 0.
uint32_t AssetStorage::getFileSize(const AssetPath& path) {
  return schemeAllowed(path) ? store()->getFileSize(path) : 0;
}

bool AssetStorage::getFileVersionInfo(const AssetPath& path, uint32_t& checksum) {
  return schemeAllowed(path) && store()->getFileChecksum(path, checksum);
}

bool AssetStorage::deleteFileFromStorage(const AssetPath& path) {
  return schemeAllowed(path) && store()->deleteFileFromStorage(path);
}

bool AssetStorage::isStoreTarget(const char* path) const {
  if (!path || !isActiving()) return false;
  return listed(top_folder(path));
}

// The size is zeroed first, so a miss reports 0. An empty file also reports 0 but returns a
// non-null block, so test the pointer to tell them apart.
unsigned char* AssetStorage::readThroughStore(const char* name, uint32_t* size) {
  if (size) *size = 0;
  if (!name || !isActiving()) return nullptr;
  const AssetPath path(std::string("self://") + name);
  DBMetaData meta;
  if (!getFileMetaData(path, meta)) return nullptr;
  if (size) *size = meta.length;
  return meta.data;
}
