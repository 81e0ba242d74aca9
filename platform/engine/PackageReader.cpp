/*
 * Serves zip entries through one minizip handle with a single current entry. locate moves that
 * position, and the size query and the reads then act on wherever it stands, so each sequence runs
 * under one hold of m_mutex. The mutex is not recursive: code already holding it calls locate and
 * the Locked helpers, not the public methods. m_bEntryOpen marks an entry left open between calls,
 * and while it is set, lookups and whole-entry reads are refused.
 */
#include "platform/engine/PackageReader.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <memory>

#include "platform/engine/AssetReadHook.h"
#include "platform/engine/EngineLog.h"

namespace engine {

namespace {

std::mutex g_pathMutex;
std::string g_applicationPackagePath;

// Entries larger than this are refused: a damaged or hostile package must
// not make a read ask for gigabytes.
constexpr unsigned long kMaxEntrySize = 512ul * 1024ul * 1024ul;

}  // namespace

void PackageReader::setApplicationPackagePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  g_applicationPackagePath = path;
}

std::string PackageReader::getApplicationPackagePath() {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  // The copy is made under the lock, so a concurrent set cannot change the string being returned.
  return g_applicationPackagePath;
}

PackageReader::~PackageReader() {
  close();
}

bool PackageReader::open(const std::string& zipPath, const std::string& prefix) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The old archive goes first, so a failed open leaves the reader closed rather than still on the
  // previous package.
  if (m_pZip) {
    closeEntryLocked();
    unzClose(static_cast<unzFile>(m_pZip));
    m_pZip = nullptr;
  }
  unzFile zip = unzOpen64(zipPath.c_str());
  if (!zip) {
    engineLog(kLogError, "package: cannot open %s", zipPath.c_str());
    return false;
  }
  m_pZip = zip;
  m_strPrefix = prefix;
  m_strPath = zipPath;
  return true;
}

void PackageReader::close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_pZip) return;
  // This also clears m_bEntryOpen; left set, it would make lookups fail after the next open.
  closeEntryLocked();
  unzClose(static_cast<unzFile>(m_pZip));
  m_pZip = nullptr;
}

bool PackageReader::isOpen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pZip != nullptr;
}

bool PackageReader::locate(const std::string& name) const {
  // An empty name would search for the bare prefix, which can exist as a directory entry.
  if (!m_pZip || name.empty()) return false;
  std::string full = m_strPrefix + name;
  // The 1 asks for a case-sensitive match: with prefix "assets/", the name "a.png" finds
  // "assets/a.png" but not "assets/A.png".
  return unzLocateFile(static_cast<unzFile>(m_pZip), full.c_str(), 1) == UNZ_OK;
}

bool PackageReader::hasEntry(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bEntryOpen) return false;  // locating would move the open entry
  return locate(name);
}

long PackageReader::getEntrySize(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // -1 therefore also comes back while an entry is open for chunked reading, even if the name
  // exists.
  if (m_bEntryOpen || !locate(name)) return -1;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(static_cast<unzFile>(m_pZip), &info, nullptr, 0, nullptr, 0, nullptr,
                              0) != UNZ_OK) {
    return -1;
  }
  return static_cast<long>(info.uncompressed_size);
}

unsigned char* PackageReader::getFileData(const std::string& name, unsigned long* size) {
  if (size) *size = 0;
  unsigned char* data = nullptr;
  unsigned long stored = 0;
  // The hook runs before the lock is taken, so a hit does not wait for another thread's archive
  // read.
  if (readThroughAssetHook(name.c_str(), &data, &stored)) {
    if (size) *size = stored;
    return data;
  }
  return readEntry(name, size);
}

