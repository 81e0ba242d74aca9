/*
 * Builds package files in memory as strings, along with the PNG and WebP pictures that go into
 * them. The package writers append little-endian fields in file order and remember positions where
 * a later step needs them: mpk to scramble the start of the image in place, mdp to point its entry
 * headers at the data and its directory at the headers. The methods share no state, so they can be
 * called in any order.
 */
#include "tests/support/PackageWriter.h"

#include <png.h>
#include <webp/encode.h>

#include <cstring>

#include "common/archive/PathHash.h"

namespace {

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

void put16(std::string& out, uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}

// Overwrites four bytes that must already exist in the string, unlike put32, which appends.
void set32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string QZPackageWriter::png(int width, int height, const std::vector<uint8_t>& pixels,
                                 bool alpha) {
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed, and the second call writes into a
  // string of that size. The row stride of 0 means tightly packed rows.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
    return std::string();
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, &out[0], &size, 0, pixels.data(), 0, nullptr))
    return std::string();
  out.resize(size);
  return out;
}

std::string QZPackageWriter::webp(int width, int height, const std::vector<uint8_t>& rgba) {
  uint8_t* data = nullptr;
  // The encoder allocates the output itself, so it is copied into the string and then released
  // with WebPFree.
  size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &data);
  std::string out(reinterpret_cast<const char*>(data), size);
  WebPFree(data);
  return out;
}

// Channels wrap modulo 256, and alpha is opaque when present. For x = 2, y = 1 and seed 1 the
// pixel is 16 + 40 = 56, 8 + 90 = 98 and 3 * 4 + 17 = 29.
std::vector<uint8_t> QZPackageWriter::pattern(int width, int height, bool alpha, uint32_t seed) {
  int bpp = alpha ? 4 : 3;
  std::vector<uint8_t> px(size_t(width) * height * bpp);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * width + x) * bpp];
      p[0] = uint8_t(x * 8 + seed * 40);
      p[1] = uint8_t(y * 8 + seed * 90);
      p[2] = uint8_t((x ^ y) * 4 + seed * 17);
      if (alpha) p[3] = 0xFF;
    }
  return px;
}

// Each word is encrypted with a key and a seed that change after every word, and the seed also
// takes in the plain word. Decryption must therefore start at the first word with the same key.
// Words are put together byte by byte, so neither alignment nor host byte order matters.
void QZPackageWriter::scramble(unsigned char* data, uint32_t words, uint32_t key) {
  const uint32_t* table = get_crypt_table();
  uint32_t seed = 0xEEEEEEEEu;
  for (uint32_t i = 0; i < words; ++i) {
    unsigned char* w = data + i * 4;
    uint32_t plain =
        uint32_t(w[0]) | (uint32_t(w[1]) << 8) | (uint32_t(w[2]) << 16) | (uint32_t(w[3]) << 24);
    // The low key byte selects one of the 256 table entries from 0x400 to 0x4FF.
    seed += table[0x400 + (key & 0xFF)];
    uint32_t cipher = plain ^ (key + seed);
    key = ((~key << 0x15) + 0x11111111u) | (key >> 0x0B);
    // Uses the plain word, not the cipher, because the decrypting side has recovered the plain
    // word by this point and can follow the same seed.
    seed = plain + seed + (seed << 5) + 3;
    w[0] = uint8_t(cipher);
    w[1] = uint8_t(cipher >> 8);
    w[2] = uint8_t(cipher >> 16);
    w[3] = uint8_t(cipher >> 24);
  }
}

std::string QZPackageWriter::mpk(const QZMpkSpec& spec) {
  std::string out;
  put32(out, 0x00504A4D);
  put32(out, spec.version);
  // Version B stores the scale in 32 bits, while C and later use 16 bits plus two type bytes.
  // Versions below B write no scale at all, and just D adds the image kind.
  if (spec.version == 0x000A000B) {
    put32(out, uint32_t(uint16_t(spec.scale)));
  } else if (spec.version >= 0x000A000C) {
    put16(out, uint16_t(spec.scale));
    out.push_back(char(spec.scrambleType));
    out.push_back(char(spec.pixelFormat));
    if (spec.version == 0x000A000D) put32(out, spec.imageKind);
  }
  put32(out, uint32_t(spec.frames.size()));
  for (const QZMpkFrameSpec& f : spec.frames) {
    out += f.name;
    out.push_back('\0');
    put16(out, uint16_t(f.offsetX));
    put16(out, uint16_t(f.offsetY));
    put16(out, uint16_t(f.x));
    put16(out, uint16_t(f.y));
    put16(out, uint16_t(f.width));
    put16(out, uint16_t(f.height));
    put32(out, f.rotated);
  }
  put32(out, uint32_t(spec.image.size()));
  // An offset rather than a pointer, as appending may move the string's buffer.
  size_t imageAt = out.size();
  out += spec.image;
  bool scrambles = spec.version >= 0x000A000C && spec.scrambleType == 0;
  // Encrypts 32 words, which is 128 bytes, in the output copy, leaving spec.image unchanged. A
  // shorter image stays plain.
  if (scrambles && spec.image.size() >= 128)
    scramble(reinterpret_cast<unsigned char*>(&out[imageAt]), 32, spec.key);
  out += spec.trailer;
  out.push_back('\0');
  return out;
}

std::string QZPackageWriter::mdp(const std::vector<std::string>& frames,
                                 const std::vector<int16_t>& offsets, uint32_t version) {
  // Header, then the data blocks, then the entry headers, then the directory.
  std::string out;
  put32(out, 0x0050444D);
  put32(out, version);
  put32(out, 0);  // directory offset, set below
  std::vector<std::string> blocks = frames;
  std::string table;
  for (int16_t v : offsets) put16(table, uint16_t(v));
  // The offset table goes in as the last block, so the directory lists one entry more than there
  // are frames.
  blocks.push_back(table);
  std::vector<uint32_t> dataAt;
  for (const std::string& b : blocks) {
    // Frames of 100 and 50 bytes with an 8-byte table start at 12, 112 and 162. The 40-byte entry
    // headers then follow at 170, 210 and 250, and the directory at 290.
    dataAt.push_back(uint32_t(out.size()));
    out += b;
  }
  std::vector<uint32_t> headAt;
  for (size_t i = 0; i < blocks.size(); ++i) {
    headAt.push_back(uint32_t(out.size()));
    put32(out, 0x0101444D);
    put32(out, 0);  // extra size X
    put32(out, dataAt[i]);
    put32(out, uint32_t(blocks[i].size()));
    out.append(24, '\0');  // X + 24 unused bytes
  }
  uint32_t dir = uint32_t(out.size());
  // The directory's position is known only now, so it replaces the zero written at byte 8.
  set32(out, 8, dir);
  put32(out, 0x0102444D);
  put32(out, 0);  // extra size E
  put32(out, uint32_t(blocks.size()));
  put32(out, 0);
  put32(out, 0);  // flag F
  put32(out, 0);
  out.append(16, '\0');  // E + 16 unused bytes
  for (uint32_t h : headAt) {
    out.push_back(1);
    out.append(3, '\0');
    put32(out, h);
  }
  return out;
}
