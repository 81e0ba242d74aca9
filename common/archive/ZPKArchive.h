#pragma once
// Reader of ZPK archives: one file packing many named files, with an index
// at its head and the entries stored as they are or in LZ4 blocks. The
// archive may start at a base offset inside a larger file or memory block.
//
//   offset 0   magic 0x00604A4D
//          4   version 0x006A000A
//          8   entry count
//         12   a word kept but not interpreted
//         16   compression flag (1: every entry in LZ4 blocks)
//         20   the index: per entry a NUL-terminated name, then the data
//              offset (from the archive start), the decoded size and a
//              checksum, each 32-bit little-endian
//
// Entry names are lower-cased (ASCII letters) when indexed and looked up.
#include <cstdint>
#include <map>
#include <string>

#include "common/archive/PathHash.h"
#include "common/archive/StringHash.h"

struct FileEntry {
  uint32_t m_uOffset;  // absolute: the record's offset plus the base
  uint32_t m_uSize;    // decoded size
  uint32_t m_uChecksum;
  std::string m_strName;  // lower-cased
};

class ZPKArchive {
 public:
  static const uint32_t MAGIC = 0x00604A4D;
  static const uint32_t VERSION = 0x006A000A;

  ZPKArchive();
  // Opens at once; the result is not kept.
  ZPKArchive(const std::string& path, unsigned int base);
  virtual ~ZPKArchive();

  ZPKArchive(const ZPKArchive&) = delete;
  ZPKArchive& operator=(const ZPKArchive&) = delete;

  // Adds the index of the archive at `base` in the file (or the block) to
  // what the object holds. A bad header or a cut index gives false and
  // adds nothing.
  bool open(const std::string& path, unsigned int base);
  bool load(const unsigned char* data, unsigned int length, unsigned int base);

  bool is_exist(const std::string& name) const;
  FileEntry* get_entry(const std::string& name) const;

  const std::string& get_file_name() const { return m_strFileName; }
  bool is_compressed() const { return m_bCompressed; }

 private:
  template <typename Reader>
  bool read_index(Reader& reader, uint32_t archiveSize, unsigned int base, const char* source);

  std::map<PathHash, FileEntry*> m_mapEntries;
  std::string m_strFileName;
  [[maybe_unused]] StringHash m_stringHash;
  uint32_t m_uArchiveSize;
  uint32_t m_uReserved;
  bool m_bCompressed;
};
