#include "common/base/QZMemPool.h"
#include "common/base/QZSingleton.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each case starts from an uninitialised pool.
class MemPool : public ::testing::Test {
 protected:
  void SetUp() override { pool().cleanup(); }
  void TearDown() override { pool().cleanup(); }
  static QZMemPool& pool() { return QZSingleton<QZMemPool>::get_instance(); }
};

TEST_F(MemPool, FirstAllocationInitialisesWithTheMinimums) {
  EXPECT_FALSE(QZMemPool::s_bInit);
  char* a = static_cast<char*>(pool().allocMemory(1));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(QZMemPool::s_bInit);
  EXPECT_EQ(pool().getBlockSize(), 20480u);
  EXPECT_EQ(pool().getSlotCount(), 512u);
  EXPECT_EQ(pool().getChunk(0)->size, 2097152u);
  char* b = static_cast<char*>(pool().allocMemory(8));
  EXPECT_EQ(b, a + 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 4, 0u);
  EXPECT_EQ(b[0] | b[7], 0);
  EXPECT_EQ(pool().getAllAvailable(), 2097152u - 12u);
}

TEST_F(MemPool, InitRaisesAndRoundsItsArguments) {
  ASSERT_TRUE(pool().init(1000, 1000, 10));
  EXPECT_EQ(pool().getChunk(0)->size, 2097152u);
  EXPECT_EQ(pool().getBlockSize(), 20480u);
  EXPECT_EQ(pool().getSlotCount(), 512u);
  EXPECT_TRUE(pool().init(1, 1, 1));  // already initialised: unchanged
  pool().cleanup();
  ASSERT_TRUE(pool().init(0, 30000, 0));
  EXPECT_EQ(pool().getBlockSize(), 32768u);
}

TEST_F(MemPool, NewChunksAreSizedAndOrderedByFreeBytes) {
  ASSERT_TRUE(pool().init(0, 0, 0));
  ASSERT_NE(pool().allocMemory(2097152 - 1000), nullptr);  // head nearly full
  ASSERT_NE(pool().allocMemory(100000), nullptr);
  ASSERT_EQ(pool().getChunkCount(), 2u);
  // 20,480 + 20 * 4096 = 102,400 bytes with 2,400 left, more than the
  // first chunk's 1,000: it leads.
  EXPECT_EQ(pool().getChunk(0)->size, 102400u);
  EXPECT_EQ(pool().getChunk(0)->free, 2400u);
  EXPECT_EQ(pool().getChunk(1)->free, 1000u);

  // A chunk with fewer free bytes than all others stays last.
  ASSERT_NE(pool().allocMemory(20480), nullptr);  // exactly its block size: 0 left
  ASSERT_EQ(pool().getChunkCount(), 3u);
  EXPECT_EQ(pool().getChunk(2)->free, 0u);
  // One between goes behind every chunk with more free bytes.
  ASSERT_NE(pool().allocMemory(20480 - 1500), nullptr);  // 1,500 left
  ASSERT_EQ(pool().getChunkCount(), 4u);
  EXPECT_EQ(pool().getChunk(0)->free, 2400u);
  EXPECT_EQ(pool().getChunk(1)->free, 1500u);
  EXPECT_EQ(pool().getChunk(2)->free, 1000u);
  EXPECT_EQ(pool().getChunk(3)->free, 0u);
  // A new chunk with the most room leads.
  ASSERT_NE(pool().allocMemory(4), nullptr);  // fits the head
  ASSERT_NE(pool().allocMemory(10000), nullptr);
  EXPECT_EQ(pool().getChunk(0)->free, 20480u - 10000u);
}

TEST_F(MemPool, ExhaustedRecordsAndOverflowingSizesGiveNull) {
  QZLogCapture capture;
  ASSERT_TRUE(pool().init(0, 0, 0));
  EXPECT_EQ(pool().allocMemory(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(pool().allocMemory(0xFFFFFFFDu), nullptr);
  EXPECT_GE(capture.count("ANDROID_E", "refused"), 2);
  ASSERT_NE(pool().allocMemory(2097152), nullptr);  // the first chunk is full
  for (int i = 1; i < 512; ++i) ASSERT_NE(pool().allocMemory(20480), nullptr) << i;
  EXPECT_EQ(pool().getChunkCount(), 512u);
  EXPECT_EQ(pool().allocMemory(4), nullptr);
}

}  // namespace
