/*
 * Inflates a compressed map and turns it into a header and a grid of cells, handing both over only
 * once the whole content has been checked. A small wrapper around one zlib stream delivers exact
 * byte counts in stream order, so the steps must run as header, cells, record count, trailing
 * records. The limits on the header are tested before the cell buffer is allocated from its
 * numbers. The caller's outputs are assigned at the very end, which is why an early return leaves
 * them as they were.
 */
#include "qzgame/map/MapFileReader.h"

#include <zlib.h>

#include <cstring>

namespace {

// One zlib stream inflated piece by piece into caller buffers.
class Inflater {
 public:
  Inflater(const uint8_t* data, size_t size) {
    std::memset(&m_stream, 0, sizeof(m_stream));
    m_stream.next_in = const_cast<Bytef*>(data);
    // zlib counts input in a uInt, so a larger size is capped rather than cut down to its low
    // bits.
    m_stream.avail_in = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uInt(size);
    m_bInit = inflateInit(&m_stream) == Z_OK;
    m_bOk = m_bInit;
  }
  ~Inflater() {
    // inflateEnd may only follow a successful inflateInit, hence the separate m_bInit beside
    // m_bOk.
    if (m_bInit) inflateEnd(&m_stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Fills exactly n bytes; false when the stream ends, breaks or runs dry.
  bool fill(uint8_t* out, uint64_t n) {
    while (n > 0) {
      if (!m_bOk || m_bEnded) return false;
      uInt chunk = n > 0x40000000u ? 0x40000000u : uInt(n);
      m_stream.next_out = out;
      m_stream.avail_out = chunk;
      int rc = inflate(&m_stream, Z_NO_FLUSH);
      uInt got = chunk - m_stream.avail_out;
      out += got;
      n -= got;
      // The end of the stream is no failure in itself: if it came with the last wanted byte, the
      // loop ends and fill returns true. Only a request for more bytes then fails.
      if (rc == Z_STREAM_END) {
        m_bEnded = true;
      } else if (rc != Z_OK) {
        // Z_BUF_ERROR (no input left), a data error or no memory.
        m_bOk = false;
      } else if (got == 0 && m_stream.avail_in == 0) {
        // No output and no input left means another call could not advance, so the loop stops
        // instead of spinning.
        m_bOk = false;
      }
    }
    return true;
  }

  // Inflates n bytes that are not kept.
  bool skip(uint64_t n) {
    uint8_t scratch[4096];
    while (n > 0) {
      uint64_t k = n < sizeof(scratch) ? n : sizeof(scratch);
      if (!fill(scratch, k)) return false;
      n -= k;
    }
    return true;
  }

 private:
  z_stream m_stream;
  bool m_bInit = false;
  bool m_bOk = false;
  bool m_bEnded = false;
};

uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

bool MapFileReader::read(const uint8_t* data, size_t size, uint64_t maxCells, MapFileHeader& header,
                         std::vector<MapCell>& cells, const char** why) {
  const char* dummy = nullptr;
  if (why == nullptr) why = &dummy;
  if (data == nullptr || size == 0) {
    *why = "no data";
    return false;
  }
  Inflater in(data, size);
  uint8_t head[kHeaderSize];
  if (!in.fill(head, kHeaderSize)) {
    *why = "header shorter than 32 bytes";
    return false;
  }
  if (le32(head) != kMagic || le32(head + 4) != kVersion) {
    *why = "wrong magic or version";
    return false;
  }
  MapFileHeader h;
  h.width = le16(head + 8);
  h.height = le16(head + 10);
  h.fileId = le16(head + 12);
  h.realPixelWidth = le16(head + 14);
  h.realPixelHeight = le16(head + 16);
  h.cellWidth = le16(head + 18);
  h.cellHeight = le16(head + 20);
  h.tileHBlock = head[22];
  h.tileVBlock = head[23];
  if (h.width > kMaxSide || h.height > kMaxSide) {
    *why = "width or height above 32767";
    return false;
  }
  // With both sides at most 32767 the product is at most 1,073,676,289, so count * 4 + 2 cannot
  // overflow 64 bits.
  uint64_t count = uint64_t(h.width) * h.height;
  if (count > maxCells) {
    *why = "more cells than the limit";
    return false;
  }
  if (h.cellWidth == 0 || h.cellHeight == 0) {
    *why = "cell width or height 0";
    return false;
  }
  // RenderMap steps its tile loops by block size, and a step of 0 would never advance.
  if (h.tileHBlock == 0 || h.tileVBlock == 0) {
    *why = "tile block 0";
    return false;
  }
  // The cell records and the trailing count.
  std::vector<uint8_t> body(static_cast<size_t>(count * 4 + 2));
  if (!in.fill(body.data(), body.size())) {
    *why = "content shorter than its cells";
    return false;
  }
  // The count follows the last cell: a 3 x 2 map has 6 cells in bytes 0 to 23 and the count in
  // bytes 24 and 25.
  int16_t trailing = int16_t(le16(body.data() + count * 4));
  if (trailing < 0) {
    *why = "negative trailing record count";
    return false;
  }
  if (!in.skip(uint64_t(trailing) * kTrailingRecordSize)) {
    *why = "content shorter than its trailing records";
    return false;
  }
  std::vector<MapCell> out(static_cast<size_t>(count));
  const uint8_t* p = body.data();
  for (MapCell& c : out) {
    // The cast keeps the sign, so the bytes FF FF become -1, which RenderMap takes as a cell
    // without a tile.
    c.bkImgIdx = int16_t(le16(p));
    c.flags = p[2];
    p += 4;
  }
  header = h;
  cells.swap(out);
  return true;
}
