// Downloads from the loopback server through the HTTP client: 100 files of
// 64 KB and 10 files of 8 MB, one at a time (single handle) and ten at once
// (multi handle); and the batch effect of one slow transfer among nine fast.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "qznet/curl/QZCurlClient.h"
#include "tests/support/QZTestHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures batches of downloads through the one shared client against a server in the same
// process. Each benchmark calls start to put the client in its mode, sends a whole batch of
// requests built by get, then takes exactly as many responses with next_result and hands each back
// through cleanResult. Responses are counted, not matched to their requests, so the order in which
// they arrive doesn't matter. The server is built on first use, shared by the benchmarks and never
// deleted.
QZTestHttpServer& server() {
  static QZTestHttpServer* s = [] {
    auto* srv = new QZTestHttpServer();
    srv->start();
    srv->set_record_bodies(false);
    // Both bodies are shared: the 100 small answers point at one 64 KB string and the 10 large
    // ones at one 8 MB string.
    auto small = std::make_shared<const std::string>(64 * 1024, 's');
    auto large = std::make_shared<const std::string>(8 * 1024 * 1024, 'l');
    for (int i = 0; i < 100; ++i)
      srv->set_answer("/small/" + std::to_string(i), QZTestHttpAnswer::ok(small));
    for (int i = 0; i < 10; ++i)
      srv->set_answer("/large/" + std::to_string(i), QZTestHttpAnswer::ok(large));
    QZTestHttpAnswer slow = QZTestHttpAnswer::ok(small);
    slow.delay_ms = 200;
    srv->set_answer("/slow", slow);
    return srv;
  }();
  return *s;
}

// Blocks until a response is there, with no timeout, so call it no more often than requests were
// sent. The 100 microsecond sleep between polls is part of the measured times.
QZCurlResponse* next_result(QZCurlClient* c) {
  for (;;) {
    if (QZCurlResponse* r = c->getResult()) return r;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void start(int mode) {
  QZCurlClient* c = QZCurlClient::shareInstance();
  // Closing first ends whatever mode the previous benchmark left the shared client in.
  c->close();
  c->init(mode);
}

QZCurlRequest* get(const std::string& path) {
  QZCurlRequest* r = QZCurlRequest::allocObject();
  r->setURL(server().url(path));
  r->setRequestType(QZCurlRequest::HTTP_GET);
  return r;
}

// files downloads of one kind per iteration.
void download(benchmark::State& state, int mode, const char* kind, int files) {
  QZCurlClient* c = QZCurlClient::shareInstance();
  start(mode);
  size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < files; ++i) c->send(get(std::string("/") + kind + "/" + std::to_string(i)));
    for (int i = 0; i < files; ++i) {
      QZCurlResponse* r = next_result(c);
      // A failure doesn't leave the loop: the rest of the batch is still collected and cleaned, so
      // no response is left over.
      if (!r->isSucceed()) state.SkipWithError("download failed");
      bytes += r->getResponseData().size();
      c->cleanResult(r);
    }
  }
  // One iteration adds 100 * 65,536 = 6,553,600 bytes for the small files, or 10 * 8,388,608 =
  // 83,886,080 for the large ones.
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  c->close();
}

void BM_Small100_OneAtATime(benchmark::State& s) {
  download(s, QZCurlClient::MODE_EASY, "small", 100);
}
void BM_Small100_TenAtOnce(benchmark::State& s) {
  download(s, QZCurlClient::MODE_MULTI, "small", 100);
}
void BM_Large10_OneAtATime(benchmark::State& s) {
  download(s, QZCurlClient::MODE_EASY, "large", 10);
}
void BM_Large10_TenAtOnce(benchmark::State& s) {
  download(s, QZCurlClient::MODE_MULTI, "large", 10);
}

// One transfer answering after 200 ms among nine fast 64 KB ones: when the
// first answer and the last arrive.
void BM_Batch_OneSlowAmongNineFast(benchmark::State& state) {
  QZCurlClient* c = QZCurlClient::shareInstance();
  start(QZCurlClient::MODE_MULTI);
  double first_ms = 0, all_ms = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The slow request goes first, so it is already queued when the fast ones follow.
    c->send(get("/slow"));
    for (int i = 0; i < 9; ++i) c->send(get("/small/" + std::to_string(i)));
    for (int i = 0; i < 10; ++i) {
      c->cleanResult(next_result(c));
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      // Both sums are averaged over the iterations below. A first answer near 200 ms would mean
      // that fast transfers wait for the slow one; near the figure of BM_Batch_NineFast, that they
      // don't.
      if (i == 0) first_ms += ms;
      all_ms = all_ms + (i == 9 ? ms : 0);
    }
  }
  state.counters["first_answer_ms"] = benchmark::Counter(first_ms / state.iterations());
  state.counters["last_answer_ms"] = benchmark::Counter(all_ms / state.iterations());
  c->close();
}

// The same nine fast transfers alone, for comparison.
void BM_Batch_NineFast(benchmark::State& state) {
  QZCurlClient* c = QZCurlClient::shareInstance();
  start(QZCurlClient::MODE_MULTI);
  double first_ms = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 9; ++i) c->send(get("/small/" + std::to_string(i)));
    for (int i = 0; i < 9; ++i) {
      c->cleanResult(next_result(c));
      if (i == 0) first_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
  }
  state.counters["first_answer_ms"] = benchmark::Counter(first_ms / state.iterations());
  c->close();
}

// Wall-clock time is needed because the calling thread sleeps while it waits for responses, and
// its CPU time would leave that out.
BENCHMARK(BM_Small100_OneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Small100_TenAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Large10_OneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Large10_TenAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_OneSlowAmongNineFast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Batch_NineFast)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
