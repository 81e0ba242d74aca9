// Reads the application package: a zip file whose entries live under a
// prefix ("assets/"). Entry names given to it are without the prefix.
// Whole-entry reads ask the asset store first (AssetReadHook). One entry
// at a time can be open for chunked reads. All operations take the
// reader's lock, so one reader may be shared by threads.
#pragma once

#include <mutex>
#include <string>

namespace engine {

class PackageReader {
 public:
  // Largest chunk that readChunk hands out.
  static constexpr unsigned int kChunkSize = 16384;

  // Where the platform layer finds the application package.
  static void setApplicationPackagePath(const std::string& path);
  static std::string getApplicationPackagePath();

  PackageReader() = default;
  ~PackageReader();
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  bool open(const std::string& zipPath, const std::string& prefix);
  void close();
  bool isOpen() const;
  const std::string& getPrefix() const { return m_strPrefix; }

  bool hasEntry(const std::string& name) const;
  // Inflated size of the entry, -1 when there is none.
  long getEntrySize(const std::string& name) const;

  // The whole entry in a new[] buffer (the caller frees it with delete[];
  // a zero byte follows the data),
  // from the asset store when it holds the name, else from the package;
  // null when neither has it. size (when given) is set to 0 first.
  unsigned char* getFileData(const std::string& name, unsigned long* size);
  // The same without asking the asset store.
  unsigned char* readEntry(const std::string& name, unsigned long* size);

  // Chunked reads of one entry: openEntry, then readChunk until it returns
  // 0 (end) or a negative value (error), then closeEntry.
  bool openEntry(const std::string& name);
  // At most min(capacity, kChunkSize) inflated bytes.
  int readChunk(void* buffer, unsigned int capacity);
  void closeEntry();

  // Copies the entry to the destination file (created or truncated). False
  // with a log line when the package is closed, the entry is missing, or
  // reading or writing fails (a partial file then stays).
  bool fileExport(const char* source, const char* destination);

 private:
  bool locate(const std::string& name) const;  // lock held
  int readChunkLocked(void* buffer, unsigned int capacity);
  void closeEntryLocked();

  mutable std::mutex m_mutex;
  void* m_pZip = nullptr;  // unzFile
  std::string m_strPrefix;
  std::string m_strPath;
  bool m_bEntryOpen = false;
};

}  // namespace engine
