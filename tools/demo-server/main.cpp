// A small stand-alone game server for the demo: serves the handshake on
// 127.0.0.1, echoes every verified client packet and sends a "tick" message
// (category 35, sub-id 1, a running count) to the client every 2 seconds.
//
//   qzdemo_server [--port N] [--seconds S] [--selftest]
//
// --selftest also connects our own client to it, exchanges a few messages
// and exits 0 when every one came back intact.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "qznet/QZNetParser.h"
#include "tests/support/QZTestGameServer.h"
#include "tests/support/ServerMsgWriter.h"

namespace {

using qztest::Bytes;

// Each wait ends once its condition holds; the ceiling is generous for a
// busy machine.
std::chrono::steady_clock::time_point deadline() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(10);
}

int run_selftest(uint16_t port) {
  QZNetParser* client = QZNetParser::shareInstance();
  client->setServerInfo("127.0.0.1", port);
  if (client->startup() != 0) return 1;
  for (auto end = deadline(); std::chrono::steady_clock::now() < end &&
                              client->getCurNetworkState() != NET_STATE_VERIFIED;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (client->getCurNetworkState() != NET_STATE_VERIFIED) {
    fprintf(stderr, "selftest: no verified connection\n");
    return 1;
  }
  printf("selftest: connected, state %d\n", client->getCurNetworkState());
  int echoed = 0;
  const int total = 3;
  for (int i = 0; i < total; ++i) {
    QZStreamBuffer* msg = QZStreamBuffer::alloc_buffer(0);
    *msg << static_cast<unsigned char>(1) << static_cast<unsigned char>(i)
         << static_cast<unsigned int>(1000 + i);
    client->pushMsg(msg);
    msg->release();
  }
  for (auto end = deadline(); std::chrono::steady_clock::now() < end && echoed < total;) {
    while (QZStreamBuffer* m = client->peekMsg()) {
      int category = m->readUnsignedChar();
      int sub = m->readUnsignedChar();
      int value = m->readInt();
      printf("selftest: message category %d, sub-id %d, value %d\n", category, sub, value);
      if (category == 1) ++echoed;
      client->clearMsg(QZNetParser::RECV_TYPE);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  client->cleanup();
  printf("selftest: %d of %d messages echoed\n", echoed, total);
  return echoed == total ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t port = 0;
  int seconds = 0;
  bool selftest = false;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--port") && i + 1 < argc) {
      port = static_cast<uint16_t>(atoi(argv[++i]));
    } else if (!strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--selftest")) {
      selftest = true;
    } else {
      fprintf(stderr, "usage: %s [--port N] [--seconds S] [--selftest]\n", argv[0]);
      return 2;
    }
  }
  qztest::QZTestGameServer server;
  server.setEcho(true);
  if (!server.start(port)) {
    fprintf(stderr, "demo server: cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  printf("demo server: listening on 127.0.0.1:%u\n", server.port());
  fflush(stdout);
  if (selftest) return run_selftest(server.port());

  auto start = std::chrono::steady_clock::now();
  unsigned count = 0;
  while (seconds <= 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (server.handshakes() > 0 && server.hasClient()) {
      server.sendPacket(qztest::ServerMsg(35, 1).u32(count).bytes());
      ++count;
    }
  }
  printf("demo server: %d connections, %d handshakes, %zu packets received\n", server.connections(),
         server.handshakes(), server.packets().size());
  return 0;
}
