/*
 * Checks and splits MDP and MPK packages held in memory. Each reader first tests the magic and
 * version, then walks the header and records with a MemoryBuffer, comparing every count and size
 * with the bytes left before using it. readMPK leaves the image where it lies and may unscramble
 * its start in place, while readMDP follows a directory to the entries and decodes the last one as
 * offsets. The key word is the only shared state.
 */
#include "qzcore/loader/QZPackageFormat.h"

#include <atomic>
#include <cstring>

#include "common/archive/BlockCrypt.h"
#include "common/log/QZLog.h"
#include "common/utils/MemoryBuffer.h"

namespace {

// Relaxed ordering is enough because the key stands alone: no other data is published along with
// it.
std::atomic<uint32_t> s_uMPKKey{QZPackageFormat::DEFAULT_MPK_KEY};

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// Bytes left after the reader's position.
uint32_t remaining(const MemoryBuffer& mb) {
  return mb.get_size() - mb.get_position();
}

// Reads a zero-terminated name into `out` (at most width - 1 bytes kept);
// false when the bytes end before the zero.
bool readName(MemoryBuffer& mb, char* out, unsigned int width) {
  const unsigned char* p = mb.get_current_position();
  uint32_t left = remaining(mb);
  if (memchr(p, 0, left) == nullptr) return false;
  mb.read_string(out, width);
  return true;
}

}  // namespace

void QZPackageFormat::setMPKKeyWord(uint32_t key) {
  s_uMPKKey.store(key, std::memory_order_relaxed);
}

uint32_t QZPackageFormat::getMPKKeyWord() {
  return s_uMPKKey.load(std::memory_order_relaxed);
}

void QZPackageFormat::unscramble(unsigned char* data, uint32_t words, uint32_t key) {
  block_decrypt(data, words, key);
}

bool QZPackageFormat::readMPK(unsigned char* data, uint32_t size, MPKContents& out,
                              bool unscrambleImage) {
  // The two words read before the next size check, magic and version, need these 8 bytes.
  if (data == nullptr || size < 8) {
    log().error(" ... MPK packet too short: %u bytes", size);
    return false;
  }
  MemoryBuffer mb(static_cast<void*>(data), size);
  uint32_t magic = mb.read_uint();
  uint32_t version = mb.read_uint();
  if (magic != MPK_MAGIC || version < MPK_VERSION_A || version > MPK_VERSION_D) {
    log().error(" ... MPK packet bad magic 0x%08x or version 0x%08x", magic, version);
    return false;
  }
  out = MPKContents();
  out.m_uVersion = version;
  // Sums the fixed bytes up to and including the frame count, so one check covers the reads below.
  // Version A needs 4, B and C need 8, and D needs 12.
  uint32_t header = 4;  // frame count
  if (version == MPK_VERSION_B)
    header += 4;
  else if (version == MPK_VERSION_C)
    header += 4;
  else if (version == MPK_VERSION_D)
    header += 8;
  if (remaining(mb) < header) {
    log().error(" ... MPK packet header cut short");
    return false;
  }
  if (version == MPK_VERSION_B) {
    // Version B stores the scale in a full 32-bit word, of which the low half is kept; C and D
    // store it in 16 bits, followed by two single bytes.
    out.m_Option.m_sScale = static_cast<int16_t>(mb.read_uint() & 0xFFFF);
  } else if (version >= MPK_VERSION_C) {
    out.m_Option.m_sScale = mb.read_short();
    out.m_Option.m_btScrambleType = static_cast<uint8_t>(mb.read_byte());
    out.m_Option.m_btPixelFormat = static_cast<uint8_t>(mb.read_byte());
    if (version == MPK_VERSION_D) out.m_Option.m_uImageKind = mb.read_uint();
  }
  uint32_t count = mb.read_uint();
  // A record is at least a zero byte, six 16-bit fields and the flag.
  const uint32_t minRecord = 1 + 12 + 4;
  // Tested before the resize, so a corrupt count can't ask for a huge allocation. With 50 bytes
  // left, 50 / 17 allows at most 2 records.
  if (count > remaining(mb) / minRecord) {
    log().error(" ... MPK packet frame count %u does not fit %u bytes", count, remaining(mb));
    return false;
  }
  out.m_vFrames.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    FrameInfo& f = out.m_vFrames[i];
    // After the name come six 16-bit fields and one 32-bit flag, 12 + 4 = 16 bytes.
    if (!readName(mb, f.m_szName, sizeof(f.m_szName)) || remaining(mb) < 16) {
      log().error(" ... MPK packet frame record %u cut short", i);
      return false;
    }
    f.m_sOffsetX = mb.read_short();
    f.m_sOffsetY = mb.read_short();
    f.m_sX = mb.read_short();
    f.m_sY = mb.read_short();
    f.m_sWidth = mb.read_short();
    f.m_sHeight = mb.read_short();
    f.m_uRotated = mb.read_uint();
  }
  if (remaining(mb) < 4) {
    log().error(" ... MPK packet image size missing");
    return false;
  }
  uint32_t imageSize = mb.read_uint();
  if (imageSize > remaining(mb)) {
    log().error(" ... MPK packet image of %u bytes exceeds the %u bytes left", imageSize,
                remaining(mb));
    return false;
  }
  // No copy is made, so the caller's buffer must outlive every use of m_pImage.
  out.m_pImage = data + mb.get_position();
  out.m_uImageSize = imageSize;
  mb.seek(mb.get_position() + imageSize);
  // The trailer text is not used; a file that ends without it is accepted.
  if (remaining(mb) > 0) {
    const unsigned char* p = mb.get_current_position();
    const void* zero = memchr(p, 0, remaining(mb));
    uint32_t len = zero ? uint32_t(static_cast<const unsigned char*>(zero) - p) : remaining(mb);
    // Keeps at most 63 bytes. The array was zeroed when out was reset, so the text stays
    // terminated.
    uint32_t keep = len < sizeof(out.m_szTrailer) - 1 ? len : uint32_t(sizeof(out.m_szTrailer) - 1);
    memcpy(out.m_szTrailer, p, keep);
  }
  // Versions A and B carry no scramble type and keep the default 100, so they skip this step. The
  // change is made in the caller's bytes: splitting the same buffer twice with unscrambling on
  // would decrypt the image start twice and spoil it.
  if (unscrambleImage && out.m_Option.m_btScrambleType == 0 && imageSize >= MPK_SCRAMBLE_BYTES)
    unscramble(out.m_pImage, MPK_SCRAMBLE_BYTES / 4, getMPKKeyWord());
  return true;
}

