/*
 * Builds the bytes of a map file from a MapSpec. mapContent lays out header, cells and trailing
 * records one after another, and mapFile passes the result through mapCompress. Overrides in the
 * spec change only what the header claims or where the content is cut, so a test can make the two
 * disagree.
 */
#include "tests/support/MapWriter.h"

#include <zlib.h>

namespace qztest {

namespace {

void put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
// Low half first, so the output is little-endian on any host.
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

MapSpec MapSpec::fromPicture(const std::vector<std::string>& rows) {
  MapSpec spec;
  spec.height = int(rows.size());
  spec.width = rows.empty() ? 0 : int(rows[0].size());
  spec.flags.assign(size_t(spec.width) * spec.height, 0);
  for (int y = 0; y < spec.height; ++y)
    for (int x = 0; x < spec.width && x < int(rows[y].size()); ++x) {
      char c = rows[y][x];
      // Bit 1 is blocked and bit 2 is hidden, so 'x' sets both as 3. Cells beyond the end of a
      // short row keep 0.
      uint8_t f = c == '#' ? 1 : c == 'h' ? 2 : c == 'x' ? 3 : 0;
      spec.setFlag(x, y, f);
    }
  return spec;
}

MapSpec MapSpec::open(int w, int h) {
  MapSpec spec;
  spec.width = w;
  spec.height = h;
  spec.flags.assign(size_t(w) * h, 0);
  return spec;
}

// With width 10 and blocks of 4 x 4, across is (10 + 3) / 4 = 3, so the origin cell (4, 4) gets 1
// * 3 + 1 = 4.
std::vector<int16_t> MapSpec::blockTiles() const {
  std::vector<int16_t> out(size_t(width) * height, -1);
  // A block size of 0 counts as 1; the loops below step by it and would not advance otherwise.
  int bw = tileHBlock ? tileHBlock : 1;
  int bh = tileVBlock ? tileVBlock : 1;
  int across = (width + bw - 1) / bw;
  for (int y = 0; y < height; y += bh)
    for (int x = 0; x < width; x += bw)
      out[size_t(y) * width + x] = int16_t((y / bh) * across + x / bw);
  return out;
}

std::string mapContent(const MapSpec& spec) {
  std::string out;
  put32(out, spec.magic);
  put32(out, spec.version);
  put16(out, uint32_t(spec.headerWidth >= 0 ? spec.headerWidth : spec.width));
  put16(out, uint32_t(spec.headerHeight >= 0 ? spec.headerHeight : spec.height));
  put16(out, spec.fileId);
  put16(out,
        uint32_t(spec.realPixelWidth >= 0 ? spec.realPixelWidth : spec.width * spec.cellWidth));
  put16(out,
        uint32_t(spec.realPixelHeight >= 0 ? spec.realPixelHeight : spec.height * spec.cellHeight));
  put16(out, spec.cellWidth);
  put16(out, spec.cellHeight);
  out += char(spec.tileHBlock);
  out += char(spec.tileVBlock);
  // The fields so far take 24 bytes; these 8 complete the 32-byte header.
  out.append(8, '\0');
  std::vector<int16_t> tiles = spec.tiles.empty() ? spec.blockTiles() : spec.tiles;
  size_t cells = size_t(spec.width) * spec.height;
  // Four bytes per cell. Lists shorter than the grid are filled up with tile -1 and flag 0.
  for (size_t i = 0; i < cells; ++i) {
    put16(out, uint16_t(i < tiles.size() ? tiles[i] : -1));
    out += char(i < spec.flags.size() ? spec.flags[i] : 0);
    out += '\0';
  }
  put16(out, uint16_t(spec.trailing));
  int records = spec.writtenTrailing >= 0 ? spec.writtenTrailing : spec.trailing;
  // Eleven bytes per record, with values derived from the index: record 2 holds 2, 3, 4, then the
  // byte 2, then 1002.
  for (int i = 0; i < records; ++i) {
    put16(out, uint32_t(i));
    put16(out, uint32_t(i + 1));
    put16(out, uint32_t(i + 2));
    out += char(i);
    put32(out, uint32_t(1000 + i));
  }
  out += spec.tail;
  // The cut can only shorten; a limit past the end leaves the content whole.
  if (spec.cutContentTo >= 0 && size_t(spec.cutContentTo) < out.size())
    out.resize(size_t(spec.cutContentTo));
  return out;
}

std::string mapCompress(const std::string& content) {
  // compressBound gives the worst case for the buffer; compress2 then sets n to the real length.
  uLongf n = compressBound(uLong(content.size()));
  std::string out(n, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&out[0]), &n,
                reinterpret_cast<const Bytef*>(content.data()), uLong(content.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return std::string();
  out.resize(n);
  return out;
}

std::string mapFile(const MapSpec& spec) {
  return mapCompress(mapContent(spec));
}

}  // namespace qztest
