// MDP and MPK files written by the package writer and read back by the
// readers; scrambling checked against an encryption routine of its own.
#include <gtest/gtest.h>

#include <cstring>

#include "qzcore/loader/QZPackageFormat.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PackageWriter.h"

namespace {

// The MPQ crypt table and block encryption, written out here by the
// published rule, independent of the library's own table.
std::vector<uint32_t> makeTable() {
  // Five blocks of 0x100 words. The inner loop steps j by 0x100, so each i fills the same slot in
  // all five blocks, and the order of filling matters because the seed runs on from word to word.
  std::vector<uint32_t> t(0x500);
  uint32_t seed = 0x00100001;
  for (uint32_t i = 0; i < 0x100; ++i) {
    for (uint32_t j = i, k = 0; k < 5; ++k, j += 0x100) {
      // The modulus keeps the seed below 0x2AAAAB, so the product fits 32 bits. The first two
      // steps give 0x2555C6 and 0x1036E2, whose low halves make t[0] = 0x55C636E2.
      seed = (seed * 125 + 3) % 0x2AAAAB;
      uint32_t hi = (seed & 0xFFFF) << 0x10;
      seed = (seed * 125 + 3) % 0x2AAAAB;
      t[j] = hi | (seed & 0xFFFF);
    }
  }
  return t;
}

// Encrypts a copy of the words and returns it. The seed takes in each plain word, so every result
// depends on all words before it and the run has to start at the first word of the scrambled
// block.
std::vector<uint32_t> encryptWords(std::vector<uint32_t> words, uint32_t key) {
  static const std::vector<uint32_t> table = makeTable();
  uint32_t seed = 0xEEEEEEEE;
  for (uint32_t& w : words) {
    // Only the fifth block of the table, from 0x400 on, is used here, picked by the low byte of
    // the current key.
    seed += table[0x400 + (key & 0xFF)];
    uint32_t c = w ^ (key + seed);
    key = ((~key << 0x15) + 0x11111111) | (key >> 0x0B);
    // Uses the plain word w, so this has to come before w is overwritten with c.
    seed = w + seed + (seed << 5) + 3;
    w = c;
  }
  return words;
}

// Reads n little-endian words, so p must have 4 * n bytes. The bytes 01 02 03 04 become 0x04030201
// whatever the byte order or alignment rules of the machine.
std::vector<uint32_t> wordsOf(const unsigned char* p, size_t n) {
  std::vector<uint32_t> w(n);
  for (size_t i = 0; i < n; ++i)
    w[i] = uint32_t(p[i * 4]) | uint32_t(p[i * 4 + 1]) << 8 | uint32_t(p[i * 4 + 2]) << 16 |
           uint32_t(p[i * 4 + 3]) << 24;
  return w;
}

// The same content for whichever version is asked. Negative offsets show that the sign survives,
// and only walk_2 is rotated, so a flag read from the wrong record shows up.
QZMpkSpec sampleSpec(uint32_t version) {
  QZMpkSpec s;
  s.version = version;
  s.scale = 150;
  s.pixelFormat = 2;
  s.imageKind = 0;
  s.frames = {{"walk_10", 1, -2, 0, 0, 8, 8, 0},
              {"walk_2", 3, 4, 8, 0, 8, 8, 1},
              {"walk_1", -5, 6, 0, 8, 8, 8, 0}};
  s.image = QZPackageWriter::png(16, 16, QZPackageWriter::pattern(16, 16, true, 3), true);
  s.trailer = "made by test";
  return s;
}

}  // namespace