unsigned char* PackageReader::readEntry(const std::string& name, unsigned long* size) {
  if (size) *size = 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bEntryOpen) {
    engineLog(kLogError, "package: %s read while another entry is open", name.c_str());
    return nullptr;
  }
  if (!locate(name)) return nullptr;
  unzFile zip = static_cast<unzFile>(m_pZip);
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return nullptr;
  // Compared at 64 bits, before the size is narrowed to unsigned long below. An entry of exactly
  // 512 MiB still passes.
  if (info.uncompressed_size > kMaxEntrySize) {
    engineLog(kLogError, "package: entry %s too large", name.c_str());
    return nullptr;
  }
  // m_bEntryOpen stays false here because the entry is opened and closed under the same hold of
  // the lock.
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    engineLog(kLogError, "package: cannot open entry %s", name.c_str());
    return nullptr;
  }
  unsigned long expected = static_cast<unsigned long>(info.uncompressed_size);
  // One byte more, always zero, so text entries end in a terminator.
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[expected + 1]);
  buffer[expected] = 0;
  unsigned long got = 0;
  bool ok = true;
  // An entry of 40000 bytes is read as 16384, 16384 and 7232. An empty entry skips the loop and
  // yields a one-byte buffer with size 0, so null means failure, not emptiness.
  while (got < expected) {
    unsigned long want = expected - got;
    if (want > kChunkSize) want = kChunkSize;
    int n = unzReadCurrentFile(zip, buffer.get() + got, static_cast<unsigned int>(want));
    // Zero is an error too: bytes are still expected, so the data ended before the size in the zip
    // directory was reached.
    if (n <= 0) {
      ok = false;
      break;
    }
    got += static_cast<unsigned long>(n);
  }
  // Closing checks the entry's CRC once everything was read.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  if (!ok) {
    engineLog(kLogError, "package: entry %s is damaged", name.c_str());
    return nullptr;
  }
  // The size leaves out the terminator byte.
  if (size) *size = got;
  return buffer.release();
}

bool PackageReader::openEntry(const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Done before the lookup, so a failed openEntry leaves no entry open, not even the previous one.
  closeEntryLocked();
  if (!locate(name)) return false;
  if (unzOpenCurrentFile(static_cast<unzFile>(m_pZip)) != UNZ_OK) {
    engineLog(kLogError, "package: cannot open entry %s", name.c_str());
    return false;
  }
  m_bEntryOpen = true;
  return true;
}

int PackageReader::readChunk(void* buffer, unsigned int capacity) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return readChunkLocked(buffer, capacity);
}

int PackageReader::readChunkLocked(void* buffer, unsigned int capacity) {
  if (!m_bEntryOpen || !buffer) return -1;
  if (capacity > kChunkSize) capacity = kChunkSize;
  // A capacity of 0 gives the same result as the end of the entry, so callers looping until 0 need
  // a non-zero capacity.
  if (capacity == 0) return 0;
  int n = unzReadCurrentFile(static_cast<unzFile>(m_pZip), buffer, capacity);
  return n < 0 ? -1 : n;
}

void PackageReader::closeEntry() {
  std::lock_guard<std::mutex> lock(m_mutex);
  closeEntryLocked();
}

void PackageReader::closeEntryLocked() {
  if (!m_bEntryOpen) return;
  unzCloseCurrentFile(static_cast<unzFile>(m_pZip));
  m_bEntryOpen = false;
}

bool PackageReader::fileExport(const char* source, const char* destination) {
  if (!source || !destination) {
    engineLog(kLogError, "package export: no source or no destination");
    return false;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_pZip || m_bEntryOpen || !locate(source)) {
    engineLog(kLogError, "package export: no entry %s", source);
    return false;
  }
  unzFile zip = static_cast<unzFile>(m_pZip);
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    engineLog(kLogError, "package export: cannot open entry %s", source);
    return false;
  }
  // readChunkLocked and closeEntryLocked both do nothing useful without this flag. The lock is
  // held throughout, so no other thread sees the entry as open.
  m_bEntryOpen = true;
  // Opened only once the entry is open, so a missing entry leaves an existing destination file
  // untouched.
  FILE* out = std::fopen(destination, "wb");
  if (!out) {
    closeEntryLocked();
    engineLog(kLogError, "package export: cannot write %s", destination);
    return false;
  }
  std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunkSize]);
  bool ok = true;
  for (;;) {
    int n = readChunkLocked(chunk.get(), kChunkSize);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (std::fwrite(chunk.get(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
      ok = false;
      break;
    }
  }
  // Closing flushes buffered bytes, so a full disk may show up only here.
  if (std::fclose(out) != 0) ok = false;
  // Cleared by hand instead of through closeEntryLocked, which discards the close result needed on
  // the next line.
  m_bEntryOpen = false;
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;  // CRC mismatch
  if (!ok) engineLog(kLogError, "package export: copying %s to %s failed", source, destination);
  return ok;
}

}  // namespace engine
