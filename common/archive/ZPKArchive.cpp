/*
 * Reads the index of a packed archive, from a file or a memory block, into a map from path key to
 * entry. Both sources share one walk, read_index(), which asks its reader only for 32-bit words
 * and names. The entries reach the map after the whole index has been read, so a failure leaves
 * the object as it was. Lookups lower-case the name just as indexing does; without that the keys
 * would not meet.
 */
#include "common/archive/ZPKArchive.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/log/QZLog.h"
#include "common/utils/MemoryBuffer.h"
#include "common/utils/util.h"

namespace {

// The lower-casing works in place on a C string, so it gets a writable copy with its terminator.
// Bytes after an embedded NUL are dropped.
std::string lower_name(const std::string& name) {
  std::vector<char> text(name.c_str(), name.c_str() + std::strlen(name.c_str()) + 1);
  str_to_lower(text.data());
  return std::string(text.data());
}

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Index reading over a read-only memory block.
class MemoryIndexReader {
 public:
  explicit MemoryIndexReader(MemoryBuffer& buffer) : m_buffer(buffer) {}
  bool read_u32(uint32_t& value) {
    unsigned char bytes[4];
    if (m_buffer.read(bytes, 4) != 4) return false;
    value = le32(bytes);
    return true;
  }
  // False when the block ends before the name's zero byte.
  bool read_name(std::string& name) {
    const unsigned char* start = m_buffer.get_current_position();
    const uint32_t left = m_buffer.get_size() - m_buffer.get_position();
    // The search is bounded by the bytes left, so a name without an end cannot run past the block.
    const void* zero = left ? std::memchr(start, 0, left) : nullptr;
    if (zero == nullptr) return false;
    const uint32_t len = static_cast<uint32_t>(static_cast<const unsigned char*>(zero) - start);
    name.assign(reinterpret_cast<const char*>(start), len);
    // The extra 1 steps over the zero byte: a 5-byte name at position 20 leaves the reader at 26,
    // on the offset field.
    m_buffer.seek(m_buffer.get_position() + len + 1);
    return true;
  }

 private:
  MemoryBuffer& m_buffer;
};

// Index reading over a file stream.
class FileIndexReader {
 public:
  explicit FileIndexReader(FILE* file) : m_pFile(file) {}
  bool read_u32(uint32_t& value) {
    unsigned char bytes[4];
    if (fread(bytes, 1, 4, m_pFile) != 4) return false;
    value = le32(bytes);
    return true;
  }
  bool read_name(std::string& name) {
    name.clear();
    for (;;) {
      const int c = getc(m_pFile);
      // End of file inside a name means a cut index, so the partial name is refused.
      if (c == EOF) return false;
      if (c == 0) return true;
      name += static_cast<char>(c);
    }
  }

 private:
  FILE* m_pFile;
};

}  // namespace

ZPKArchive::ZPKArchive() : m_uArchiveSize(0), m_uReserved(0), m_bCompressed(false) {}

ZPKArchive::ZPKArchive(const std::string& path, unsigned int base) : ZPKArchive() {
  open(path, base);
}

ZPKArchive::~ZPKArchive() {
  // The map owns the entries: a pointer from get_entry() is valid until the archive is destroyed
  // or a later index replaces the same key.
  for (auto& item : m_mapEntries) delete item.second;
}

template <typename Reader>
bool ZPKArchive::read_index(Reader& reader, uint32_t archiveSize, unsigned int base,
                            const char* source) {
  uint32_t magic = 0, version = 0;
  if (!reader.read_u32(magic) || !reader.read_u32(version) || magic != MAGIC ||
      version != VERSION) {
    QZSingleton<QZLog>::get_instance().error(" ... zpk archive %s: bad header at offset %u", source,
                                             base);
    return false;
  }
  uint32_t count = 0, reserved = 0, flag = 0;
  if (!reader.read_u32(count) || !reader.read_u32(reserved) || !reader.read_u32(flag)) {
    QZSingleton<QZLog>::get_instance().error(" ... zpk archive %s: cut header", source);
    return false;
  }
  const bool compressed = flag == 1;

  // The records are collected first, so a cut index adds nothing. The walk
  // ends with the data whatever the count claims.
  std::vector<std::unique_ptr<FileEntry>> entries;
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<FileEntry> entry(new FileEntry());
    uint32_t offset = 0;
    if (!reader.read_name(entry->m_strName) || !reader.read_u32(offset) ||
        !reader.read_u32(entry->m_uSize) || !reader.read_u32(entry->m_uChecksum)) {
      QZSingleton<QZLog>::get_instance().error(" ... zpk archive %s: index cut at record %u of %u",
                                               source, i, count);
      return false;
    }
    // Added in 64 bits, since offset 0xFFFFFFF0 with base 0x20 would wrap to 0x10 in 32. An entry
    // out of range is skipped and the walk goes on.
    const uint64_t absolute = uint64_t(offset) + base;
    if (absolute > 0xFFFFFFFFu) continue;
    entry->m_uOffset = static_cast<uint32_t>(absolute);
    // The recorded size is the decoded one, so it says nothing about the space a compressed entry
    // takes. In a 1,000-byte archive a stored entry at 900 may have 100 bytes, not 101.
    if (!compressed && absolute + entry->m_uSize > archiveSize)
      continue;  // a stored entry must lie inside the archive
    entries.push_back(std::move(entry));
  }

  m_uArchiveSize = archiveSize;
  m_uReserved = reserved;
  m_bCompressed = compressed;
  for (auto& entry : entries) {
    entry->m_strName = lower_name(entry->m_strName);
    // A new key gets a null slot, on which the delete does nothing.
    FileEntry*& slot = m_mapEntries[PathHash(entry->m_strName)];
    delete slot;  // an entry with the same key replaces the earlier one
    slot = entry.release();
  }
  return true;
}

bool ZPKArchive::open(const std::string& path, unsigned int base) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool ok = false;
  off_t size = -1;
  // The size stays -1 when the seek fails, and the test below then refuses the file.
  if (fseeko(file, 0, SEEK_END) == 0) size = ftello(file);
  if (size >= 0 && fseeko(file, base, SEEK_SET) == 0) {
    const uint32_t archiveSize = size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    FileIndexReader reader(file);
    ok = read_index(reader, archiveSize, base, path.c_str());
    if (ok) m_strFileName = path;
  }
  fclose(file);
  return ok;
}

bool ZPKArchive::load(const unsigned char* data, unsigned int length, unsigned int base) {
  if (data == nullptr || length == 0) return false;
  MemoryBuffer buffer(static_cast<const void*>(data), length);
  // Any result other than the base itself counts as a base outside the block.
  if (buffer.seek(base) != base) return false;
  MemoryIndexReader reader(buffer);
  return read_index(reader, length, base, "in memory");
}

bool ZPKArchive::is_exist(const std::string& name) const {
  return get_entry(name) != nullptr;
}

FileEntry* ZPKArchive::get_entry(const std::string& name) const {
  // Only the keys are compared, not the stored names; null means there is no such entry.
  const auto it = m_mapEntries.find(PathHash(lower_name(name)));
  return it == m_mapEntries.end() ? nullptr : it->second;
}
