#pragma once
// Writes map files for tests and tools: the 32-byte header, the cell records
// from an ASCII picture, the trailing records, and the zlib stream
// (compress2) around them. Every header field can be made to lie.
//
//   qztest::MapSpec spec = qztest::MapSpec::fromPicture({
//       "....#....",
//       "....#..h.",
//       "........."});
//   spec.trailing = 3;
//   qztest::writeBytes(path, qztest::mapFile(spec));
//
// Picture characters: '.' free, '#' blocked, 'h' hidden, 'x' blocked and
// hidden; any other character is free.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qztest {

struct MapSpec {
  static constexpr uint32_t kMagic = 0x00504D57;
  static constexpr uint32_t kVersion = 0x000A0302;

  uint32_t magic = kMagic;
  uint32_t version = kVersion;
  // The cells actually written; width x height records.
  int width = 0;
  int height = 0;
  std::vector<uint8_t> flags;  // row by row
  std::vector<int16_t> tiles;  // row by row; empty: blockTiles()
  uint16_t fileId = 1;
  uint16_t cellWidth = 32;
  uint16_t cellHeight = 32;
  uint8_t tileHBlock = 8;
  uint8_t tileVBlock = 8;
  int32_t realPixelWidth = -1;   // -1: width x cell width
  int32_t realPixelHeight = -1;  // -1: height x cell height
  int16_t trailing = 0;          // N, and that many records written
  // Lies: header values other than the written ones (-1: the real value).
  int32_t headerWidth = -1;
  int32_t headerHeight = -1;
  int32_t writtenTrailing = -1;  // records written when N lies
  // Content cut to this many bytes before compression (-1: whole).
  int64_t cutContentTo = -1;
  // Bytes appended after the trailing records.
  std::string tail;

  // Flags from the picture (rows top first); all rows as wide as the first.
  static MapSpec fromPicture(const std::vector<std::string>& rows);
  // An open map of w x h free cells.
  static MapSpec open(int w, int h);

  void setFlag(int x, int y, uint8_t f) { flags[size_t(y) * width + x] = f; }
  // Tile number of every block-origin cell: its block index row by row
  // (blocks across = ceil(width / tileHBlock)); -1 elsewhere.
  std::vector<int16_t> blockTiles() const;
};

// The inflated content.
std::string mapContent(const MapSpec& spec);
// The file: the zlib stream of the content (compress2, best compression).
std::string mapFile(const MapSpec& spec);
// The zlib stream of any bytes (compress2).
std::string mapCompress(const std::string& content);

}  // namespace qztest
