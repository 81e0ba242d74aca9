// Any datagram through the ping's reply reader, as a raw ICMP socket would
// hand it over: a local datagram pair stands in for the socket.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "qznet/QZPing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QZPing s_ping;
  static int s_sv[2] = {-1, -1};
  if (s_sv[0] < 0 && ::socketpair(AF_UNIX, SOCK_DGRAM, 0, s_sv) != 0) __builtin_trap();
  if (size > 2048) return 0;
  if (::send(s_sv[1], data, size, 0) != static_cast<ssize_t>(size)) return 0;
  unsigned char ttl = 0;
  const unsigned tick = s_ping.recvEchoReply(static_cast<unsigned>(s_sv[0]), nullptr, &ttl);
  // A reply counts only with a full IPv4 header and the ICMP fields behind it.
  if (tick != 0 && (size < 20 + 13 || (data[0] >> 4) != 4 || size < (data[0] & 0x0Fu) * 4u + 13))
    __builtin_trap();
  return 0;
}
