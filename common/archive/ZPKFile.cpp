/*
 * Gives one read, write and seek interface over a plain file or a single archive entry. Plain
 * files and stored entries map m_uPosition straight to the stream at m_uOffset plus that position.
 * For compressed entries next_block() decodes one LZ4 block at a time into m_pBlock, and read()
 * hands out its bytes while m_uPosition counts decoded ones. Each open() first closes what was
 * held, and seek(), get_checksum() and the string and ID helpers all build on read() and write().
 */
#include "common/archive/ZPKFile.h"

#include <lz4.h>

#include <cstdlib>
#include <cstring>

#include "common/archive/StringHash.h"
#include "common/archive/ZPKArchive.h"
#include "common/log/QZLog.h"
#include "common/utils/MemoryBuffer.h"
#include "common/utils/le_stream.h"

ZPKFile::ZPKFile()
    : m_eMode(FILE_MODE_READ),
      m_pFile(nullptr),
      m_pBlock(nullptr),
      m_pPacked(nullptr),
      m_uBlockCapacity(0),
      m_uPackedCapacity(0),
      m_uBlockPos(0),
      m_uBlockLen(0),
      m_uPosition(0),
      m_uSize(0),
      m_uOffset(0),
      m_uChecksum(0),
      m_bCompressed(false),
      m_bBroken(false),
      m_bWriting(false),
      m_bReading(false) {}

ZPKFile::ZPKFile(const std::string& path, FileMode mode) : ZPKFile() {
  open(path, mode);
}

ZPKFile::ZPKFile(ZPKArchive* archive, const std::string& name) : ZPKFile() {
  open(archive, name);
}

ZPKFile::~ZPKFile() {
  close();
}

