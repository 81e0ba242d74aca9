#include "common/utils/LzmaUtil.h"
#include "tests/support/TempDir.h"

#include <LzmaEnc.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A manifest-like list of asset paths: long runs of shared prefixes, so LZMA
// packs it far tighter than 4:1.
std::string path_list(int count) {
  std::string out;
  const char* folders[] = {"ui/main/", "ui/icons/skill/", "maps/town/tiles/", "sounds/effect/",
                           "mdp/body/"};
  for (int i = 0; i < count; ++i) {
    out += folders[i % 5];
    out += "asset_" + std::to_string(i * 7 % 10007) + (i % 3 ? ".png" : ".mdp");
    out += '\0';
    out += std::to_string(i * 2654435761u % 100000);
    out += '\n';
  }
  return out;
}

std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(text.size() + 1024);
  uint32_t length = static_cast<uint32_t>(out.size());
  EXPECT_TRUE(LzmaUtil().compress(reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<uint32_t>(text.size()), out.data(), &length));
  out.resize(length);
  return out;
}

struct Decoded {
  bool ok;
  std::string text;
};

Decoded decompress(const std::vector<unsigned char>& in, size_t capacity) {
  // An exact-size heap block, so ASan catches any write past the capacity.
  std::vector<unsigned char> out(capacity);
  uint32_t length = static_cast<uint32_t>(capacity);
  const bool ok =
      LzmaUtil().decompress(in.data(), static_cast<uint32_t>(in.size()), out.data(), &length);
  EXPECT_LE(length, capacity);
  return {ok, std::string(reinterpret_cast<const char*>(out.data()), length)};
}

TEST(LzmaUtil, HeaderHoldsTheLevel9PropertiesWith16MiBDictionary) {
  const auto packed = compress("hello hello hello");
  ASSERT_GE(packed.size(), 10u);
  const unsigned char props[5] = {0x5D, 0x00, 0x00, 0x00, 0x01};
  EXPECT_TRUE(std::equal(props, props + 5, packed.begin()));
}

TEST(LzmaUtil, PathListRoundTripIsNeverCut) {
  const std::string list = path_list(20000);
  const auto packed = compress(list);
  ASSERT_LT(packed.size() * 8, list.size()) << "the fixture must compress far better than 4:1";

  // Room enough: the whole list, byte-exact.
  Decoded full = decompress(packed, list.size() + 4096);
  EXPECT_TRUE(full.ok);
  EXPECT_EQ(full.text, list);

  // Exactly the size: also a clean end.
  Decoded exact = decompress(packed, list.size());
  EXPECT_TRUE(exact.ok);
  EXPECT_EQ(exact.text.size(), list.size());

  // The 4x rule of thumb is too small for this list: the output fills up
  // before the stream ends, and that must be a failure, not a cut list.
  Decoded cut = decompress(packed, packed.size() * 4);
  EXPECT_FALSE(cut.ok);
  Decoded oneShort = decompress(packed, list.size() - 1);
  EXPECT_FALSE(oneShort.ok);
}

TEST(LzmaUtil, TruncatedOrCorruptStreamsFail) {
  const std::string list = path_list(3000);
  const auto packed = compress(list);
  for (size_t cut :
       {size_t(1), size_t(2), size_t(5), size_t(17), packed.size() / 2, packed.size() - 6}) {
    std::vector<unsigned char> shorter(packed.begin(), packed.end() - cut);
    EXPECT_FALSE(decompress(shorter, list.size() * 2).ok) << "cut by " << cut;
  }
  // Bytes behind the end of the stream are not silently ignored.
  std::vector<unsigned char> longer = packed;
  longer.push_back(0x42);
  EXPECT_FALSE(decompress(longer, list.size() * 2).ok);

  // Unsupported properties (lc/lp/pb byte above 224).
  std::vector<unsigned char> badProps = packed;
  badProps[0] = 0xE1;
  EXPECT_FALSE(decompress(badProps, list.size() * 2).ok);
  // The first stream byte of a valid range coder is always 0.
  std::vector<unsigned char> badStart = packed;
  badStart[5] = 0x80;
  EXPECT_FALSE(decompress(badStart, list.size() * 2).ok);
}

