/*
 * Checks that archives built by ZpkWriter can be indexed and read back through ZPKArchive and
 * ZPKFile, stored or compressed, intact or damaged. A fixture prepares three entries; the tests
 * build archive bytes, often alter them, then open them from a file or load them from memory at a
 * given base offset. Damage to the header or the entry count must refuse the whole archive, a
 * stored entry that does not fit is dropped alone, and a broken compressed block shows only when
 * its entry is read.
 */
#include "common/archive/ZPKArchive.h"
#include "common/archive/ZPKFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZpkWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The same `n` and `seed` give the same text on each call, so tests can compute expected contents
// again instead of keeping them. Four bits of the state pick one of 16 characters, and the longer
// fragment adds repeats. That fragment can overshoot, hence the final cut to exactly `n`.
std::string pattern(size_t n, unsigned seed) {
  // Compressible but not trivial: words of a small alphabet.
  std::string s;
  uint32_t x = seed;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += "abcdefgh/._-0123"[(x >> 16) & 15];
    if ((x >> 8) % 17 == 0) s += "ui/main/button_";
  }
  s.resize(n);
  return s;
}

// Overwrites four bytes in place, lowest byte first: 0xFFFFFFF0 becomes F0 FF FF FF. The string
// must already reach past `at + 3`, since nothing is grown or checked here.
void set32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void set16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Reads until a call returns 0. That happens at damage as well as at the real end, so callers ask
// `is_end` to tell the two apart. `piece` must start above zero, and the guard ends the loop if a
// reader never returns 0.
std::string read_all(ZPKFile& f, unsigned piece) {
  std::string out;
  std::vector<char> buf(piece);
  for (int guard = 0; guard < 100000; ++guard) {
    const unsigned n = f.read(buf.data(), piece);
    if (n == 0) break;
    out.append(buf.data(), n);
    // From 333 the sizes grow by 13 (346, 359 and so on) until one reaches 1,777, then the
    // remainder drops them back. The added 13 keeps a request from becoming zero, which would look
    // like the end.
    piece = piece % 1777 + 13;  // uneven pieces cross block edges
    buf.resize(piece);
  }
  return out;
}

class ZpkArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = m_tmp.path();
    m_writer.add("ui/Main.png", pattern(3000, 1), 0xAAAA0001);
    m_writer.add("data/big.bin", pattern(10000, 2), 0xAAAA0002);
    m_writer.add("empty.txt", "", 0xAAAA0003);
  }
  // Numbering by the files written so far gives each call its own path, so one test can use
  // several archives. The write is checked with EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  std::string file(const std::string& archive, uint32_t base, uint32_t tail = 0) {
    const std::string path = m_dir + "/a" + std::to_string(m_files.size()) + ".zpk";
    EXPECT_TRUE(ZpkWriter::write_file(path, archive, base, tail));
    m_files.push_back(path);
    return path;
  }
  QZTempDir m_tmp{"qz_zpk"};
  std::string m_dir;
  std::vector<std::string> m_files;
  ZpkWriter m_writer;
};

TEST_F(ZpkArchiveTest, StoredEntriesAtABaseOffset) {
  std::vector<uint32_t> offsets;
  const std::string path = file(m_writer.build(false, 4096, &offsets), 100, 33);
  ZPKArchive archive;
  ASSERT_TRUE(archive.open(path, 100));
  EXPECT_FALSE(archive.is_compressed());
  EXPECT_EQ(archive.get_file_name(), path);

  // Names are looked up lower-cased; the caller's text stays as it was.
  std::string name = "UI/MAIN.PNG";
  const FileEntry* e = archive.get_entry(name);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(name, "UI/MAIN.PNG");
  EXPECT_EQ(e->m_strName, "ui/main.png");
  // The writer reports offsets from the archive's own start, while the index holds positions in
  // the whole file, so the base of 100 is added.
  EXPECT_EQ(e->m_uOffset, offsets[0] + 100);
  EXPECT_EQ(e->m_uSize, 3000u);
  EXPECT_TRUE(archive.is_exist("ui/main.png"));
  EXPECT_FALSE(archive.is_exist("ui/main.jpg"));

  ZPKFile f(&archive, "Data/Big.bin");
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(f.get_size(), 10000u);
  EXPECT_EQ(f.get_checksum(), 0xAAAA0002u);
  EXPECT_EQ(read_all(f, 333), pattern(10000, 2));
  EXPECT_TRUE(f.is_end());
  // Four bytes remain after 9,996, so a request for ten yields 4 and the next one 0. A seek past
  // the end stops at the size.
  EXPECT_EQ(f.seek(9996), 9996u);
  char buf[10];
  EXPECT_EQ(f.read(buf, 10), 4u);
  EXPECT_EQ(f.read(buf, 10), 0u);
  EXPECT_EQ(f.seek(20000), 10000u);

  ZPKFile empty(&archive, "empty.txt");
  ASSERT_TRUE(empty.is_open());
  EXPECT_TRUE(empty.is_end());
  EXPECT_EQ(empty.read(buf, 10), 0u);
}

