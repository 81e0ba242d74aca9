#pragma once
// Writers of the package files the loaders read: MDP (one PNG per frame and
// an offset table) and MPK (one atlas image and named frame rectangles, all
// four versions, optionally with the first 128 image bytes scrambled), and
// small PNG and WebP encoders for the pictures inside them. Used by the tests
// and by the tool that generates the demo assets.
#include <cstdint>
#include <string>
#include <vector>

struct QZMpkFrameSpec {
  std::string name;
  int16_t offsetX = 0, offsetY = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
  uint32_t rotated = 0;
};

struct QZMpkSpec {
  uint32_t version = 0x000A000D;
  int16_t scale = 100;         // percent (versions B, C, D)
  uint8_t scrambleType = 100;  // versions C, D; 0 scrambles the image start
  uint8_t pixelFormat = 0;     // versions C, D
  uint32_t imageKind = 0;      // version D; 1 WebP
  uint32_t key = 0x4B504D51;   // key word of the scrambling
  std::vector<QZMpkFrameSpec> frames;
  std::string image;  // encoded picture bytes
  std::string trailer = "qz";
};

class QZPackageWriter {
 public:
  // Encodes width x height pixels (RGBA when alpha, else RGB rows).
  static std::string png(int width, int height, const std::vector<uint8_t>& pixels, bool alpha);
  static std::string webp(int width, int height, const std::vector<uint8_t>& rgba);
  // A picture of one colour, or a simple pattern seeded by `seed`.
  static std::vector<uint8_t> pattern(int width, int height, bool alpha, uint32_t seed);

  static std::string mpk(const QZMpkSpec& spec);
  // One frame per PNG in `frames`; offsets are (x, y) pairs of the table.
  static std::string mdp(const std::vector<std::string>& frames,
                         const std::vector<int16_t>& offsets, uint32_t version = 0x000A0110);

  // Block encryption of the MPQ archive format over little-endian words.
  static void scramble(unsigned char* data, uint32_t words, uint32_t key);
};
