// Stream-buffer parse of a 16 KB message owned against attached, ring
// throughput at 16 B, 1 KiB and 16 KiB chunks, and one million small
// memory-pool allocations.
#include "common/base/QZCycleBuffer.h"
#include "common/base/QZMemPool.h"
#include "common/base/QZStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A 16 KB message of mixed fields, like a big server message.
std::vector<char> make_message() {
  // Each pass appends one record: an int, a short, a byte, a 64-bit value and a 16-character
  // string. The loop stops at the first size of 16320 or more, so the message ends on a whole
  // record, close to 16 KB.
  QZStreamBuffer b;
  while (b.get_data_size() < 16384 - 64) {
    b << 12345 << static_cast<unsigned short>(7) << static_cast<unsigned char>(1)
      << 0x0102030405060708ULL;
    b.writeString("name of an actor");
  }
  // The bytes are copied out because b and its storage end with this function.
  return std::vector<char>(b.get_data_ptr(), b.get_data_ptr() + b.get_data_size());
}

// The reads must follow the exact field order of make_message, since nothing in the loop checks
// types. Each record adds 12345 + 7 + 1 + 8 + 16 = 12377 to the sum, where 8 is the low byte of
// the 64-bit value and 16 the string length. The sum gives the reads a result that the caller can
// keep from being optimized away.
template <class Reader>
long long parse(Reader& r) {
  long long sum = 0;
  std::string s;
  while (r.get_data_size() > 0) {
    int i = 0;
    unsigned short us = 0;
    unsigned char uc = 0;
    unsigned long long ull = 0;
    r >> i >> us >> uc >> ull >> s;
    sum += i + us + uc + static_cast<long long>(ull & 0xFF) + static_cast<long long>(s.size());
  }
  return sum;
}

// The timed part includes copying the whole message in. parse consumes the buffer, so each pass
// has to clear and refill it.
void BM_StreamParseOwned(benchmark::State& state) {
  const std::vector<char> msg = make_message();
  QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(static_cast<int>(msg.size()));
  for (auto _ : state) {
    b->clear();
    b->append(msg.data(), static_cast<int>(msg.size()));
    benchmark::DoNotOptimize(parse(*b));
  }
  b->release();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(msg.size()));
}
BENCHMARK(BM_StreamParseOwned);

// Same parse, but the buffer is laid over msg and no append is timed; only attach and release are
// added. msg must outlive each attached buffer.
void BM_StreamParseAttached(benchmark::State& state) {
  std::vector<char> msg = make_message();
  for (auto _ : state) {
    QZStreamBuffer* b = QZStreamBuffer::attach(msg.data(), static_cast<int>(msg.size()));
    benchmark::DoNotOptimize(parse(*b));
    b->release();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(msg.size()));
}
BENCHMARK(BM_StreamParseAttached);

// With 16384-byte chunks the length goes 16384, 32768, 49152, and the third write triggers the
// first read. From then on each pass does one write and one read, and the peak of 32768 plus one
// chunk still fits in 65536 bytes.
void BM_RingThroughput(benchmark::State& state) {
  const int chunk = static_cast<int>(state.range(0));
  QZCycleBuffer ring(65536);
  std::vector<char> in(static_cast<size_t>(chunk), 'x'), out(static_cast<size_t>(chunk));
  for (auto _ : state) {
    // Keep the ring half full so that writes and reads wrap around.
    ring.write(in.data(), chunk);
    if (ring.length() > 32768) ring.read(out.data(), chunk);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * chunk);
}
BENCHMARK(BM_RingThroughput)->Arg(16)->Arg(1024)->Arg(16384);

// Blocks are not given back one by one; cleanup drops them together, outside the timer. The timed
// part includes init, which each pass needs again after the cleanup.
void BM_MemPoolMillionSmallBlocks(benchmark::State& state) {
  QZMemPool& pool = QZSingleton<QZMemPool>::get_instance();
  for (auto _ : state) {
    pool.init(0, 0, 2048);  // about 24 MB: more chunks than the default 512
    // Sizes cycle from 8 to 39 bytes and average 23.5, which gives the 24 MB or so above.
    for (int i = 0; i < 1000000; ++i)
      benchmark::DoNotOptimize(pool.allocMemory(static_cast<uint32_t>(8 + (i & 31))));
    state.PauseTiming();
    pool.cleanup();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_MemPoolMillionSmallBlocks)->Unit(benchmark::kMillisecond);

// The heap counterpart of the pool run, with the same sequence of sizes. The pointer table is
// allocated before the loop, and freeing is left out of the timing just as the pool's cleanup is.
void BM_MallocMillionSmallBlocks(benchmark::State& state) {
  std::vector<void*> blocks(1000000);
  for (auto _ : state) {
    for (int i = 0; i < 1000000; ++i)
      blocks[static_cast<size_t>(i)] = std::calloc(1, static_cast<size_t>(8 + (i & 31)));
    state.PauseTiming();
    for (void* p : blocks) std::free(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_MallocMillionSmallBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