TEST_F(ZpkArchiveTest, CompressedEntriesReadSeekAndRewind) {
  const std::string path = file(m_writer.build(true, 1024), 77, 5);
  std::unique_ptr<ZPKArchive> owned(new ZPKArchive(path, 77));
  ZPKArchive& archive = *owned;
  ASSERT_TRUE(archive.is_compressed());
  ZPKFile f(&archive, "data/big.bin");
  ASSERT_TRUE(f.is_open());
  const std::string expected = pattern(10000, 2);
  EXPECT_EQ(read_all(f, 100), expected);
  EXPECT_TRUE(f.is_end());

  // Back from 500 to 200 changes nothing; back to 0 and forward to 200 works.
  EXPECT_EQ(f.seek(0), 0u);
  EXPECT_EQ(f.seek(500), 500u);
  // The result is the position actually reached, so a refused step back reports 500 and not the
  // requested 200.
  EXPECT_EQ(f.seek(200), 500u);
  EXPECT_EQ(f.seek(0), 0u);
  EXPECT_EQ(f.seek(200), 200u);
  char buf[1500];
  // Bytes 200 to 1,699 cross the block edge at 1,024, so this one read needs two decoded blocks.
  // The integer read after it must continue at 1,700.
  ASSERT_EQ(f.read(buf, 1500), 1500u);
  EXPECT_EQ(std::string(buf, 1500), expected.substr(200, 1500));
  EXPECT_EQ(f.read_uint(),
            uint32_t(uint8_t(expected[1700])) | uint32_t(uint8_t(expected[1701])) << 8 |
                uint32_t(uint8_t(expected[1702])) << 16 | uint32_t(uint8_t(expected[1703])) << 24);

  // The archive object is not needed once the entry is open.
  ZPKFile g(&archive, "ui/main.png");
  ASSERT_TRUE(g.is_open());
  // The reference `archive` dangles from here on; only the entry objects may still be used.
  owned.reset();
  EXPECT_EQ(read_all(g, 4096), pattern(3000, 1));
}

TEST_F(ZpkArchiveTest, HeaderIsCheckedBitForBit) {
  const std::string good = m_writer.build(false);
  for (size_t word : {size_t(0), size_t(4)}) {
    for (int bit : {0, 7, 13, 31}) {
      std::string bad = good;
      // Flips a single bit of one header word: bit 13 is mask 0x20 in byte 1, bit 31 is mask 0x80
      // in byte 3. Either word with one wrong bit must be refused, from a file and from memory
      // alike.
      bad[word + bit / 8] ^= static_cast<char>(1 << (bit % 8));
      ZPKArchive archive;
      EXPECT_FALSE(archive.open(file(bad, 0), 0)) << word << ":" << bit;
      EXPECT_FALSE(archive.load(reinterpret_cast<const unsigned char*>(bad.data()),
                                static_cast<unsigned>(bad.size()), 0));
    }
  }
  ZPKArchive archive;
  EXPECT_FALSE(archive.open(m_dir + "/missing.zpk", 0));
  EXPECT_FALSE(archive.open(file(good, 10), 0));     // wrong base
  EXPECT_FALSE(archive.open(file(good, 10), 5000));  // base past the end
  EXPECT_FALSE(archive.load(nullptr, 10, 0));
  EXPECT_FALSE(archive.load(reinterpret_cast<const unsigned char*>(good.data()), 0, 0));
  EXPECT_FALSE(archive.load(reinterpret_cast<const unsigned char*>(good.data()),
                            static_cast<unsigned>(good.size()),
                            static_cast<unsigned>(good.size()) + 1));
}

