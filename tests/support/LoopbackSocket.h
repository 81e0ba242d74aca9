#pragma once
// The socket set-up the loopback test servers share.
#include <cstdint>

namespace qztest {

// A TCP listener on 127.0.0.1:port (0: a free port), close-on-exec, with
// address reuse; `port` becomes the port bound. -1 when it cannot listen.
int listen_loopback(uint16_t& port, int backlog, bool nonblocking);

// Accepts one waiting connection, close-on-exec and without Nagle's delay;
// -1 when there is none.
int accept_nodelay(int listen_fd);

}  // namespace qztest