bool QZPackageFormat::readMDP(const unsigned char* data, uint32_t size, MDPContents& out) {
  if (data == nullptr || size < 12) {
    log().error(" ... MDP packet too short: %u bytes", size);
    return false;
  }
  MemoryBuffer mb(static_cast<const void*>(data), size);
  uint32_t magic = mb.read_uint();
  uint32_t version = mb.read_uint();
  uint32_t dir = mb.read_uint();
  if (magic != MDP_MAGIC || version != MDP_VERSION) {
    log().error(" ... MDP packet bad magic 0x%08x or version 0x%08x", magic, version);
    return false;
  }
  // Widened to 64 bits so that an offset near the top of the 32-bit range can't wrap round and
  // pass the test.
  if (uint64_t(dir) + 40 > size) {
    log().error(" ... MDP packet directory at %u outside %u bytes", dir, size);
    return false;
  }
  mb.seek(dir);
  uint32_t tag = mb.read_uint();
  uint32_t extra = mb.read_uint();
  uint32_t count = mb.read_uint();
  if (tag != MDP_DIR_TAG) {
    log().error(" ... MDP packet bad directory tag 0x%08x", tag);
    return false;
  }
  // The entry list starts after the 40-byte directory header plus the extra bytes it announces.
  // With dir 100 and extra 20 it starts at 160.
  uint64_t list = uint64_t(dir) + 40 + extra;
  if (list > size || count > (size - list) / 8) {
    log().error(" ... MDP packet entry list of %u entries does not fit %u bytes", count, size);
    return false;
  }
  out = MDPContents();
  out.m_vEntries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Each list item is 8 bytes and its second word is the offset of the entry's header. With the
    // list at 160, item 2 is read at 160 + 16 + 4 = 180.
    mb.seek(uint32_t(list + uint64_t(i) * 8 + 4));
    uint32_t head = mb.read_uint();
    if (uint64_t(head) + 16 > size) {
      log().error(" ... MDP packet entry %u header at %u outside the file", i, head);
      return false;
    }
    // The data offset and size are the third and fourth words of the 16-byte entry header.
    mb.seek(head + 8);
    MDPEntry& e = out.m_vEntries[i];
    e.m_uDataOffset = mb.read_uint();
    e.m_uDataSize = mb.read_uint();
    if (uint64_t(e.m_uDataOffset) + e.m_uDataSize > size) {
      log().error(" ... MDP packet entry %u data (%u, %u) outside the file", i, e.m_uDataOffset,
                  e.m_uDataSize);
      return false;
    }
  }
  if (count > 0) {
    const MDPEntry& table = out.m_vEntries[count - 1];
    // One pair takes 4 bytes and leftover bytes are ignored: a table of 10 bytes gives 2 pairs, so
    // 4 values.
    uint32_t pairs = table.m_uDataSize / 4;
    out.m_vOffsets.resize(size_t(pairs) * 2);
    // The values are put together byte by byte, low byte first, so the table needs no alignment
    // and reads the same on any host.
    const unsigned char* p = data + table.m_uDataOffset;
    for (uint32_t k = 0; k < pairs * 2; ++k)
      out.m_vOffsets[k] = static_cast<int16_t>(uint16_t(p[k * 2]) | (uint16_t(p[k * 2 + 1]) << 8));
  }
  return true;
}
