/*
 * Finds files by name and reads them whole, from disk for absolute paths and from the application
 * package for relative ones. A read first offers the name to the asset hook, then resolves it
 * through the search paths, and the form of the resolved path decides the source. The base class
 * has only the disk side; PackageFileUtils overrides the package side. One mutex guards the shared
 * instance, another each object's paths.
 */
#include "platform/engine/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/engine/AssetReadHook.h"
#include "platform/engine/EngineLog.h"

namespace engine {

namespace {

std::mutex g_sharedMutex;
FileUtils* g_shared = nullptr;

// Files larger than this are refused rather than read whole.
constexpr long kMaxFileSize = 512l * 1024l * 1024l;

// An empty path stays empty: adding a slash would turn it into the root folder and make it
// absolute.
std::string withSlash(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

FileUtils* FileUtils::sharedFileUtils() {
  std::lock_guard<std::mutex> lock(g_sharedMutex);
  if (!g_shared) g_shared = new PackageFileUtils();
  return g_shared;
}

void FileUtils::setSharedFileUtils(FileUtils* fileUtils) {
  FileUtils* old;
  {
    // Only the swap needs the lock; the old object is deleted after it, and pointers obtained
    // earlier from sharedFileUtils then dangle. After setting null, the next sharedFileUtils call
    // creates a new PackageFileUtils.
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    old = g_shared;
    g_shared = fileUtils;
  }
  if (old != fileUtils) delete old;
}

FileUtils::FileUtils() : m_searchPaths{""} {
  char cwd[4096];
  // Falls back to /tmp/ when getcwd fails, for instance because the path does not fit the buffer.
  m_strWritablePath = withSlash(getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/tmp"));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_searchPaths.clear();
  for (const std::string& p : paths) m_searchPaths.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_searchPaths.push_back(withSlash(path));
}

std::vector<std::string> FileUtils::getSearchPaths() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_searchPaths;
}

void FileUtils::setWritablePath(const std::string& path) {
  if (path.empty()) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strWritablePath = withSlash(path);
}

std::string FileUtils::getWritablePath() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_strWritablePath;
}

std::string FileUtils::fullPathForFilename(const char* name) {
  if (!name || !*name) return std::string();
  std::string file(name);
  if (isAbsolutePath(file)) return file;
  // Loops over a copy, so the mutex is not held during file checks. With paths "/data/" and
  // "res/", a.png is tried as /data/a.png on disk, then as res/a.png in the package. An empty path
  // matches neither branch, which leaves the plain name as the result.
  for (const std::string& dir : getSearchPaths()) {
    std::string candidate = dir + file;
    if (isAbsolutePath(dir)) {
      if (isRegularFile(candidate)) return candidate;
    } else if (!dir.empty() && packageHasEntry(candidate)) {
      return candidate;
    }
  }
  return file;
}

bool FileUtils::isFileExist(const std::string& path) {
  if (path.empty()) return false;
  if (isAbsolutePath(path)) return isRegularFile(path);
  std::string full = fullPathForFilename(path.c_str());
  return isAbsolutePath(full) ? isRegularFile(full) : packageHasEntry(full);
}

unsigned char* FileUtils::getFileData(const char* name, const char* mode, unsigned long* size) {
  unsigned long ignored = 0;
  if (!size) size = &ignored;
  *size = 0;
  if (!name || !*name || !mode) return nullptr;

  unsigned char* data = nullptr;
  // The hook gets the name as the caller gave it, before any search path is added.
  if (readThroughAssetHook(name, &data, size)) return data;

  std::string full = fullPathForFilename(name);
  if (!isAbsolutePath(full)) {
    data = readPackageEntry(full, size);
    if (!data) engineLog(kLogDebug, "get file data: no %s", name);
    return data;
  }

  FILE* fp = std::fopen(full.c_str(), mode);
  if (!fp) {
    engineLog(kLogDebug, "get file data: cannot open %s", full.c_str());
    return nullptr;
  }
  long length = -1;
  if (std::fseek(fp, 0, SEEK_END) == 0) length = std::ftell(fp);
  // A failed seek leaves length at -1 and a failed ftell returns -1, so one check covers both.
  if (length < 0 || length > kMaxFileSize || std::fseek(fp, 0, SEEK_SET) != 0) {
    engineLog(kLogError, "get file data: cannot read %s", full.c_str());
    std::fclose(fp);
    return nullptr;
  }
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<size_t>(length) + 1]);
  size_t got = std::fread(buffer.get(), 1, static_cast<size_t>(length), fp);
  std::fclose(fp);
  // Placed by the count actually read, so a short read is also terminated right after its data;
  // the extra byte allocated above leaves room after a full one.
  buffer[got] = 0;
  *size = static_cast<unsigned long>(got);
  return buffer.release();
}

bool FileUtils::fileExport(const char* source, const char* destination) {
  (void)source;
  (void)destination;
  return false;
}

bool PackageFileUtils::openApplicationPackage(const std::string& zipPath) {
  // The loaders read the same package by its path: name it only once open.
  if (!m_package.open(zipPath, kAssetPrefix)) return false;
  PackageReader::setApplicationPackagePath(zipPath);
  return true;
}

bool PackageFileUtils::fileExport(const char* source, const char* destination) {
  return m_package.fileExport(source, destination);
}

bool PackageFileUtils::packageHasEntry(const std::string& name) {
  return m_package.hasEntry(name);
}

unsigned char* PackageFileUtils::readPackageEntry(const std::string& name, unsigned long* size) {
  return m_package.readEntry(name, size);
}

}  // namespace engine
