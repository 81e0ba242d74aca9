// Game-server connection: receive drain, push cost, loopback round trip and
// idle wake-ups of the network thread.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/QZHeapHooks.h"
#include "qznet/QZNetParser.h"
#include "tests/support/LoopbackSocket.h"
#include "tests/support/QZTestGameServer.h"

// Every heap allocation of the process is counted.
static std::atomic<long> g_allocs{0};
// The hook sees the whole process, so a difference taken around a call also includes what other
// threads allocate meanwhile. Relaxed order is enough because nothing but the number itself is
// read through it.
void qzbenchOnAlloc(void*, size_t) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
}
// Frees leave the count alone: a difference of two readings is allocations made, not blocks still
// held.
void qzbenchOnFree(void*, size_t) {}

namespace {

using qztest::Bytes;

// Opens inherited parser state to the benchmarks, so that drain and push run on the buffers alone,
// with no server and no startup().
class BenchParser : public QZNetParser {
 public:
  void setState(unsigned s) { m_nCurrNetStatus = s; }
  // Fixed salts give the same key on each run. Call it before key() is used to frame packets, or
  // the frames and the parser would disagree.
  void setKey() {
    m_Encrypt.reset();
    m_Encrypt.set_self_salt(0x13572468u);
    m_Encrypt.set_target_salt(0x24681357u);
  }
  uint32_t key() const { return m_Encrypt.get_key(); }
  // Puts bytes into the receive ring under its lock, in place of a socket read.
  int feed(const Bytes& b) {
    QZAutoLock lock(&m_RecvLock);
    return m_pRecvBuffer->write(reinterpret_cast<const char*>(b.data()),
                                static_cast<int>(b.size()));
  }
  int sendRingLength() {
    QZAutoLock lock(&m_SendLock);
    return static_cast<int>(m_pSendBuffer->length());
  }
  void clearSendRing() {
    QZAutoLock lock(&m_SendLock);
    m_pSendBuffer->clear();
  }
};

// Fills the receive ring with whole frames, then times taking them out one by one until peekMsg
// returns null.
void BM_DrainPackets(benchmark::State& state) {
  const size_t bodyLen = static_cast<size_t>(state.range(0));
  const bool checked = state.range(1) != 0;
  BenchParser p;
  p.setKey();
  p.enableCrevasse(checked);
  Bytes body(bodyLen, 0x3C);
  body[0] = 7;
  Bytes one = qztest::QZTestGameServer::frame(body, p.key());
  // The division rounds down, so the fill ends on a frame boundary: frames of 70 bytes would give
  // 857 copies, 59990 bytes.
  const size_t perFill = 60000 / one.size();
  Bytes fill;
  for (size_t i = 0; i < perFill; ++i) fill.insert(fill.end(), one.begin(), one.end());

  long messages = 0;
  long allocs = 0;
  for (auto _ : state) {
    // The refill is kept out of the time, and the count is read after it, so its allocations are
    // left out as well.
    state.PauseTiming();
    p.feed(fill);
    long before = g_allocs.load();
    state.ResumeTiming();
    for (;;) {
      QZStreamBuffer* m = p.peekMsg();
      if (!m) break;
      benchmark::DoNotOptimize(m->readUnsignedChar());
      p.clearMsg(QZNetParser::RECV_TYPE);
      ++messages;
    }
    allocs += g_allocs.load() - before;
  }
  state.counters["msgs/s"] =
      benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
  // Allocations are summed over all fills and divided by messages; with no message read the
  // counter is 0 rather than a division by zero.
  state.counters["allocs/msg"] = messages ? static_cast<double>(allocs) / messages : 0;
}
BENCHMARK(BM_DrainPackets)->ArgsProduct({{8, 64, 512}, {0, 1}})->ArgNames({"body", "checked"});

// Times pushMsg alone. Nothing empties the send ring here, so the loop has to make room itself.
void BM_PushMsg(benchmark::State& state) {
  BenchParser p;
  p.setKey();
  // Set by hand because no handshake takes place in this benchmark.
  p.setState(NET_STATE_VERIFIED);
  QZStreamBuffer* msg = QZStreamBuffer::alloc_buffer(0);
  Bytes body(static_cast<size_t>(state.range(0)), 0x11);
  msg->append(reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()));
  // Room allowed for one push: the body and 16 bytes more, so 80 for a body of 64.
  const int packet = 16 + static_cast<int>(body.size());
  long allocs = 0, pushes = 0;
  for (auto _ : state) {
    // Clears once less than one packet's room is left, so a push does not meet a full ring. It
    // comes before the count is read and so stays out of allocs/msg, though not out of the time.
    if (p.sendRingLength() > QZNetParser::DEF_SEND_BUFFER_SIZE - packet) p.clearSendRing();
    long before = g_allocs.load();
    benchmark::DoNotOptimize(p.pushMsg(msg));
    allocs += g_allocs.load() - before;
    ++pushes;
  }
  state.counters["allocs/msg"] = pushes ? static_cast<double>(allocs) / pushes : 0;
  msg->release();
}
BENCHMARK(BM_PushMsg)->Arg(8)->Arg(64)->Arg(512);