bool ZPKFile::seek_stream(uint64_t position) {
  // Moves the stream alone; callers keep m_uPosition and the block state in step with it.
  return m_pFile != nullptr && fseeko(m_pFile, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool ZPKFile::open(const std::string& path, FileMode mode) {
  close();
  // Indexed by the mode value, so the order must follow the enum; the range test comes before the
  // lookup.
  static const char* const kModes[] = {"rb", "wb", "r+b"};
  if (mode < FILE_MODE_READ || mode > FILE_MODE_READ_WRITE) return false;
  FILE* file = fopen(path.c_str(), kModes[mode]);
  // "r+b" keeps the contents but needs an existing file, so a failed attempt is repeated with
  // "w+b", which creates one.
  if (file == nullptr && mode == FILE_MODE_READ_WRITE) file = fopen(path.c_str(), "w+b");
  if (file == nullptr) {
    printf("Could not open file: %s \n ", path.c_str());
    return false;
  }
  off_t size = 0;
  if (fseeko(file, 0, SEEK_END) == 0) size = ftello(file);
  fseeko(file, 0, SEEK_SET);

  m_pFile = file;
  m_strName = path;
  m_eMode = mode;
  m_uPosition = 0;
  m_uOffset = 0;
  m_uChecksum = 0;
  m_bWriting = m_bReading = m_bCompressed = m_bBroken = false;
  // A failed size query counts as 0, and sizes beyond 32 bits are capped because positions are
  // 32-bit.
  m_uSize = size < 0 ? 0 : size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  return true;
}

bool ZPKFile::open(ZPKArchive* archive, const std::string& name) {
  close();
  if (archive == nullptr) return false;
  const FileEntry* entry = archive->get_entry(name);
  if (entry == nullptr) return false;
  // The entry gets a stream of its own, so several files opened from one archive do not move each
  // other's position. Its fields are copied below, and the archive object is not used after this
  // call.
  FILE* file = fopen(archive->get_file_name().c_str(), "rb");
  if (file == nullptr) return false;
  m_pFile = file;
  m_strName = name;
  m_eMode = FILE_MODE_READ;
  m_uOffset = entry->m_uOffset;
  m_uSize = entry->m_uSize;
  m_uChecksum = entry->m_uChecksum;
  m_uPosition = 0;
  m_bCompressed = archive->is_compressed();
  m_bWriting = m_bReading = m_bBroken = false;
  seek_stream(m_uOffset);
  return true;
}

bool ZPKFile::next_block() {
  // Every block header and length comes from the file and is checked
  // before it is used.
  unsigned char header[4];
  if (fread(header, 1, 4, m_pFile) != 4) {
    QZSingleton<QZLog>::get_instance().error(" ... zpk entry %s: block header cut at %u",
                                             m_strName.c_str(), m_uPosition);
    return false;
  }
  // The header holds two 16-bit lengths, decoded then packed, so neither can exceed 65,535.
  MemoryBuffer reader(static_cast<const void*>(header), 4);
  const uint32_t decoded = reader.read_ushort();
  const uint32_t packed = reader.read_ushort();
  // An empty block would give read() nothing to deliver, so it counts as damage.
  if (decoded == 0 || packed == 0) {
    QZSingleton<QZLog>::get_instance().error(" ... zpk entry %s: empty block at %u",
                                             m_strName.c_str(), m_uPosition);
    return false;
  }
  if (m_pBlock == nullptr) {
    // The first block sizes both buffers: no later block may decode to
    // more, and no compressed block may exceed LZ4's bound for it.
    m_uBlockCapacity = decoded;
    // For a first block of 4,096 bytes this is 4,096 + 16 + 16 = 4,128.
    m_uPackedCapacity = decoded + decoded / 255 + 16;
    m_pBlock = static_cast<unsigned char*>(malloc(m_uBlockCapacity));
    m_pPacked = static_cast<unsigned char*>(malloc(m_uPackedCapacity));
    if (m_pBlock == nullptr || m_pPacked == nullptr) {
      QZSingleton<QZLog>::get_instance().error(
          " ... zpk entry %s: no memory for blocks of %u bytes", m_strName.c_str(), decoded);
      // Either allocation may have failed, and free() accepts null. Clearing both pointers keeps
      // close() from freeing them again.
      free(m_pBlock);
      free(m_pPacked);
      m_pBlock = m_pPacked = nullptr;
      return false;
    }
  }
  if (decoded > m_uBlockCapacity || packed > m_uPackedCapacity) {
    QZSingleton<QZLog>::get_instance().error(
        " ... zpk entry %s: block of %u/%u bytes exceeds %u/%u", m_strName.c_str(), decoded, packed,
        m_uBlockCapacity, m_uPackedCapacity);
    return false;
  }
  if (fread(m_pPacked, 1, packed, m_pFile) != packed) {
    QZSingleton<QZLog>::get_instance().error(" ... zpk entry %s: block cut at %u",
                                             m_strName.c_str(), m_uPosition);
    return false;
  }
  const int result = LZ4_decompress_safe(reinterpret_cast<const char*>(m_pPacked),
                                         reinterpret_cast<char*>(m_pBlock),
                                         static_cast<int>(packed), static_cast<int>(decoded));
  // The decoder returns a negative number for bad input and the byte count otherwise, so one
  // comparison catches both corrupt and short blocks.
  if (result != static_cast<int>(decoded)) {
    QZSingleton<QZLog>::get_instance().error(" ... zpk entry %s: corrupt block at %u",
                                             m_strName.c_str(), m_uPosition);
    return false;
  }
  m_uBlockLen = decoded;
  m_uBlockPos = 0;
  return true;
}

unsigned int ZPKFile::read(void* buffer, unsigned int count) {
  if (m_eMode == FILE_MODE_WRITE || m_pFile == nullptr || buffer == nullptr) return 0;
  const uint32_t left = m_uPosition < m_uSize ? m_uSize - m_uPosition : 0;
  // At position 90 of 100, a request for 20 bytes becomes 10.
  if (count > left) count = left;
  if (count == 0) return 0;

  unsigned char* out = static_cast<unsigned char*>(buffer);
  if (m_bCompressed) {
    unsigned int delivered = 0;
    while (delivered < count) {
      // A read may span blocks: with blocks of 4,096 bytes, 100 bytes from position 4,090 take 6
      // from the first and 94 from the next.
      if (m_uBlockPos >= m_uBlockLen) {
        if (m_bBroken || !next_block()) {
          // The stream may now stand in the middle of a block, so no further block is tried until
          // seek(0) or a new open() clears the flag. Bytes already copied are still reported.
          m_bBroken = true;
          break;
        }
      }
      uint32_t n = m_uBlockLen - m_uBlockPos;
      if (n > count - delivered) n = count - delivered;
      std::memcpy(out + delivered, m_pBlock + m_uBlockPos, n);
      m_uBlockPos += n;
      m_uPosition += n;
      delivered += n;
    }
    return delivered;
  }

  // C streams need a seek between writing and reading. m_bWriting and m_bReading remember which
  // came last, so the seek is made only on a change of direction.
  if (m_bWriting) {
    seek_stream(uint64_t(m_uOffset) + m_uPosition);
    m_bWriting = false;
  }
  // After the clamp above, a stored read is all or nothing: a short one puts the stream back and
  // leaves m_uPosition alone, unlike the compressed path.
  if (fread(out, 1, count, m_pFile) != count) {
    seek_stream(uint64_t(m_uOffset) + m_uPosition);
    return 0;
  }
  m_bReading = true;
  m_uPosition += count;
  return count;
}

unsigned int ZPKFile::write(const void* data, unsigned int count) {
  if (m_pFile == nullptr || m_eMode == FILE_MODE_READ || count == 0 || data == nullptr) return 0;
  // Keeps the end within 32 bits: at position 0xFFFFFFF0 at most 15 bytes are taken.
  if (count > 0xFFFFFFFFu - m_uPosition) count = 0xFFFFFFFFu - m_uPosition;
  if (m_bReading) {
    seek_stream(uint64_t(m_uOffset) + m_uPosition);
    m_bReading = false;
  }
  if (fwrite(data, 1, count, m_pFile) != count) {
    seek_stream(uint64_t(m_uOffset) + m_uPosition);
    return 0;
  }
  m_bWriting = true;
  m_uPosition += count;
  // Overwriting inside the file leaves the size alone; only writing past the end raises it.
  if (m_uPosition > m_uSize) m_uSize = m_uPosition;
  return count;
}

unsigned int ZPKFile::seek(unsigned int position) {
  if (m_pFile == nullptr) return 0;
  // The writing modes may go past the end; the size follows with the next write.
  if (m_eMode == FILE_MODE_READ && position > m_uSize) position = m_uSize;

  // Blocks must be decoded in order, so a forward seek reads and discards, and 0 restarts at the
  // first block. Any other target behind the current position changes nothing, so callers must
  // look at the returned position.
  if (m_bCompressed) {
    if (position == 0) {
      m_uPosition = m_uBlockPos = m_uBlockLen = 0;
      m_bBroken = false;
      seek_stream(m_uOffset);
    } else if (position >= m_uPosition) {
      unsigned char scratch[1024];
      while (m_uPosition < position) {
        const uint32_t want = position - m_uPosition;
        // A read of 0 means a broken block; without the break this loop would not end.
        if (read(scratch, want < sizeof(scratch) ? want : sizeof(scratch)) == 0) break;
      }
    }
    return m_uPosition;
  }

  seek_stream(uint64_t(m_uOffset) + position);
  m_uPosition = position;
  // The seek above already allows either direction next.
  m_bWriting = m_bReading = false;
  return m_uPosition;
}

uint32_t ZPKFile::get_checksum() {
  // A non-zero offset marks an archive entry, which answers with the checksum from the index. For
  // a plain file, a zero checksum means it has yet to be computed.
  if (m_uOffset != 0 || m_uChecksum != 0) return m_uChecksum;
  if (m_pFile == nullptr || m_eMode == FILE_MODE_WRITE) return 0;
  const uint32_t remembered = m_uPosition;
  seek(0);
  uint32_t hash = 0;
  unsigned char piece[1024];
  for (;;) {
    const unsigned int n = read(piece, sizeof(piece));
    if (n == 0) break;
    for (unsigned int i = 0; i < n; ++i) hash = sdbm_hash(hash, piece[i]);
    // The low 31 bits never depend on the top one, so masking after each piece gives the same
    // result as masking once at the end, whatever the piece size.
    hash &= 0x7FFFFFFFu;
  }
  m_uChecksum = hash;
  seek(remembered);
  return m_uChecksum;
}

// Also serves as the reset before each open(). The buffers must go, as the next entry's first
// block sets their size anew; cleared pointers make a second call harmless.
void ZPKFile::close() {
  free(m_pBlock);
  free(m_pPacked);
  m_pBlock = m_pPacked = nullptr;
  m_uBlockCapacity = m_uPackedCapacity = 0;
  m_uBlockPos = m_uBlockLen = 0;
  if (m_pFile != nullptr) {
    fclose(m_pFile);
    m_pFile = nullptr;
  }
  m_uPosition = m_uSize = m_uOffset = m_uChecksum = 0;
  m_bCompressed = m_bBroken = m_bWriting = m_bReading = false;
}

void ZPKFile::flush() {
  if (m_pFile != nullptr) fflush(m_pFile);
}

int ZPKFile::read_byte() {
  // The byte is signed, so 0xFF comes back as -1.
  return read_le<int8_t>(*this);
}
uint16_t ZPKFile::read_ushort() {
  return read_le<uint16_t>(*this);
}
int16_t ZPKFile::read_short() {
  return read_le<int16_t>(*this);
}
uint32_t ZPKFile::read_uint() {
  return read_le<uint32_t>(*this);
}
int32_t ZPKFile::read_int() {
  return read_le<int32_t>(*this);
}

std::string ZPKFile::read_string() {
  std::string out;
  read_string(out);
  return out;
}

int ZPKFile::read_string(std::string& out) {
  // Bytes are appended to what `out` already holds. The end of the data closes the string just as
  // a zero byte does, and the result is 0 either way.
  char c;
  while (read(&c, 1) == 1 && c != 0) out += c;
  return 0;
}

std::string ZPKFile::read_file_ID() {
  // Zero-filled, so a failed read still gives four characters, all NUL.
  char id[4] = {};
  read(id, 4);
  return std::string(id, 4);
}

bool ZPKFile::write_byte(int8_t value) {
  return write_le<int8_t>(*this, value);
}
bool ZPKFile::write_ushort(uint16_t value) {
  return write_le<uint16_t>(*this, value);
}
bool ZPKFile::write_short(int16_t value) {
  return write_le<int16_t>(*this, value);
}
bool ZPKFile::write_uint(uint32_t value) {
  return write_le<uint32_t>(*this, value);
}
bool ZPKFile::write_int(int32_t value) {
  return write_le<int32_t>(*this, value);
}

bool ZPKFile::write_string(const std::string& text) {
  // Cutting here lets read_string() get back exactly what was written; "ab" goes out as 3 bytes
  // with its terminator.
  const std::string bytes(text.c_str());  // up to the first NUL
  return write(bytes.c_str(), static_cast<unsigned int>(bytes.size() + 1)) == bytes.size() + 1;
}

bool ZPKFile::write_file_ID(const std::string& id) {
  // Short ids are padded with spaces and long ones cut, so the field always takes 4 bytes.
  char bytes[4] = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < id.size() && i < 4; ++i) bytes[i] = id[i];
  return write(bytes, 4) == 4;
}