TEST_F(ZpkArchiveTest, StoredEntryPastTheEndIsLeftOut) {
  std::vector<uint32_t> offsets;
  std::string archive = m_writer.build(false, 4096, &offsets);
  archive.resize(archive.size() - 1);  // the last non-empty entry now passes the end
  ZpkWriter late;
  late.add("late.bin", "0123456789");
  std::string cut = late.build(false);
  cut.resize(cut.size() - 3);

  ZPKArchive a;
  // The file gets no tail bytes, so it is short by that one byte too. Opening still succeeds and
  // the entries that fit stay usable.
  ASSERT_TRUE(a.open(file(archive, 0), 0));
  EXPECT_TRUE(a.is_exist("ui/main.png"));
  EXPECT_FALSE(a.is_exist("data/big.bin"));
  ZPKArchive b;
  ASSERT_TRUE(b.load(reinterpret_cast<const unsigned char*>(cut.data()),
                     static_cast<unsigned>(cut.size()), 0));
  EXPECT_FALSE(b.is_exist("late.bin"));
}

TEST_F(ZpkArchiveTest, MemoryArchiveIndexesButCannotOpenEntries) {
  const std::string bytes = std::string(40, '\0') + m_writer.build(true);
  ZPKArchive archive;
  ASSERT_TRUE(archive.load(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<unsigned>(bytes.size()), 40));
  EXPECT_TRUE(archive.get_file_name().empty());
  const FileEntry* e = archive.get_entry("data/big.bin");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_uChecksum, 0xAAAA0002u);
  ZPKFile f;
  // Being in the index is not enough: the lookup above found this very entry, yet it cannot be
  // opened from an archive that was loaded from memory.
  EXPECT_FALSE(f.open(&archive, "data/big.bin"));
  EXPECT_FALSE(f.open(nullptr, "data/big.bin"));
  EXPECT_FALSE(f.open(&archive, "nothing"));
}

TEST_F(ZpkArchiveTest, SameNameReplacesAndIndexesAccumulate) {
  ZpkWriter twice;
  twice.add("A.txt", "first", 1);
  // Both names fold to "a.txt", so the later entry, with checksum 2, must win.
  twice.add("a.TXT", "second", 2);
  ZpkWriter other;
  other.add("b.txt", "bee", 3);
  const std::string one = twice.build(false), two = other.build(false);
  ZPKArchive archive;
  ASSERT_TRUE(archive.load(reinterpret_cast<const unsigned char*>(one.data()),
                           static_cast<unsigned>(one.size()), 0));
  // A second load adds to the index instead of clearing it: "a.txt" from the first load must still
  // be found afterwards.
  ASSERT_TRUE(archive.load(reinterpret_cast<const unsigned char*>(two.data()),
                           static_cast<unsigned>(two.size()), 0));
  ASSERT_NE(archive.get_entry("a.txt"), nullptr);
  EXPECT_EQ(archive.get_entry("a.txt")->m_uChecksum, 2u);
  EXPECT_TRUE(archive.is_exist("B.TXT"));
}

