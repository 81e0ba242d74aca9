#pragma once
// A small file stream over one ZPK archive entry (decoded block by block
// when the archive is compressed) or over an ordinary file, with the same
// little-endian typed reads and writes.
#include <cstdint>
#include <cstdio>
#include <string>

class ZPKArchive;

enum FileMode {
  FILE_MODE_READ = 0,
  FILE_MODE_WRITE = 1,
  FILE_MODE_READ_WRITE = 2,
};

class ZPKFile {
 public:
  ZPKFile();
  ZPKFile(const std::string& path, FileMode mode);
  ZPKFile(ZPKArchive* archive, const std::string& name);
  virtual ~ZPKFile();

  ZPKFile(const ZPKFile&) = delete;
  ZPKFile& operator=(const ZPKFile&) = delete;

  // An ordinary file: "rb", "wb" or "r+b" (falling back to "w+b").
  bool open(const std::string& path, FileMode mode);
  // An archive entry, for reading; the stream is the file's own, so the
  // archive object may go away afterwards.
  bool open(ZPKArchive* archive, const std::string& name);

  // Bytes delivered: the count cut to what is left. A corrupt block of a
  // compressed entry ends the stream (a log line); what was decoded before
  // it is delivered.
  unsigned int read(void* buffer, unsigned int count);
  unsigned int write(const void* data, unsigned int count);
  // Compressed entries rewind only to 0; forward seeks decode and drop.
  unsigned int seek(unsigned int position);

  bool is_end() const { return m_uPosition >= m_uSize; }
  bool is_open() const { return m_pFile != nullptr; }
  unsigned int get_size() const { return m_uSize; }
  unsigned int get_position() const { return m_uPosition; }
  const std::string& get_name() const { return m_strName; }
  void set_name(const std::string& name) { m_strName = name; }

  // The entry's stored checksum; for an ordinary file the sdbm hash of
  // its content (bit 31 cleared after every 1,024 bytes).
  uint32_t get_checksum();

  void close();
  void flush();

  int read_byte();
  uint16_t read_ushort();
  int16_t read_short();
  uint32_t read_uint();
  int32_t read_int();
  std::string read_string();
  int read_string(std::string& out);
  std::string read_file_ID();

  bool write_byte(int8_t value);
  bool write_ushort(uint16_t value);
  bool write_short(int16_t value);
  bool write_uint(uint32_t value);
  bool write_int(int32_t value);
  bool write_string(const std::string& text);
  bool write_file_ID(const std::string& id);

 private:
  bool next_block();
  bool seek_stream(uint64_t position);

  std::string m_strName;
  FileMode m_eMode;
  FILE* m_pFile;
  unsigned char* m_pBlock;   // decoded block
  unsigned char* m_pPacked;  // compressed block
  uint32_t m_uBlockCapacity;
  uint32_t m_uPackedCapacity;
  uint32_t m_uBlockPos;
  uint32_t m_uBlockLen;
  uint32_t m_uPosition;
  uint32_t m_uSize;
  uint32_t m_uOffset;
  uint32_t m_uChecksum;
  bool m_bCompressed;
  bool m_bBroken;  // a corrupt block ended the entry
  bool m_bWriting;
  bool m_bReading;
};
