#pragma once
// The two package file formats as they lie on disk, in the asset store and
// on the download server: MDP (one PNG per frame plus a table of frame
// offsets) and MPK (one atlas image plus named frame rectangles, the image's
// first 128 bytes possibly scrambled). These readers only check and split
// the bytes; turning them into frames and textures is the loaders' work.
//
// Every offset, size and count is checked against the bytes given: a file
// that does not fit is refused as a whole, never read past its end.
#include <cstdint>
#include <vector>

// The MPK header options; the defaults are the values of versions that do
// not carry a field.
struct MPKOption {
  int16_t m_sScale = 100;          // percent
  uint8_t m_btPixelFormat = 0;     // texture pixel format code
  uint8_t m_btScrambleType = 100;  // 0: first 128 image bytes scrambled
  uint32_t m_uImageKind = 0;       // 1: WebP, otherwise PNG
};

// One MPK frame record in memory.
struct FrameInfo {
  int16_t m_sOffsetX = 0;
  int16_t m_sOffsetY = 0;
  int16_t m_sX = 0;
  int16_t m_sY = 0;
  int16_t m_sWidth = 0;
  int16_t m_sHeight = 0;
  uint32_t m_uRotated = 0;
  char m_szName[128] = {};
};

// An MPK file split into its parts; the image points into the caller's bytes.
struct MPKContents {
  uint32_t m_uVersion = 0;
  MPKOption m_Option;
  std::vector<FrameInfo> m_vFrames;  // in file order
  unsigned char* m_pImage = nullptr;
  uint32_t m_uImageSize = 0;
  char m_szTrailer[64] = {};
};

// One MDP directory entry: where its data lies in the file.
struct MDPEntry {
  uint32_t m_uDataOffset = 0;
  uint32_t m_uDataSize = 0;
};

// An MDP file: entries 0 .. N-2 are PNG frames, entry N-1 the offset table.
struct MDPContents {
  std::vector<MDPEntry> m_vEntries;
  std::vector<int16_t> m_vOffsets;  // x0, y0, x1, y1, ... from the last entry
};

class QZPackageFormat {
 public:
  static const uint32_t MDP_MAGIC = 0x0050444D;  // "MDP\0"
  static const uint32_t MDP_VERSION = 0x000A0110;
  static const uint32_t MDP_DIR_TAG = 0x0102444D;
  static const uint32_t MDP_ENTRY_TAG = 0x0101444D;
  static const uint32_t MPK_MAGIC = 0x00504A4D;  // "MJP\0"
  static const uint32_t MPK_VERSION_A = 0x000A000A;
  static const uint32_t MPK_VERSION_B = 0x000A000B;
  static const uint32_t MPK_VERSION_C = 0x000A000C;
  static const uint32_t MPK_VERSION_D = 0x000A000D;
  static const uint32_t MPK_SCRAMBLE_BYTES = 128;
  // The key word shared with the tool that writes scrambled MPK files,
  // unless a deployment sets its own.
  static const uint32_t DEFAULT_MPK_KEY = 0x4B504D51;

  static void setMPKKeyWord(uint32_t key);
  static uint32_t getMPKKeyWord();

  // Splits an MPK file. With `unscramble`, an image of scramble type 0 and
  // at least 128 bytes has its first 128 bytes unscrambled in place.
  // False (and a log line) for a wrong magic or version or any field that
  // does not fit; `out` is then unspecified.
  static bool readMPK(unsigned char* data, uint32_t size, MPKContents& out, bool unscramble = true);

  // Splits an MDP file; false (and a log line) for a wrong magic, version
  // or directory tag, or any entry that does not lie inside the file.
  static bool readMDP(const unsigned char* data, uint32_t size, MDPContents& out);

  // Block decryption of the MPQ archive format over `words` little-endian
  // 32-bit words, keyed with `key`.
  static void unscramble(unsigned char* data, uint32_t words, uint32_t key);
};
