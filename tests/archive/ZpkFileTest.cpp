/*
 * Checks ZPKFile on ordinary disk files, outside an archive: typed values, short reads, switching
 * between reading and writing, and the checksum. The fixture supplies a path in a temporary
 * folder, and the tests usually write through one object, let it go out of scope, then read the
 * same path through a second one.
 */
#include "common/archive/StringHash.h"
#include "common/archive/ZPKFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

class ZpkOrdinaryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = m_tmp.path();
    m_path = m_dir + "/plain.bin";
  }
  // Reads the bytes with plain stdio, so the written layout is checked without relying on
  // ZPKFile's own reading. A file that cannot be opened gives an empty string.
  std::string contents() const {
    std::string out;
    FILE* f = fopen(m_path.c_str(), "rb");
    if (f) {
      // An int keeps EOF distinct from a 0xFF byte.
      int c;
      while ((c = getc(f)) != EOF) out += static_cast<char>(c);
      fclose(f);
    }
    return out;
  }
  QZTempDir m_tmp{"qz_zpkfile"};
  std::string m_dir, m_path;
};

TEST_F(ZpkOrdinaryFile, TypedWritesAndReadsAreLittleEndian) {
  {
    ZPKFile f(m_path, FILE_MODE_WRITE);
    ASSERT_TRUE(f.is_open());
    EXPECT_TRUE(f.write_file_ID("AB"));
    EXPECT_TRUE(f.write_file_ID("LONGER"));
    EXPECT_TRUE(f.write_byte(-2));
    EXPECT_TRUE(f.write_ushort(0xBEEF));
    EXPECT_TRUE(f.write_short(-3));
    EXPECT_TRUE(f.write_uint(0x11223344));
    EXPECT_TRUE(f.write_int(-5));
    EXPECT_TRUE(f.write_string("name"));
    // The string takes 5 bytes because its closing zero is written too; the total is 26.
    EXPECT_EQ(f.get_size(), 4u + 4 + 1 + 2 + 2 + 4 + 4 + 5);
    char c;
    EXPECT_EQ(f.read(&c, 1), 0u);  // a write-only file reads nothing
  }
  // An ID always fills four bytes: "AB" is padded with spaces and "LONGER" is cut. The ninth byte
  // is -2 as 0xFE.
  EXPECT_EQ(contents().substr(0, 9), std::string("AB  LONG\xFE", 9));

  ZPKFile f(m_path, FILE_MODE_READ);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(f.read_file_ID(), "AB  ");
  EXPECT_EQ(f.read_file_ID(), "LONG");
  EXPECT_EQ(f.read_byte(), -2);
  EXPECT_EQ(f.read_ushort(), 0xBEEF);
  EXPECT_EQ(f.read_short(), -3);
  EXPECT_EQ(f.read_uint(), 0x11223344u);
  EXPECT_EQ(f.read_int(), -5);
  std::string s = "x";
  f.read_string(s);
  // The text is appended to what the string already held.
  EXPECT_EQ(s, "xname");
  EXPECT_TRUE(f.is_end());
  EXPECT_EQ(f.read_uint(), 0u);
  EXPECT_EQ(f.write("z", 1), 0u);  // a read-only file stores nothing
}

TEST_F(ZpkOrdinaryFile, ShortReadsAndEnd) {
  {
    ZPKFile f(m_path, FILE_MODE_WRITE);
    f.write("0123456789", 10);
  }
  ZPKFile f(m_path, FILE_MODE_READ);
  f.seek(6);
  char buf[10];
  EXPECT_EQ(f.read(buf, 10), 4u);
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(f.read(buf, 10), 0u);
  EXPECT_TRUE(f.is_end());
  f.close();
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.read(buf, 1), 0u);
  EXPECT_EQ(f.seek(3), 0u);

  ZPKFile missing;
  EXPECT_FALSE(missing.open(m_dir + "/none/x.bin", FILE_MODE_READ));
  EXPECT_FALSE(missing.open(m_dir + "/none.bin", FILE_MODE_READ));
}

TEST_F(ZpkOrdinaryFile, ReadWriteModeSwitchesDirectionInPlace) {
  // Mode 2 creates a missing file.
  const std::string created = m_dir + "/created.bin";
  ZPKFile c(created, FILE_MODE_READ_WRITE);
  ASSERT_TRUE(c.is_open());
  EXPECT_EQ(c.write("abcdef", 6), 6u);
  c.close();

  // Opening again in this mode keeps the contents and starts at 0. Reading "ab" leaves the
  // position at 2, so "XY" replaces "cd", and the final "++" extends six bytes to eight.
  ZPKFile f(created, FILE_MODE_READ_WRITE);
  char two[2];
  ASSERT_EQ(f.read(two, 2), 2u);
  EXPECT_EQ(f.write("XY", 2), 2u);  // lands behind what was read
  ASSERT_EQ(f.read(two, 2), 2u);    // and the read continues behind it
  EXPECT_EQ(std::string(two, 2), "ef");
  EXPECT_EQ(f.write("++", 2), 2u);  // grows the file
  EXPECT_EQ(f.get_size(), 8u);
  f.seek(0);
  char all[8];
  ASSERT_EQ(f.read(all, 8), 8u);
  EXPECT_EQ(std::string(all, 8), "abXYef++");
}

TEST_F(ZpkOrdinaryFile, ChecksumOfAnOrdinaryFile) {
  std::string data;
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 31 + 7);
  {
    ZPKFile f(m_path, FILE_MODE_WRITE);
    f.write(data.data(), static_cast<unsigned>(data.size()));
    EXPECT_EQ(f.get_checksum(), 0u);  // write-only: no checksum
  }
  uint32_t expected = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    expected = sdbm_hash(expected, static_cast<unsigned char>(data[i]));
    // The top bit is cleared after each 1,024-byte chunk and after the last byte, here at `i` =
    // 1023, 2047 and 2999.
    if (i % 1024 == 1023 || i + 1 == data.size()) expected &= 0x7FFFFFFF;
  }
  ZPKFile f(m_path, FILE_MODE_READ);
  // Starting away from 0 shows that the checksum covers the whole file wherever the position is.
  f.seek(1234);
  EXPECT_EQ(f.get_checksum(), expected);
  EXPECT_EQ(f.get_position(), 1234u);  // the position is kept
  EXPECT_EQ(f.get_checksum(), expected);
}

}  // namespace