TEST(LzmaUtil, StreamsWithAndWithoutEndMarkPass) {
  const std::string text = path_list(500);
  // Without end mark (what compress writes).
  Decoded plain = decompress(compress(text), text.size() * 3);
  EXPECT_TRUE(plain.ok);
  EXPECT_EQ(plain.text, text);

  // With an end mark, written straight through the encoder.
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 5;
  std::vector<unsigned char> marked(text.size() + 1024);
  SizeT destLen = marked.size() - 5, propsSize = 5;
  ISzAlloc alloc = {[](void*, size_t n) { return malloc(n); }, [](void*, void* p) { free(p); }};
  ASSERT_EQ(LzmaEncode(marked.data() + 5, &destLen, reinterpret_cast<const Byte*>(text.data()),
                       text.size(), &props, marked.data(), &propsSize, 1, nullptr, &alloc, &alloc),
            SZ_OK);
  marked.resize(destLen + 5);
  Decoded withMark = decompress(marked, text.size() * 3);
  EXPECT_TRUE(withMark.ok);
  EXPECT_EQ(withMark.text, text);
  // Output filled exactly, the end mark still behind: complete, and the
  // mark is read.
  Decoded markedExact = decompress(marked, text.size());
  EXPECT_TRUE(markedExact.ok);
  EXPECT_EQ(markedExact.text, text);
  EXPECT_FALSE(decompress(marked, text.size() - 1).ok);

  // The empty input round-trips to nothing.
  Decoded empty = decompress(compress(""), 16);
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.text, "");
}

TEST(LzmaUtil, ShortInputsAndSmallCapacities) {
  const unsigned char four[4] = {0x5D, 0, 0, 0};
  unsigned char out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  uint32_t length = sizeof(out);
  EXPECT_FALSE(LzmaUtil().decompress(four, 4, out, &length));
  EXPECT_EQ(length, sizeof(out));
  EXPECT_EQ(out[0], 7);

  // Compressing into too small an output fails without writing past it.
  const std::string text = path_list(200);
  const auto packed = compress(text);
  for (size_t capacity : {size_t(0), size_t(4), size_t(5), size_t(12), packed.size() - 1}) {
    std::vector<unsigned char> small(capacity);
    uint32_t n = static_cast<uint32_t>(capacity);
    EXPECT_FALSE(LzmaUtil().compress(reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<uint32_t>(text.size()), small.data(), &n))
        << capacity;
  }
}

class LzmaFiles : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = m_tmp.path(); }
  std::string path(const char* name) const { return m_dir + name; }
  QZTempDir m_tmp{"qz_lzma"};
  std::string m_dir;
};

TEST_F(LzmaFiles, FileRoundTrip) {
  // Pseudo-random bytes: they compress below 4:1, which decompress_file's
  // capacity rule relies on.
  std::string text;
  uint32_t x = 12345;
  for (int i = 0; i < 5000; ++i) {
    x = x * 1103515245u + 12345u;
    text += static_cast<char>(x >> 24);
  }
  ASSERT_TRUE(LzmaUtil::write_buffer_to_file(path("/src").c_str(),
                                             reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<uint32_t>(text.size())));
  LzmaUtil lz;
  ASSERT_TRUE(lz.compress_file(path("/src").c_str(), path("/packed").c_str()));
  ASSERT_TRUE(lz.decompress_file(path("/packed").c_str(), path("/unpacked").c_str()));

  unsigned char* data = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(LzmaUtil::read_file_to_buffer(path("/unpacked").c_str(), data, &length));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), text);
  EXPECT_EQ(data[length], 0);
  free(data);

  // A file that compresses far better than 4:1 does not fit the rule's
  // capacity: the result is a failure, never a cut file.
  const std::string list = path_list(3000);
  ASSERT_TRUE(LzmaUtil::write_buffer_to_file(path("/src").c_str(),
                                             reinterpret_cast<const unsigned char*>(list.data()),
                                             static_cast<uint32_t>(list.size())));
  ASSERT_TRUE(lz.compress_file(path("/src").c_str(), path("/packed").c_str()));
  unlink(path("/unpacked").c_str());
  EXPECT_FALSE(lz.decompress_file(path("/packed").c_str(), path("/unpacked").c_str()));
  EXPECT_NE(access(path("/unpacked").c_str(), F_OK), 0);

  EXPECT_FALSE(lz.compress_file(path("/missing").c_str(), path("/packed").c_str()));
  EXPECT_FALSE(lz.decompress_file(path("/src").c_str(), path("/unpacked").c_str()));  // not LZMA
  EXPECT_FALSE(lz.compress_file(path("/src").c_str(), path("/no/such/folder").c_str()));
}

TEST_F(LzmaFiles, EmptyFileAndCapacityRule) {
  ASSERT_TRUE(LzmaUtil::write_buffer_to_file(path("/empty").c_str(), nullptr, 0));
  unsigned char* data = nullptr;
  uint32_t length = 99;
  ASSERT_TRUE(LzmaUtil::read_file_to_buffer(path("/empty").c_str(), data, &length));
  EXPECT_EQ(length, 0u);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[0], 0);
  free(data);

  EXPECT_EQ(LzmaUtil::decompress_capacity(1000), 4000u);
  EXPECT_EQ(LzmaUtil::decompress_capacity(0x3200000), 0x3200000u * 4);
  EXPECT_EQ(LzmaUtil::decompress_capacity(60000000), 90000000u);
  EXPECT_EQ(LzmaUtil::decompress_capacity(0xFFFFFFFF), 0xFFFFFFFFu);
}

}  // namespace