// The spec asks for scale 150 and pixel format 2 each time, but an older version has no room for
// some options. 0x000A000A therefore reads back as 100 and 0, and 0x000A000B as 150 and 0.
TEST(PackageFormat, MpkAllVersionsRoundTrip) {
  struct Case {
    uint32_t version;
    int16_t scale;
    uint8_t pixelFormat;
    uint8_t scramble;
    uint32_t kind;
  } cases[] = {
      {0x000A000A, 100, 0, 100, 0},  // no options: the defaults
      {0x000A000B, 150, 0, 100, 0},
      {0x000A000C, 150, 2, 100, 0},
      {0x000A000D, 150, 2, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    QZMpkSpec spec = sampleSpec(c.version);
    std::string file = QZPackageWriter::mpk(spec);
    MPKContents out;
    ASSERT_TRUE(QZPackageFormat::readMPK(reinterpret_cast<unsigned char*>(&file[0]),
                                         uint32_t(file.size()), out));
    EXPECT_EQ(out.m_uVersion, c.version);
    EXPECT_EQ(out.m_Option.m_sScale, c.scale);
    EXPECT_EQ(out.m_Option.m_btPixelFormat, c.pixelFormat);
    EXPECT_EQ(out.m_Option.m_btScrambleType, c.scramble);
    EXPECT_EQ(out.m_Option.m_uImageKind, c.kind);
    ASSERT_EQ(out.m_vFrames.size(), 3u);
    EXPECT_STREQ(out.m_vFrames[1].m_szName, "walk_2");
    EXPECT_EQ(out.m_vFrames[1].m_sOffsetX, 3);
    EXPECT_EQ(out.m_vFrames[2].m_sOffsetX, -5);
    EXPECT_EQ(out.m_vFrames[1].m_sX, 8);
    EXPECT_EQ(out.m_vFrames[1].m_uRotated, 1u);
    // Checked with ASSERT because the memcmp below reads that many bytes from both sides.
    ASSERT_EQ(out.m_uImageSize, spec.image.size());
    EXPECT_EQ(0, memcmp(out.m_pImage, spec.image.data(), spec.image.size()));
    EXPECT_STREQ(out.m_szTrailer, "made by test");
  }
}

// Two keys are tried, so that a reader or writer with the default key built in would fail on the
// second. The writer takes its key from the spec, the reader from setMPKKeyWord, and both must
// agree.
TEST(PackageFormat, ScrambledImageMatchesIndependentEncryption) {
  const uint32_t keys[] = {QZPackageFormat::DEFAULT_MPK_KEY, 0x12345678};
  for (uint32_t key : keys) {
    QZPackageFormat::setMPKKeyWord(key);
    QZMpkSpec spec = sampleSpec(0x000A000D);
    spec.scrambleType = 0;
    spec.key = key;
    spec.image = QZPackageWriter::webp(32, 32, QZPackageWriter::pattern(32, 32, true, 5));
    spec.imageKind = 1;
    // Shorter images are not scrambled at all, which would leave nothing to compare; 128 bytes are
    // the 32 words encrypted below.
    ASSERT_GE(spec.image.size(), 128u);
    std::string file = QZPackageWriter::mpk(spec);
    // Only the first 128 bytes are scrambled, so the rest of the image can be found in the file as
    // it is. Stepping back 128 from there gives the start of the scrambled part.
    size_t at = file.find(spec.image.substr(128));
    ASSERT_NE(at, std::string::npos);
    at -= 128;
    // The writer's bytes are the independent encryption of the image start.
    std::vector<uint32_t> expect =
        encryptWords(wordsOf(reinterpret_cast<const unsigned char*>(spec.image.data()), 32), key);
    // Compared before readMPK, which takes a writable pointer to the same buffer.
    EXPECT_EQ(wordsOf(reinterpret_cast<const unsigned char*>(file.data()) + at, 32), expect);
    MPKContents out;
    ASSERT_TRUE(QZPackageFormat::readMPK(reinterpret_cast<unsigned char*>(&file[0]),
                                         uint32_t(file.size()), out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.m_pImage), out.m_uImageSize), spec.image);
  }
  // The key is shared by the whole process, so later reads need the default back.
  QZPackageFormat::setMPKKeyWord(QZPackageFormat::DEFAULT_MPK_KEY);
}

TEST(PackageFormat, ReservedAndShortImagesStayUnchanged) {
  // Scramble type 3 is reserved: nothing is unscrambled.
  QZMpkSpec spec = sampleSpec(0x000A000C);
  spec.scrambleType = 3;
  std::string file = QZPackageWriter::mpk(spec);
  MPKContents out;
  ASSERT_TRUE(QZPackageFormat::readMPK(reinterpret_cast<unsigned char*>(&file[0]),
                                       uint32_t(file.size()), out));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.m_pImage), out.m_uImageSize), spec.image);
  // Fewer than 128 bytes are neither scrambled nor unscrambled.
  spec.scrambleType = 0;
  // The reader hands the image bytes out without decoding them, so a run of x will do for a
  // picture.
  spec.image = std::string(100, 'x');
  file = QZPackageWriter::mpk(spec);
  ASSERT_TRUE(QZPackageFormat::readMPK(reinterpret_cast<unsigned char*>(&file[0]),
                                       uint32_t(file.size()), out));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.m_pImage), out.m_uImageSize), spec.image);
}