// Polls about once a millisecond. A sleep may overrun, so ms is a number of tries and the wait can
// last longer.
bool wait_verified(QZNetParser& p, int ms) {
  for (int i = 0; i < ms; ++i) {
    if (p.getCurNetworkState() == NET_STATE_VERIFIED) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// p50 and p99 of a set of samples (sorted here).
struct Percentiles {
  double p50 = 0, p99 = 0;
};
// Reorders the caller's vector. With 2000 samples p50 is element 1000 and p99 element 1980; an
// empty set gives zeros.
Percentiles percentiles(std::vector<double>& us) {
  Percentiles p;
  if (us.empty()) return p;
  std::sort(us.begin(), us.end());
  p.p50 = us[us.size() / 2];
  p.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  return p;
}

double micros_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// Moves exactly n bytes, going on after partial transfers. An error or a closed peer gives false;
// MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE.
bool io_all(int fd, uint8_t* p, size_t n, bool send) {
  while (n > 0) {
    ssize_t r = send ? ::send(fd, p, n, MSG_NOSIGNAL) : ::recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// The floor: 64 bytes to a blocking loopback echo server and back, on plain
// blocking sockets (the server's end without Nagle's delay, as the
// fixture's).
bool plain_echo_round_trips(int count, std::vector<double>* us) {
  uint16_t port = 0;
  int lfd = qztest::listen_loopback(port, 1, false);
  if (lfd < 0) return false;
  int cfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr;
  memset(&addr, 0, sizeof(addr));
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes the connection from the listen queue, so one thread can connect first and
  // accept afterwards.
  if (cfd < 0 || ::connect(cfd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    if (cfd >= 0) ::close(cfd);
    ::close(lfd);
    return false;
  }
  int sfd = qztest::accept_nodelay(lfd);
  // Echoes until a read or write fails; with a negative descriptor it ends at once, so the join
  // below holds in that case too.
  std::thread echo([sfd] {
    uint8_t b[64];
    while (sfd >= 0 && io_all(sfd, b, sizeof(b), false) && io_all(sfd, b, sizeof(b), true)) {
    }
  });
  uint8_t msg[64];
  memset(msg, 0x22, sizeof(msg));
  bool ok = sfd >= 0;
  for (int i = 0; ok && i < count; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    ok = io_all(cfd, msg, sizeof(msg), true) && io_all(cfd, msg, sizeof(msg), false);
    if (ok) us->push_back(micros_since(t0));
  }
  ::shutdown(cfd, SHUT_RDWR);
  ::close(cfd);
  // The shutdown above ends the echo thread's blocking read, without which this join would hang.
  // The server's end is closed only after the join, when the thread no longer uses it.
  echo.join();
  if (sfd >= 0) ::close(sfd);
  ::close(lfd);
  return ok;
}

// push -> fixture echo -> peekMsg over loopback, one 64-byte message in
// flight, beside the plain blocking-socket echo of the same 64 bytes
// measured in the same run. x_plain_* is our time over the plain one.
void BM_RoundTrip(benchmark::State& state) {
  qztest::QZTestGameServer server;
  server.setEcho(true);
  if (!server.start()) {
    state.SkipWithError("no server");
    return;
  }
  BenchParser p;
  p.setServerInfo("127.0.0.1", server.port());
  if (p.startup() != 0 || !wait_verified(p, 5000)) {
    state.SkipWithError("no connection");
    return;
  }
  QZStreamBuffer* msg = QZStreamBuffer::alloc_buffer(0);
  Bytes body(64, 0x22);
  msg->append(reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()));
  std::vector<double> us;
  for (auto _ : state) {
    // The sample covers the push, the wait and the clearing of the answer.
    auto t0 = std::chrono::steady_clock::now();
    p.pushMsg(msg);
    // The game thread looks for the answer as a frame loop would, only
    // without the frame's pause: the figure is the connection's own.
    while (!p.peekMsg()) std::this_thread::yield();
    p.clearMsg(QZNetParser::RECV_TYPE);
    us.push_back(micros_since(t0));
  }
  msg->release();
  p.cleanup();

  std::vector<double> plain;
  // Takes as many plain samples as there were iterations, so both percentiles fall on the same
  // ranks. The client is already cleaned up and does not compete with this run.
  if (!plain_echo_round_trips(static_cast<int>(us.size()), &plain)) {
    state.SkipWithError("plain echo failed");
    return;
  }
  Percentiles ours = percentiles(us), base = percentiles(plain);
  state.counters["p50_us"] = ours.p50;
  state.counters["p99_us"] = ours.p99;
  state.counters["plain_p50_us"] = base.p50;
  state.counters["plain_p99_us"] = base.p99;
  // For example, 60 us against a plain 40 us gives 1.5.
  state.counters["x_plain_p50"] = base.p50 > 0 ? ours.p50 / base.p50 : 0;
  state.counters["x_plain_p99"] = base.p99 > 0 ? ours.p99 / base.p99 : 0;
}
BENCHMARK(BM_RoundTrip)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Voluntary context switches of every thread of the process, by thread id.
std::map<int, long> switches_by_thread() {
  std::map<int, long> out;
  DIR* d = opendir("/proc/self/task");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    // Skips the "." and ".." entries; the other names are thread ids.
    if (e->d_name[0] == '.') continue;
    std::string path = std::string("/proc/self/task/") + e->d_name + "/status";
    FILE* f = fopen(path.c_str(), "r");
    // A thread may end between the listing and the open; it is then left out.
    if (!f) continue;
    char line[256];
    while (fgets(line, sizeof(line), f)) {
      long v;
      // The match starts at the line's beginning, so the nonvoluntary_ctxt_switches line is not
      // taken.
      if (sscanf(line, "voluntary_ctxt_switches: %ld", &v) == 1) out[atoi(e->d_name)] = v;
    }
    fclose(f);
  }
  closedir(d);
  return out;
}

// A verified connection with no traffic: how often does the network thread wake?
void BM_IdleWakeups(benchmark::State& state) {
  qztest::QZTestGameServer server;
  if (!server.start()) {
    state.SkipWithError("no server");
    return;
  }
  std::map<int, long> before = switches_by_thread();  // threads that are not the client's
  BenchParser p;
  p.setServerInfo("127.0.0.1", server.port());
  if (p.startup() != 0 || !wait_verified(p, 5000)) {
    state.SkipWithError("no connection");
    return;
  }
  // The handshake's last passes are over before counting starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::map<int, long> start = switches_by_thread();
  double seconds = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    seconds += 1;
  }
  std::map<int, long> end = switches_by_thread();
  long most = 0;
  for (auto& kv : end) {
    if (before.count(kv.first)) continue;  // main, fixture server, logger
    // The busiest client thread decides the figure: 50 switches over 5 seconds give 10 per second.
    // A thread missing from the start snapshot counts from 0.
    most = std::max(most, kv.second - start[kv.first]);
  }
  state.counters["wakeups/s"] = seconds > 0 ? most / seconds : 0;
  p.cleanup();
}
// Each iteration sleeps one second, so the count is fixed at five.
BENCHMARK(BM_IdleWakeups)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
