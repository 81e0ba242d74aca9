/*
 * Wraps one IPv4 socket descriptor (TCP, UDP or raw ICMP): creation, connecting with a time limit,
 * transfer, options, waiting and address look-up. closeSock, which the destructor also calls, ends
 * the descriptor, while attachSock and detatchSock move it between objects. The error tests read
 * errno, so they belong right after the failed call, before anything else can change it. Waits go
 * through pollFor, and name look-ups through lookupIP4. A process-wide counter records the users
 * of the network.
 */
#include "qznet/QZSock.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "qznet/QZNetLog.h"

std::atomic<int> QZSock::s_nNetUsers{0};

namespace {

// Milliseconds of a (seconds, microseconds) wait; -1 without limit.
int wait_ms(int seconds, int microseconds) {
  if (seconds < 0) return -1;
  // Parts of a millisecond are dropped: 2 seconds and 500000 microseconds give 2500, while 0 and
  // 999 give 0, a check without waiting. The cap keeps the result within the int that poll takes.
  long long ms = static_cast<long long>(seconds) * 1000 + microseconds / 1000;
  if (ms > 0x7FFFFFFF) ms = 0x7FFFFFFF;
  return ms < 0 ? 0 : static_cast<int>(ms);
}

long long now_ms() {
  timespec ts;
  // The monotonic clock does not jump when the system time is set, so a deadline built on it
  // holds.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The server's IPv4 address and port; false, with a log line, when the host
// has no address.
bool server_addr(const char* host, unsigned short port, sockaddr_in* addr) {
  memset(addr, 0, sizeof(*addr));
  addr->sin_family = AF_INET;
  addr->sin_port = htons(port);
  // The look-up already gives the address in network byte order, so only the port needs htons.
  if (QZSock::lookupIP4(host, &addr->sin_addr)) return true;
  qznet_log().error(" ... error:invalid host, ip:%s, port:%d ", host ? host : "", port);
  return false;
}

// One end of a socket (getpeername or getsockname) as dotted text and port.
bool end_addr(int fd, int (*query)(int, sockaddr*, socklen_t*), std::string& ip,
              unsigned short& port) {
  sockaddr_in addr;
  socklen_t len = sizeof(addr);
  // On failure, such as getpeername on an unconnected socket, ip and port keep their old values.
  if (query(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  ip = QZSock::IP4ToString(addr.sin_addr.s_addr);
  port = ntohs(addr.sin_port);
  return true;
}

}  // namespace

// A handle passed in is assumed to be a blocking TCP socket; the system is not asked.
QZSock::QZSock(unsigned handle) : m_hSocket(handle), m_nSockType(SOCK_TYPE_TCP), m_bBlock(true) {}

QZSock::~QZSock() {
  closeSock();
}

QZSock& QZSock::operator=(unsigned handle) {
  m_hSocket = handle;
  return *this;
}

// Refuses to run on an open object, so the descriptor it holds is not lost. SOCK_CLOEXEC keeps the
// new one from being inherited by a program started with exec.
bool QZSock::createSock(SOCK_TYPE type) {
  if (isOpen()) return false;
  m_nSockType = type;
  int s = -1;
  switch (type) {
    case SOCK_TYPE_TCP:
      s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
      break;
    case SOCK_TYPE_UDP:
      s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
      break;
    case SOCK_TYPE_ICMP:
      s = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
      break;
  }
  if (s < 0) return false;
  m_hSocket = static_cast<unsigned>(s);
  m_bBlock = true;
  return true;
}

// Takes over the handle and closes the one held before; an invalid handle is refused and leaves
// the current socket as it is. The type and the blocking flag stay those of this object.
void QZSock::attachSock(unsigned handle) {
  if (handle == INVALID_HANDLE) {
    qznet_log().error(" ... QZSock::attachSock invalid handle");
    return;
  }
  closeSock();
  m_hSocket = handle;
}

// Hands the descriptor over without closing it: from here on the caller must close it, and this
// object's destructor finds nothing to do.
unsigned QZSock::detatchSock() {
  unsigned h = m_hSocket;
  m_hSocket = INVALID_HANDLE;
  return h;
}

int QZSock::getError() const {
  return errno;
}

bool QZSock::isUDP() const {
  return m_nSockType == SOCK_TYPE_UDP;
}

bool QZSock::bindSock(unsigned short port) {
  if (!isOpen()) return false;
  // Must come before bind, where the option takes effect: it lets a server take its port again
  // while old connections still sit in TIME_WAIT.
  if (!setReuse(true)) return false;
  sockaddr_in addr;
  memset(&addr, 0, sizeof(addr));
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(port);
  return ::bind(fd(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
}

bool QZSock::listenSock(int backlog) {
  return isOpen() && ::listen(fd(), backlog) == 0;
}

bool QZSock::acceptSock(QZSock& client, char* ip) {
  if (!isOpen()) return false;
  sockaddr_in addr;
  socklen_t len = sizeof(addr);
  int s = ::accept4(fd(), reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
  if (s < 0) return false;
  // A socket the client object already held is closed by attachSock.
  client.attachSock(static_cast<unsigned>(s));
  if (ip) {
    inet_ntop(AF_INET, &addr.sin_addr, ip, 16);
  }
  return client.isOpen();
}

// Accepts a name or dotted text and takes the first IPv4 address found; *out is untouched on
// failure. A name may need a DNS query, which blocks the calling thread.
bool QZSock::lookupIP4(const char* host, in_addr* out) {
  if (!host || !*host || !out) return false;
  addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  // Without a socket type getaddrinfo would list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return false;
  bool found = false;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    if (ai->ai_family == AF_INET && ai->ai_addr && ai->ai_addrlen >= sizeof(sockaddr_in)) {
      *out = reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr;
      found = true;
      break;
    }
  }
  freeaddrinfo(res);
  return found;
}

// A failed look-up or connect closes the socket, so another try needs createSock first.
bool QZSock::connectServer(const char* host, unsigned short port) {
  if (!isOpen()) return false;
  sockaddr_in addr;
  if (!server_addr(host, port, &addr)) {
    closeSock();
    return false;
  }
  if (::connect(fd(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    closeSock();
    return false;
  }
  return true;
}

// Connects in non-blocking mode and polls for the outcome, since a blocking connect has no time
// limit of its own here. Zero or negative seconds wait without limit. After a failed look-up, a
// time-out or a refused connection the socket is closed; when a step fails before the outcome is
// known, it stays open.
bool QZSock::connectServer(const char* host, unsigned short port, int seconds) {
  if (!isOpen()) return false;
  sockaddr_in addr;
  if (!server_addr(host, port, &addr)) {
    closeSock();
    return false;
  }
  const bool wasBlocking = m_bBlock;
  if (wasBlocking && !setBlockMode(false)) return false;
  // A failure before the outcome: the blocking mode back, errno kept.
  auto fail = [&]() {
    int e = errno;
    if (wasBlocking) setBlockMode(true);
    errno = e;
    return false;
  };

  // Stays 0 when connect succeeds at once, which skips the wait and goes straight to success.
  int pending = 0;
  if (::connect(fd(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    if (errno != EINPROGRESS) return fail();
    // Wait for the outcome; an interrupted wait goes on with the time left.
    const long long deadline = seconds > 0 ? now_ms() + static_cast<long long>(seconds) * 1000 : -1;
    for (;;) {
      int ms = -1;
      if (deadline >= 0) {
        long long left = deadline - now_ms();
        ms = left > 0 ? static_cast<int>(left) : 0;
      }
      pollfd p = {fd(), POLLIN | POLLOUT, 0};
      int r = ::poll(&p, 1, ms);
      if (r > 0) break;
      if (r == 0) {
        closeSock();
        qznet_log().error(" ... error:net select time out ");
        // Set after closeSock and the log line, both of which may change errno, so that
        // isConnectFailed sees the time-out.
        errno = ETIMEDOUT;
        return false;
      }
      if (errno != EINTR) return fail();
    }
    // poll reports a finished attempt as ready whether it worked or not; SO_ERROR tells which,
    // with 0 for success.
    socklen_t len = sizeof(pending);
    if (::getsockopt(fd(), SOL_SOCKET, SO_ERROR, &pending, &len) != 0) return fail();
  }
  if (wasBlocking) setBlockMode(true);
  if (pending == 0) return true;
  closeSock();
  // The attempt's own error goes back into errno after the close: with ECONNREFUSED,
  // isConnectionRefused then gives true.
  errno = pending;
  return false;
}

void QZSock::closeSock() {
  if (!isOpen()) return;
  // A socket that never connected has nothing to shut down; that is fine.
  ::shutdown(fd(), SHUT_RDWR);
  ::close(fd());
  // Marks the object as empty, so a repeated close, as in the destructor, does nothing and cannot
  // hit a descriptor number the system has given out again.
  m_hSocket = INVALID_HANDLE;
}

// Failure comes as an exception, not as a return value, so a normal return is 0. The descriptor
// stays open and still needs closeSock.
int QZSock::shutDown(SHUT_MODE how) {
  int r = ::shutdown(fd(), static_cast<int>(how));
  if (r != 0) throw std::runtime_error("sockbuf::shutdown");
  return r;
}

// Repeats send until all bytes are taken: of 1000 bytes with 600 accepted, the next call starts at
// offset 600 with 400 left. On -1 some of the bytes may already have gone out.
int QZSock::sendData(const char* data, long len, int flags) {
  if (!isOpen() || !data) return -1;
  long sent = 0;
  while (sent < len) {
    // MSG_NOSIGNAL: a peer that closed gives EPIPE here, never SIGPIPE.
    ssize_t n = ::send(fd(), data + sent, static_cast<size_t>(len - sent), flags | MSG_NOSIGNAL);
    if (n == 0) break;
    if (n < 0) {
      // With a non-blocking socket a full send buffer gives EAGAIN; the loop tries again at once,
      // so the call does not return early for it.
      if (errno == EINTR || errno == EAGAIN) continue;
      int e = errno;
      qznet_log().error(" ... send data error. errno = %d(%s)", e, strerror(e));
      errno = e;
      return -1;
    }
    sent += n;
  }
  return static_cast<int>(sent);
}

// The result differs from recv: 0 means nothing arrived yet, and -1 means an error or a peer that
// closed. size must be above 0, because recv also gives 0 for an empty buffer.
int QZSock::recvData(char* buf, long size, int flags) {
  if (!isOpen() || !buf) return -1;
  ssize_t n = ::recv(fd(), buf, static_cast<size_t>(size), flags);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) {
    qznet_log().warn(" ... peer close socket gracefully. socket = %d", fd());
    return -1;
  }
  if (errno == EINTR || errno == EAGAIN) return 0;
  int e = errno;
  qznet_log().error(" ... receive data error. errno = %d(%s)", e, strerror(e));
  errno = e;
  return -1;
}

// Reads one byte per call so that nothing after the newline is taken from the socket, as there is
// no buffer to keep it in. The result is the length without the line end, and 0 stands for an
// empty line as well as for a stream that ended at once.
int QZSock::readLine(char* buf, int len) {
  if (!isOpen() || !buf || len < 1) return -1;
  int count = 0;
  // Leaves room for the terminator. A longer line is cut here, and its rest comes with the next
  // call.
  while (count < len - 1) {
    char c;
    ssize_t n = ::recv(fd(), &c, 1, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      qznet_log().warn(" ... read failed");
      return -1;
    }
    if (n == 0) break;
    buf[count++] = c;
    if (c == '\n') break;
  }
  if (count == 0) {
    buf[0] = '\0';
    return 0;
  }
  // The newline goes first, then the carriage return before it: OK with both has count 4 and ends
  // as 2.
  if (count > 0 && buf[count - 1] == '\n') --count;
  if (count > 0 && buf[count - 1] == '\r') --count;
  buf[count] = '\0';
  return count;
}

int QZSock::sendTo(const char* data, int len, const sockaddr_in* to, int tolen) {
  if (!isOpen() || !data) return -1;
  return static_cast<int>(::sendto(fd(), data, static_cast<size_t>(len), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(to),
                                   static_cast<socklen_t>(tolen)));
}

int QZSock::recvFrom(char* buf, int size, sockaddr_in* from, int* fromlen) {
  if (!isOpen() || !buf) return -1;
  // To get the sender, the caller passes both from and fromlen, with *fromlen set to the size of
  // the address; it comes back as the length used.
  socklen_t len = fromlen ? static_cast<socklen_t>(*fromlen) : 0;
  ssize_t n = ::recvfrom(fd(), buf, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(from),
                         from ? &len : nullptr);
  if (fromlen) *fromlen = static_cast<int>(len);
  return static_cast<int>(n);
}

bool QZSock::getPeerAddr(std::string& ip, unsigned short& port) const {
  return isOpen() && end_addr(fd(), ::getpeername, ip, port);
}

bool QZSock::getLocalAddr(std::string& ip, unsigned short& port) const {
  return isOpen() && end_addr(fd(), ::getsockname, ip, port);
}

bool QZSock::setBlockMode(bool block) {
  if (!isOpen()) return false;
  int flags = ::fcntl(fd(), F_GETFL, 0);
  if (flags < 0) return false;
  // Changes the one bit in the flags just read, so the descriptor's other status flags survive.
  flags = block ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  if (::fcntl(fd(), F_SETFL, flags) != 0) return false;
  // Updated only after success, because the timed connectServer relies on it to decide whether to
  // switch modes and back.
  m_bBlock = block;
  return true;
}

namespace {
bool set_int_opt(int fd, int level, int name, int value) {
  return ::setsockopt(fd, level, name, &value, sizeof(value)) == 0;
}
// A receive or send time-out (SO_RCVTIMEO, SO_SNDTIMEO) of `ms` milliseconds.
bool set_time_opt(int fd, int name, int ms) {
  timeval tv;
  tv.tv_sec = ms / 1000;
  // The remainder becomes microseconds: 1500 ms is 1 second and 500000 microseconds.
  tv.tv_usec = (ms % 1000) * 1000;
  return ::setsockopt(fd, SOL_SOCKET, name, &tv, sizeof(tv)) == 0;
}
int get_int_opt(int fd, int level, int name) {
  int value = 0;
  socklen_t len = sizeof(value);
  if (::getsockopt(fd, level, name, &value, &len) != 0 || len != 4) return -1;
  return value;
}
}  // namespace

// Turns off Nagle's algorithm, so small packets leave without waiting for earlier data to be
// acknowledged.
bool QZSock::setTcpNoDelay() {
  return isOpen() && set_int_opt(fd(), IPPROTO_TCP, TCP_NODELAY, 1);
}
bool QZSock::setKeepAlive() {
  return isOpen() && set_int_opt(fd(), SOL_SOCKET, SO_KEEPALIVE, 1);
}
bool QZSock::setReuse(bool on) {
  return isOpen() && set_int_opt(fd(), SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}
// Linux does not let SO_SNDLOWAT be changed, so the result there is false.
bool QZSock::setSendLimit(int bytes) {
  return isOpen() && set_int_opt(fd(), SOL_SOCKET, SO_SNDLOWAT, bytes);
}
bool QZSock::setRecvLimit(int bytes) {
  return isOpen() && set_int_opt(fd(), SOL_SOCKET, SO_RCVLOWAT, bytes);
}
// Linux doubles the size it is given for its own bookkeeping, so after 65536 getSendBufferSize can
// report 131072.
bool QZSock::setSendBufferSize(int bytes) {
  return isOpen() && set_int_opt(fd(), SOL_SOCKET, SO_SNDBUF, bytes);
}
int QZSock::getSendBufferSize() const {
  return isOpen() ? get_int_opt(fd(), SOL_SOCKET, SO_SNDBUF) : -1;
}
bool QZSock::setRecvBufferSize(int bytes) {
  return isOpen() && set_int_opt(fd(), SOL_SOCKET, SO_RCVBUF, bytes);
}
int QZSock::getRecvBufferSize() const {
  return isOpen() ? get_int_opt(fd(), SOL_SOCKET, SO_RCVBUF) : -1;
}
bool QZSock::setBroadcast(bool on) {
  return isOpen() && set_int_opt(fd(), SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}
bool QZSock::setRouting(bool on) {
  return isOpen() && set_int_opt(fd(), SOL_SOCKET, SO_DONTROUTE, on ? 1 : 0);
}

bool QZSock::setMulticast(bool on) {
  if (!isOpen()) return false;
  in_addr addr;
  addr.s_addr = on ? getIP4(m_hSocket) : htonl(INADDR_ANY);
  return ::setsockopt(fd(), IPPROTO_IP, IP_MULTICAST_IF, &addr, sizeof(addr)) == 0;
}

bool QZSock::setLoopback(bool on) {
  if (!isOpen()) return false;
  unsigned char v = on ? 1 : 0;
  return ::setsockopt(fd(), IPPROTO_IP, IP_MULTICAST_LOOP, &v, sizeof(v)) == 0;
}

// Sets the limit for multicast packets only; unicast ones keep the system's value.
bool QZSock::setTimeToLive(unsigned char ttl) {
  return isOpen() && ::setsockopt(fd(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)) == 0;
}

// Gives 0 on success, or the step that failed: 1 for linger, 2 for receive, 4 for send. The two
// time-outs are applied only after the linger step has succeeded, so a negative linger_ms changes
// nothing and gives -1. With 3000, 3000 and 0, linger is off and both limits are 3 seconds.
int QZSock::setTimeOut(int recv_ms, int send_ms, int linger_ms) {
  if (!isOpen()) return -1;
  int result = -1;
  if (linger_ms >= 0) {
    linger l;
    l.l_onoff = linger_ms > 0 ? 1 : 0;
    // The system counts linger time in whole seconds: 2500 gives 2.
    l.l_linger = linger_ms / 1000;
    result = ::setsockopt(fd(), SOL_SOCKET, SO_LINGER, &l, sizeof(l)) == 0 ? 0 : 1;
  }
  if (recv_ms > 0 && result == 0 && !set_time_opt(fd(), SO_RCVTIMEO, recv_ms)) result = 2;
  if (send_ms > 0 && result == 0 && !set_time_opt(fd(), SO_SNDTIMEO, send_ms)) result = 4;
  return result;
}

int QZSock::pollFor(short events, int ms, short* revents) const {
  pollfd p = {fd(), events, 0};
  int r = ::poll(&p, 1, ms);
  // Zero on a time-out or error, so the caller never reads old event bits.
  if (revents) *revents = r > 0 ? p.revents : 0;
  return r;
}

bool QZSock::waitReady(short events, int seconds, int microseconds, const char* error) const {
  if (!isOpen()) return false;
  short rev = 0;
  int r = pollFor(events, wait_ms(seconds, microseconds), &rev);
  if (r < 0) {
    qznet_log().debug("%s", error);
    return false;
  }
  // A hang-up or error counts as ready, so that the following send or receive runs and reports it
  // instead of the caller waiting on.
  return r > 0 && (rev & (events | POLLHUP | POLLERR));
}

bool QZSock::isReadable(int seconds, int microseconds) const {
  return waitReady(POLLIN, seconds, microseconds, " ...  QZSock::isReadable select error.");
}

bool QZSock::isWriteable(int seconds, int microseconds) const {
  return waitReady(POLLOUT, seconds, microseconds, " ...  QZSock::isWriteable select error.");
}

// POLLPRI stands for urgent data on a TCP socket; a hang-up or error alone gives 0.
int QZSock::isExceptionPending(int seconds, int microseconds) const {
  if (!isOpen()) return 0;
  short rev = 0;
  int r = pollFor(POLLPRI, wait_ms(seconds, microseconds), &rev);
  if (r < 0) return 0;
  return (r > 0 && (rev & POLLPRI)) ? 1 : 0;
}

// Both flags are cleared first, so they are valid whatever the result: 1 for ready, 0 for a
// time-out, -1 for a closed object or failed poll. A connected socket with room in its send buffer
// is writable, so the call then returns at once.
int QZSock::waitReadOrWrite(int ms, bool* readable, bool* writable) const {
  if (readable) *readable = false;
  if (writable) *writable = false;
  if (!isOpen()) return -1;
  short rev = 0;
  int r = pollFor(POLLIN | POLLOUT, ms, &rev);
  if (r < 0) return -1;
  if (r == 0) return 0;
  // A hang-up or error reads as readable, so the receive reports it.
  if (readable) *readable = (rev & (POLLIN | POLLHUP | POLLERR)) != 0;
  if (writable) *writable = (rev & POLLOUT) != 0;
  return 1;
}

bool QZSock::isInterrupted() const {
  int e = errno;
  return isOpen() && (e == EINTR || e == EPROTO);
}

// Adds the errors of a single connection that broke before it was accepted; the listening socket
// itself can go on.
bool QZSock::isAcceptInterrupted() const {
  int e = errno;
  return isInterrupted() || e == ECONNABORTED || e == ECONNRESET || e == ETIMEDOUT;
}

bool QZSock::isNoBuffers() const {
  return errno == ENOBUFS;
}
bool QZSock::isNetBlock() const {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}

bool QZSock::isConnectFailed() const {
  int e = errno;
  return e == ECONNREFUSED || e == ETIMEDOUT || e == ENETUNREACH || e == EHOSTUNREACH ||
         e == ECONNRESET || e == ESHUTDOWN || e == ECONNABORTED;
}

bool QZSock::isConnectionRefused() const {
  return errno == ECONNREFUSED;
}
bool QZSock::isConnectInProgress() const {
  return errno == EINPROGRESS;
}

// EPIPE is what a send gives after the connection was closed. Some codes, such as ECONNRESET, are
// in isConnectFailed too, so the caller has to know whether it was connecting or already
// connected.
bool QZSock::isConnectionLost() const {
  int e = errno;
  return e == ECONNRESET || e == ENOTCONN || e == ESHUTDOWN || e == ECONNABORTED || e == EPIPE;
}

bool QZSock::isNotConnected() const {
  return errno == ENOTCONN;
}
// EMFILE is the limit of the process, ENFILE that of the whole system.
bool QZSock::isNoMoreFds(int error) {
  return error == EMFILE || error == ENFILE;
}

// Sockets need no start-up on this platform; the count only serves isNetworkInited and
// ensureNetworkInited.
int QZSock::initNet() {
  s_nNetUsers.fetch_add(1);
  return 0;
}

int QZSock::cleanNet() {
  s_nNetUsers.fetch_sub(1);
  return 0;
}

bool QZSock::isNetworkInited() {
  return s_nNetUsers.load() > 0;
}

bool QZSock::ensureNetworkInited() {
  if (s_nNetUsers.load() <= 0) initNet();
  return true;
}

// Expects the first field in the lowest byte, which is how s_addr reads on a little-endian
// machine: 0x0100007F gives 127.0.0.1.
std::string QZSock::IP4ToString(unsigned address) {
  char text[16];
  snprintf(text, sizeof(text), "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF,
           (address >> 16) & 0xFF, (address >> 24) & 0xFF);
  return text;
}

unsigned QZSock::StringToIP4(const std::string& text) {
  unsigned fields[4] = {0, 0, 0, 0};
  int count = 0;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    if (count == 4) return 0;  // more than three dots
    std::string part =
        text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // Only the low 8 bits are kept, so 300 becomes 44; text that is not a number becomes 0.
    fields[count++] = static_cast<unsigned>(atoi(part.c_str())) & 0xFF;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return (fields[0] << 24) | (fields[1] << 16) | (fields[2] << 8) | fields[3];
}

bool QZSock::parseDNS(const char* domain, char* ip) {
  if (!domain || !ip) {
    qznet_log().error(" ... QZSock::parseDNS null argument");
    return false;
  }
  in_addr addr;
  if (!lookupIP4(domain, &addr)) return false;
  std::string text = IP4ToString(addr.s_addr);
  // Copies the terminator as well, so the caller's buffer needs up to 16 bytes.
  memcpy(ip, text.c_str(), text.size() + 1);
  return true;
}

unsigned QZSock::getIP4(unsigned handle) {
  sockaddr_in addr;
  socklen_t len = sizeof(addr);
  if (handle == INVALID_HANDLE ||
      ::getsockname(static_cast<int>(handle), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return 0;
  // The local address in network byte order; 0 can mean a failed query or a socket not yet bound.
  return addr.sin_addr.s_addr;
}

unsigned short QZSock::getPort(unsigned handle) {
  sockaddr_in addr;
  socklen_t len = sizeof(addr);
  if (handle == INVALID_HANDLE ||
      ::getsockname(static_cast<int>(handle), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return 0;
  // Still in network byte order, unlike the port from getLocalAddr: on a little-endian machine
  // port 80 reads as 20480 until ntohs is applied.
  return addr.sin_port;
}

void QZSock::getLocalIPList(std::vector<std::string>& list) {
  initNet();
  list.clear();
  ifaddrs* ifs = nullptr;
  if (getifaddrs(&ifs) == 0) {
    for (ifaddrs* it = ifs; it && list.size() < static_cast<size_t>(MAX_LOCAL_IPS);
         it = it->ifa_next) {
      // An interface without an address has a null ifa_addr, so that test comes before the family
      // is read.
      if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
      list.push_back(IP4ToString(reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr));
    }
    freeifaddrs(ifs);
  }
  cleanNet();
}

// Prefers the first address outside 127.x.x.x; with loopback alone it returns that, and without
// any address an empty string.
std::string QZSock::getLocalIP() {
  std::vector<std::string> list;
  getLocalIPList(list);
  if (list.empty()) return std::string();
  for (const std::string& ip : list) {
    if (ip.compare(0, 4, "127.") != 0) return ip;
  }
  return list.front();
}