TEST(PackageFormat, MpkRefusesEveryCutAndBadField) {
  QZLogCapture quiet;
  QZMpkSpec spec = sampleSpec(0x000A000D);
  spec.trailer.clear();
  std::string file = QZPackageWriter::mpk(spec);
  // Every prefix that ends before the image's end is refused (the trailer
  // zero is the only optional byte).
  for (size_t n = 0; n + 1 < file.size(); ++n) {
    // A copy of exactly n bytes, so that a read beyond the cut leaves the buffer instead of
    // finding the rest of the file. At n = 0 the pointer may be null.
    std::vector<unsigned char> cut(file.begin(), file.begin() + n);
    MPKContents out;
    EXPECT_FALSE(QZPackageFormat::readMPK(cut.data(), uint32_t(n), out)) << n;
  }
  // Writes v as four little-endian bytes into a fresh copy, so each check below has a single wrong
  // field in an otherwise good file.
  auto patched = [&](size_t at, uint32_t v) {
    std::string f = file;
    for (int i = 0; i < 4; ++i) f[at + i] = char(v >> (8 * i));
    MPKContents out;
    return QZPackageFormat::readMPK(reinterpret_cast<unsigned char*>(&f[0]), uint32_t(f.size()),
                                    out);
  };
  EXPECT_FALSE(patched(0, 0x00504A4E));  // magic
  // One above and, on the next line, one below the four known versions 0x000A000A to 0x000A000D.
  EXPECT_FALSE(patched(4, 0x000A000E));  // version
  EXPECT_FALSE(patched(4, 0x000A0009));
  // All ones would wrap if multiplied by a record size in 32 bits, while 1000 is a believable
  // count that this short file still cannot hold.
  EXPECT_FALSE(patched(16, 0xFFFFFFFF));  // frame count that cannot fit
  EXPECT_FALSE(patched(16, 1000));
}

TEST(PackageFormat, MdpRoundTripAndChecks) {
  QZLogCapture quiet;
  std::vector<std::string> pngs;
  for (int i = 0; i < 3; ++i)
    pngs.push_back(QZPackageWriter::png(4, 4, QZPackageWriter::pattern(4, 4, true, i), true));
  std::string file = QZPackageWriter::mdp(pngs, {1, 2, -3, 4, 5, -6});
  MDPContents out;
  ASSERT_TRUE(QZPackageFormat::readMDP(reinterpret_cast<const unsigned char*>(file.data()),
                                       uint32_t(file.size()), out));
  ASSERT_EQ(out.m_vEntries.size(), 4u);  // three frames and the offset table
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(file.substr(out.m_vEntries[i].m_uDataOffset, out.m_vEntries[i].m_uDataSize), pngs[i]);
  // Two values for each of the three frames, with their signs kept.
  EXPECT_EQ(out.m_vOffsets, (std::vector<int16_t>{1, 2, -3, 4, 5, -6}));

  std::string bad = QZPackageWriter::mdp(pngs, {}, 0x000A0111);
  EXPECT_FALSE(QZPackageFormat::readMDP(reinterpret_cast<const unsigned char*>(bad.data()),
                                        uint32_t(bad.size()), out));
  // Here even the cut that loses only the last byte is refused; unlike the MPK there is no
  // optional end.
  for (size_t n = 0; n < file.size(); ++n) {
    std::vector<unsigned char> cut(file.begin(), file.begin() + n);
    EXPECT_FALSE(QZPackageFormat::readMDP(cut.data(), uint32_t(n), out)) << n;
  }
  // An entry whose data runs past the end is refused.
  std::string f = file;
  uint32_t head = 0;
  // The directory's position is stored little-endian at byte 8. The top byte is widened to size_t
  // before the shift, since as an int it could reach the sign bit and be sign-extended.
  size_t dir =
      uint8_t(f[8]) | uint8_t(f[9]) << 8 | uint8_t(f[10]) << 16 | size_t(uint8_t(f[11])) << 24;
  // Directory records are 40 bytes long, so this takes the header position from the second one.
  // memcpy is used because the position need not be aligned.
  memcpy(&head, &f[dir + 40 + 4], 4);
  // Still positive as a signed number, so a check for negative sizes alone would not stop it.
  uint32_t huge = 0x7FFFFFFF;
  memcpy(&f[head + 12], &huge, 4);
  EXPECT_FALSE(QZPackageFormat::readMDP(reinterpret_cast<const unsigned char*>(f.data()),
                                        uint32_t(f.size()), out));
}
