// File access for the game: search paths, the writable folder, full paths
// and whole-file reads from disk or from the application package. Every
// read asks the asset store first (AssetReadHook).
//
// Full paths: an absolute name stays as it is. Otherwise each search path
// is tried in order: an absolute search path when the file exists there on
// disk (the result is absolute); a relative search path when the package
// holds the entry under it (the result is relative). A name found nowhere,
// or only at the package root, stays the relative name it was, so that the
// asset store's keys ("self://" + name) match it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/PackageReader.h"

namespace engine {

class FileUtils {
 public:
  // The process-wide file utilities: a PackageFileUtils unless set.
  static FileUtils* sharedFileUtils();
  // Takes ownership; the previous one is destroyed.
  static void setSharedFileUtils(FileUtils* fileUtils);

  FileUtils();
  virtual ~FileUtils() = default;

  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path);
  std::vector<std::string> getSearchPaths() const;
  // Always ends in "/"; the current folder until set.
  void setWritablePath(const std::string& path);
  std::string getWritablePath() const;

  static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
  virtual std::string fullPathForFilename(const char* name);
  // On disk for absolute paths; else under the full path in the package.
  virtual bool isFileExist(const std::string& path);

  // The whole file in a new[] buffer followed by a zero byte (the caller
  // frees it with delete[]); size is set to the bytes read, 0 and null on
  // failure (with a log line).
  virtual unsigned char* getFileData(const char* name, const char* mode, unsigned long* size);

  // Copies an entry of the application package to a file; the base has no
  // package and answers false.
  virtual bool fileExport(const char* source, const char* destination);

 protected:
  // The package side: none in the base.
  virtual bool packageHasEntry(const std::string& name) {
    (void)name;
    return false;
  }
  virtual unsigned char* readPackageEntry(const std::string& name, unsigned long* size) {
    (void)name;
    (void)size;
    return nullptr;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_searchPaths;
  std::string m_strWritablePath;
};

// The platform's file utilities: relative names are read from the
// application package (entries under "assets/").
class PackageFileUtils : public FileUtils {
 public:
  static constexpr const char* kAssetPrefix = "assets/";

  // Opens the package at the path (also recorded as the application
  // package's path for other readers).
  bool openApplicationPackage(const std::string& zipPath);
  PackageReader& getPackageReader() { return m_package; }

  bool fileExport(const char* source, const char* destination) override;

 protected:
  bool packageHasEntry(const std::string& name) override;
  unsigned char* readPackageEntry(const std::string& name, unsigned long* size) override;

 private:
  PackageReader m_package;
};

}  // namespace engine
