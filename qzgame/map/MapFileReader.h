#pragma once
// Reader of the map file: one zlib stream whose content is a 32-byte header
// ("WMP\0", version 0x000A0302, geometry), 4-byte cell records row by row
// (signed 16-bit tile image number, flag byte, one unread byte), a signed
// 16-bit count N and N trailing records of 11 bytes that are read over.
//
// The bytes are untrusted: every size is computed in 64 bits, the content
// must hold everything the header announces, and a header that would make
// a grid no caller can use is refused. Content after the trailing records
// is never inflated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qzgame/map/MapCell.h"

struct MapFileHeader {
  uint16_t width = 0;  // cells
  uint16_t height = 0;
  uint16_t fileId = 0;  // tile set number
  uint16_t realPixelWidth = 0;
  uint16_t realPixelHeight = 0;
  uint16_t cellWidth = 0;  // pixels
  uint16_t cellHeight = 0;
  uint8_t tileHBlock = 0;  // cells across one ground-tile image
  uint8_t tileVBlock = 0;
};

class MapFileReader {
 public:
  static constexpr uint32_t kMagic = 0x00504D57;  // "WMP\0"
  static constexpr uint32_t kVersion = 0x000A0302;
  static constexpr uint32_t kHeaderSize = 32;
  static constexpr uint32_t kMaxSide = 32767;
  static constexpr uint32_t kTrailingRecordSize = 11;

  // Reads a whole map file. True with the header and width x height cells
  // (sprites null); false with a short reason in *why (a static text) and
  // the outputs unchanged.
  static bool read(const uint8_t* data, size_t size, uint64_t maxCells, MapFileHeader& header,
                   std::vector<MapCell>& cells, const char** why);
};
