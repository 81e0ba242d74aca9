#include "DemoVoiceClip.h"

#include <array>

namespace demoserver {

namespace {

constexpr int kLines = 576;  // spectral lines of a granule

// Most significant bit first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (m_nBit == 0) m_out.push_back(0);
      if ((value >> i) & 1u) m_out.back() |= uint8_t(0x80u >> m_nBit);
      m_nBit = (m_nBit + 1) & 7;
    }
  }

 private:
  std::vector<uint8_t>& m_out;
  int m_nBit = 0;
};

// One granule's quantised spectrum of values -1, 0 and 1, coded as big
// values with Huffman table 1 (pairs; no linbits) and no count1 part.
struct Granule {
  std::array<int8_t, kLines> value{};
  int gain = 0;  // global gain; the spectrum is scaled by 2^((gain - 210) / 4)

  int bigValues() const {
    int last = -1;
    for (int i = 0; i < kLines; ++i)
      if (value[size_t(i)] != 0) last = i;
    return (last + 2) / 2;  // pairs up to the last non-zero line
  }
  // Table 1: (0,0) 1, (0,1) 001, (1,0) 01, (1,1) 000; a sign bit after
  // each non-zero value (1 for negative).
  void code(BitWriter* w, int* bits) const {
    *bits = 0;
    for (int p = 0; p < bigValues(); ++p) {
      const int x = value[size_t(2 * p)], y = value[size_t(2 * p + 1)];
      static const uint32_t kCode[2][2] = {{1, 1}, {1, 0}};
      static const int kLength[2][2] = {{1, 3}, {2, 3}};
      const int ax = x != 0, ay = y != 0;
      if (w) w->put(kCode[ax][ay], kLength[ax][ay]);
      *bits += kLength[ax][ay];
      for (int v : {x, y})
        if (v != 0) {
          if (w) w->put(v < 0 ? 1 : 0, 1);
          ++*bits;
        }
    }
  }
};

void sideInfo(BitWriter& w, const Granule& g) {
  int bits = 0;
  g.code(nullptr, &bits);
  const bool sound = g.bigValues() > 0;
  w.put(uint32_t(bits), 12);                            // part2_3_length: no scale factors
  w.put(uint32_t(g.bigValues()), 9);                    // big_values
  w.put(uint32_t(sound ? g.gain : 0), 8);               // global_gain
  w.put(0, 4);                                          // scalefac_compress: none
  w.put(0, 1);                                          // long blocks
  for (int r = 0; r < 3; ++r) w.put(sound ? 1 : 0, 5);  // table_select
  w.put(0, 4);                                          // region0_count
  w.put(0, 3);                                          // region1_count
  w.put(0, 3);                                          // preflag, scalefac_scale, count1 table
}

void frame(std::vector<uint8_t>& out, const Granule& a, const Granule& b) {
  const size_t start = out.size();
  // Sync, MPEG-1, Layer III, no CRC; 32 kbit/s, 32 kHz, no padding;
  // mono, original.
  out.insert(out.end(), {0xFF, 0xFB, 0x18, 0xC4});
  BitWriter w(out);
  w.put(0, 9);  // main_data_begin: no bit reservoir
  w.put(0, 5);  // private bits
  w.put(0, 4);  // scfsi
  sideInfo(w, a);
  sideInfo(w, b);
  int bits = 0;
  a.code(&w, &bits);
  b.code(&w, &bits);
  out.resize(start + kClipFrameBytes, 0);  // the rest of the frame is padding
}

}  // namespace

std::vector<uint8_t> voiceClipMp3(uint32_t ms) {
  const uint32_t frames = (ms + kClipFrameMs - 1) / kClipFrameMs;
  // Syllables of 12 to 18 granules (18 ms each) with 4 quiet ones between:
  // a tone (spectral line n, about 28 Hz each) with its octave, rising to
  // full loudness and falling away again.
  static const int kPitch[] = {14, 17, 15, 12, 16, 13};
  static const int kLength[] = {14, 18, 12, 16, 14, 18};
  std::vector<Granule> granules(size_t(frames) * 2);
  size_t at = 0;
  for (int s = 0; at < granules.size(); s = (s + 1) % 6) {
    const int length = kLength[s];
    for (int i = 0; i < length && at < granules.size(); ++i, ++at) {
      Granule& g = granules[at];
      const int edge = i < length - 1 - i ? i : length - 1 - i;
      g.gain = 200 - 4 * (edge < 3 ? 3 - edge : 0);
      g.value[size_t(kPitch[s])] = int8_t(i % 2 ? -1 : 1);
      g.value[size_t(2 * kPitch[s] + 1)] = 1;
    }
    at += 4;
  }
  std::vector<uint8_t> out;
  out.reserve(size_t(frames) * kClipFrameBytes);
  for (uint32_t f = 0; f < frames; ++f) frame(out, granules[2 * f], granules[2 * f + 1]);
  return out;
}

}  // namespace demoserver
