#include "common/archive/PathHash.h"
#include "common/archive/StringHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace {

// The string hash of one kind over the shared table, the way MPQ tools
// compute it (used here for kind 3, which the path key does not expose).
uint32_t mpq_hash(const char* text, int kind) {
  const uint32_t* t = get_crypt_table();
  uint32_t s1 = 0x7FED7FED, s2 = 0xEEEEEEEE;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    s1 = t[kind * 256 + *p] ^ (s1 + s2);
    s2 = *p + s1 + s2 + (s2 << 5) + 3;
  }
  return s1;
}

TEST(CryptTable, PublishedEntriesAndTableKeys) {
  const uint32_t* t = get_crypt_table();
  EXPECT_EQ(t[0], 0x55C636E2u);
  EXPECT_EQ(t[1], 0x02BE0170u);
  EXPECT_EQ(t[2], 0x584B71D4u);
  EXPECT_EQ(t[3], 0x2984F00Eu);
  EXPECT_EQ(t[256], 0x76F8C1B1u);
  EXPECT_EQ(t[1279], 0x7303286Cu);
  // The file keys of the MPQ hash and block tables.
  EXPECT_EQ(mpq_hash("(HASH TABLE)", 3), 0xC3AF3770u);
  EXPECT_EQ(mpq_hash("(BLOCK TABLE)", 3), 0xEC83B3A3u);
}

TEST(PathHash, NullAndEmptyText) {
  Hash_Value v;
  v.m_uHash[0] = 1;
  v.m_uHash[1] = 2;
  v.m_uHash[2] = 3;
  EXPECT_EQ(blizard_hashing(nullptr, v), 0);
  EXPECT_EQ(v.m_uHash[0], 1u);
  EXPECT_EQ(v.m_uHash[2], 3u);

  EXPECT_EQ(blizard_hashing("", v), 1);
  for (uint32_t w : v.m_uHash) EXPECT_EQ(w, 0x7FED7FEDu);

  const PathHash none;
  for (uint32_t w : none.m_value.m_uHash) EXPECT_EQ(w, 0u);
}

TEST(PathHash, KeyIsTheExactBytes) {
  const PathHash a("ui/main/bg.png");
  const PathHash upper("ui/main/BG.png");
  const PathHash backslash("ui\\main\\bg.png");
  auto same = [](const PathHash& x, const PathHash& y) { return !(x < y) && !(y < x); };
  EXPECT_TRUE(same(a, PathHash(std::string("ui/main/bg.png"))));
  EXPECT_FALSE(same(a, upper));
  EXPECT_FALSE(same(a, backslash));
  // The string form stops at the first NUL.
  EXPECT_TRUE(same(PathHash(std::string("ab\0cd", 5)), PathHash("ab")));
  // The three words are the hashes of kinds 0, 1 and 2.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(a.m_value.m_uHash[k], mpq_hash("ui/main/bg.png", k));
}

TEST(PathHash, HighBytesIndexTheUpperHalfOfTheBlock) {
  // 0xE4 must select entry 228, never a negative index.
  const char text[] = "\xE4";
  const uint32_t* t = get_crypt_table();
  Hash_Value v;
  blizard_hashing(text, v);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(v.m_uHash[k], t[k * 256 + 228] ^ (0x7FED7FEDu + 0xEEEEEEEEu));
}

TEST(PathHash, OrderingIsUnsignedAndLexicographic) {
  PathHash small, big;
  small.m_value.m_uHash[0] = 1;
  small.m_value.m_uHash[1] = 0xFFFFFFFF;
  big.m_value.m_uHash[0] = 0x80000000;
  EXPECT_TRUE(small < big);
  EXPECT_FALSE(big < small);

  PathHash p, q;
  p.m_value.m_uHash[2] = 5;
  q.m_value.m_uHash[2] = 0x90000000;
  EXPECT_TRUE(p < q);
  EXPECT_FALSE(p < p);

  std::map<PathHash, int> m;
  m[PathHash("a")] = 1;
  m[PathHash("b")] = 2;
  m[PathHash("a")] = 3;
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m[PathHash("a")], 3);
}

TEST(PathHash, ConcurrentFirstUseAgrees) {
  std::vector<std::thread> threads;
  std::vector<PathHash> keys(8);
  for (size_t i = 0; i < keys.size(); ++i)
    threads.emplace_back([&keys, i] { keys[i] = PathHash("maps/town/tile_01.png"); });
  for (auto& t : threads) t.join();
  for (const PathHash& k : keys) EXPECT_EQ(k.m_value.m_uHash[1], keys[0].m_value.m_uHash[1]);
}

TEST(StringHash, MurmurHash2) {
  const StringHash sh;
  EXPECT_EQ(sh.hash_string(reinterpret_cast<const unsigned char*>(""), 0), 0u);
  EXPECT_EQ(MurmurHash2("", 0, 0), 0u);

  // Same bytes at an odd address as at an aligned one, for every tail length.
  alignas(8) unsigned char buf[64];
  for (size_t i = 0; i < sizeof(buf); ++i) buf[i] = static_cast<unsigned char>(i * 13 + 1);
  for (int len = 0; len <= 20; ++len) {
    alignas(8) unsigned char aligned[32];
    std::memcpy(aligned, buf + 1, len);
    EXPECT_EQ(MurmurHash2(buf + 1, len, 0), MurmurHash2(aligned, len, 0)) << len;
    EXPECT_EQ(MurmurHash64A(buf + 1, len, 7), MurmurHash64A(aligned, len, 7)) << len;
  }
  // Every tail byte counts.
  EXPECT_NE(MurmurHash2("abc", 3, 0), MurmurHash2("abd", 3, 0));
  EXPECT_NE(MurmurHash2("abcd", 4, 0), MurmurHash2("abce", 4, 0));

  const std::string text = "ui/main/bg.png";
  const uint64_t h = sh.hashing(text);
  EXPECT_EQ(h >> 32, 0u);
  EXPECT_EQ(h, MurmurHash2(text.data(), static_cast<int>(text.size()), 0));
}

TEST(StringHash, MurmurHash64ATailAndSeed) {
  EXPECT_EQ(MurmurHash64A("", 0, 0), 0u);
  EXPECT_NE(MurmurHash64A("", 0, 1), 0u);
  // Each of the seven tail positions and the block path change the result.
  const char base[] = "abcdefghijklmno";
  for (int len = 1; len <= 15; ++len) {
    char changed[16];
    std::memcpy(changed, base, sizeof(base));
    changed[len - 1] ^= 1;
    EXPECT_NE(MurmurHash64A(base, len, 0), MurmurHash64A(changed, len, 0)) << len;
  }
}

TEST(StringHash, SdbmRunningHash) {
  for (int c = 0; c < 256; ++c)
    ASSERT_EQ(sdbm_hash(0, static_cast<unsigned char>(c)), static_cast<uint32_t>(c));
  uint32_t h = 0;
  for (const char* p = "ab"; *p; ++p) h = sdbm_hash(h, static_cast<unsigned char>(*p));
  EXPECT_EQ(h, 97u * 65599u + 98u);
  EXPECT_EQ(sdbm_hash(0xFFFFFFFF, 0), static_cast<uint32_t>(0xFFFFFFFFull * 65599ull));
}

}  // namespace