TEST_F(ZpkArchiveTest, CorruptIndexFailsCleanly) {
  // An entry count of 0xFFFFFFFF over a three-record index: the walk stops
  // at the end of the data and the archive is refused.
  QZLogCapture capture;
  std::string bad = m_writer.build(false);
  set32(bad, 8, 0xFFFFFFFF);
  ZPKArchive a;
  EXPECT_FALSE(a.open(file(bad, 0), 0));
  EXPECT_FALSE(a.load(reinterpret_cast<const unsigned char*>(bad.data()),
                      static_cast<unsigned>(bad.size()), 0));
  // The three readable records before the cut must not be kept either.
  EXPECT_FALSE(a.is_exist("ui/main.png"));
  // Records count from zero, so 3 is the first one missing. The two messages come from the file
  // attempt and the memory attempt.
  EXPECT_EQ(capture.count("ANDROID_E", "index cut at record 3 of 4294967295"), 2);

  // A name without its zero byte before the end.
  ZpkWriter w;
  w.add("name", "x");
  std::string cut = w.build(false).substr(0, 23);
  EXPECT_FALSE(a.load(reinterpret_cast<const unsigned char*>(cut.data()),
                      static_cast<unsigned>(cut.size()), 0));

  // An offset that wraps past 4 GiB once the base is added.
  std::string wrap = w.build(false);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, which 32 bits would cut to 0x10, a position inside the data.
  // A bounds check on the wrapped sum would accept the entry.
  set32(wrap, 25, 0xFFFFFFF0);
  const std::string padded = std::string(0x20, '\0') + wrap;
  ZPKArchive b;
  ASSERT_TRUE(b.load(reinterpret_cast<const unsigned char*>(padded.data()),
                     static_cast<unsigned>(padded.size()), 0x20));
  EXPECT_FALSE(b.is_exist("name"));
}

TEST_F(ZpkArchiveTest, CorruptBlocksEndTheEntryCleanly) {
  std::vector<uint32_t> offsets;
  const std::string good = m_writer.build(true, 1024, &offsets);
  const std::string big = pattern(10000, 2);
  const uint32_t first = offsets[1];  // data/big.bin: ten blocks of 1,024 bytes

  struct Case {
    const char* what;
    std::string bytes;
    // Upper limit on the bytes read before the damage stops the entry, not an exact count.
    size_t delivered;
  };
  std::vector<Case> cases;
  {  // compressed length far past the buffers
    std::string s = good;
    set16(s, first + 2, 0xFFFF);
    cases.push_back({"packed length", s, 0});
  }
  {  // decoded length of a later block above the first block's
    std::string s = good;
    const uint32_t packed = uint8_t(s[first + 2]) | uint8_t(s[first + 3]) << 8;
    // A block is two 16-bit lengths, decoded then packed, followed by the packed bytes, so the
    // next block starts 4 + `packed` further on. The first block stays intact and may deliver its
    // 1,024 bytes.
    set16(s, first + 4 + packed, 2048);
    cases.push_back({"second block larger", s, 1024});
  }
  {  // a zero decoded length
    std::string s = good;
    set16(s, first, 0);
    cases.push_back({"zero length", s, 0});
  }
  {  // LZ4 data that decodes to fewer bytes than announced
    std::string s = good;
    // The block still holds 1,024 bytes of content while its header now announces 1,000. The
    // lengths disagree, so none of it may be delivered.
    set16(s, first, 1000);
    cases.push_back({"short decode", s, 0});
  }
  {  // garbage inside the first block
    std::string s = good;
    // The four header bytes are left alone, so the lengths look right and only decoding can notice
    // the damage.
    for (int i = 0; i < 40; ++i) s[first + 4 + i] = static_cast<char>(0xF0 | i);
    cases.push_back({"garbage", s, 0});
  }
  {  // the file ends in the middle of a block
    std::string s = good.substr(0, first + 3000);
    cases.push_back({"cut file", s, 9999});
  }
  for (const Case& c : cases) {
    QZLogCapture capture;
    ZPKArchive archive;
    ASSERT_TRUE(archive.open(file(c.bytes, 9), 9)) << c.what;
    ZPKFile f(&archive, "data/big.bin");
    ASSERT_TRUE(f.is_open()) << c.what;
    const std::string got = read_all(f, 700);
    EXPECT_LE(got.size(), c.delivered) << c.what;
    // Whatever was delivered before the stop must be a correct beginning of the entry, never wrong
    // bytes.
    EXPECT_EQ(got, big.substr(0, got.size())) << c.what;
    EXPECT_FALSE(f.is_end()) << c.what;
    EXPECT_EQ(f.read_uint(), 0u) << c.what;  // stays ended
    // A forward seek over the damage stops where decoding stopped.
    EXPECT_LT(f.seek(9000), 9000u) << c.what;
    EXPECT_TRUE(capture.contains("ANDROID_E", " ... zpk entry data/big.bin: ")) << c.what;
  }
}

}  // namespace
