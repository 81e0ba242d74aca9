/*
 * Sends ICMP echo requests to one IPv4 host from a worker thread and logs each reply with its
 * round-trip time. startPing resolves the host, opens a raw socket and starts the thread; run then
 * calls doPing once per request, which sends, waits against a deadline and checks what arrives.
 * The request carries its own send tick, so the reply alone gives the time, while the identifier
 * and sequence number kept by sendEchoRequest decide which replies count. The thread reads the
 * target, socket and settings without a lock, so the order of stopping and changing matters.
 * QZNetState, at the end, logs a text for a stored mode and state.
 */
#include "qznet/QZPing.h"

#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <string.h>

#include "common/base/time_help.h"
#include "qznet/QZNetLog.h"
#include "qznet/QZPacketHeader.h"

namespace {
// The one echo request of the process and its counters; the ping thread
// alone uses them.
unsigned char s_szEchoRequest[QZPing::ECHO_SIZE];
// Both counters grow by one per request and are cut to 16 bits when sent, so the 65536th request
// carries 0 in both fields.
unsigned s_nEchoId = 1;
unsigned s_nEchoSeq = 1;

const unsigned char ICMP_ECHO_REPLY = 0;
const unsigned char ICMP_ECHO_REQUEST = 8;
}  // namespace

char* echoMessage(char* text) {
  return text;
}

QZPing::QZPing()
    : m_nWaitSec(1),
      m_nWaitUsec(0),
      m_nCount(0),
      m_nInterval(100),
      m_pPingThread(nullptr),
      m_wLastId(0),
      m_wLastSeq(0),
      m_nReplies(0) {
  memset(m_szHost, 0, sizeof(m_szHost));
  memset(&m_Target, 0, sizeof(m_Target));
}

QZPing::~QZPing() {
  Close();
  m_Sock.closeSock();
}

bool QZPing::Init() {
  QZSock::initNet();
  if (!m_pPingThread) m_pPingThread = new QZThread(this, 0);
  return true;
}

// startPing puts the wait back to 1 second, so a value set before it does not last. Seconds and
// microseconds add up in whole milliseconds: 2 and 500000 give 2500.
void QZPing::setWaitTime(long seconds, long microseconds) {
  m_nWaitSec = seconds;
  m_nWaitUsec = microseconds;
}

void QZPing::startPing(unsigned count, const char* host) {
  // The running ping reads the target, the socket and the settings: it ends
  // before any of them changes.
  if (m_pPingThread && m_pPingThread->get_thread_handle()) m_pPingThread->stop();
  m_nCount = count;
  // With the old name gone, createTarget's same-host shortcut cannot match a non-empty host, so
  // each start looks the host up again and opens a new socket.
  memset(m_szHost, 0, sizeof(m_szHost));
  if (!createTarget(host)) return;
  m_nWaitSec = 1;
  m_nWaitUsec = 0;
  m_nInterval = 100;
  if (!m_pPingThread) Init();
  m_nReplies = 0;
  m_pPingThread->start();
}

// The thread goes first because doPing polls and reads this socket.
void QZPing::stopPing() {
  if (m_pPingThread) m_pPingThread->stop();
  m_Sock.closeSock();
}

void QZPing::Close() {
  stopPing();
  delete m_pPingThread;
  // The null pointer makes a second Close harmless and lets a later startPing create a new thread
  // through Init.
  m_pPingThread = nullptr;
}

// Fills the name, address and socket together. A null or overlong host leaves the current target
// alone; a later failure clears the name, so the shortcut for a repeated host cannot take a
// half-made target for a good one.
bool QZPing::createTarget(const char* host) {
  if (!host) {
    qznet_log().error(" ... QZPing::createTarget: host is null");
    return false;
  }
  size_t len = strlen(host);
  // The terminator needs a byte too, so the longest name that fits is 127 characters.
  if (len >= sizeof(m_szHost)) {
    qznet_log().error(" ... QZPing::createTarget: host name of %u characters is too long",
                      static_cast<unsigned>(len));
    return false;
  }
  if (strcmp(host, m_szHost) == 0 && m_Sock.isOpen()) return true;
  memcpy(m_szHost, host, len + 1);
  in_addr addr;
  if (!QZSock::lookupIP4(host, &addr)) {
    qznet_log().info(" ... Host not found: %s", host);
    memset(m_szHost, 0, sizeof(m_szHost));
    return false;
  }
  // The new socket is built in a local object, so the old one stays in place if this fails. Linux
  // grants raw sockets only to root or to a process with CAP_NET_RAW.
  QZSock raw;
  if (!raw.createSock(SOCK_TYPE_ICMP)) {
    recordError("socket()");
    memset(m_szHost, 0, sizeof(m_szHost));
    return false;
  }
  memset(&m_Target, 0, sizeof(m_Target));
  m_Target.sin_family = AF_INET;
  m_Target.sin_port = 0;
  m_Target.sin_addr = addr;
  // Detaching keeps the local object's destructor from closing the descriptor; attachSock closes
  // the previous socket before it takes this one.
  m_Sock.attachSock(raw.detatchSock());
  return true;
}

// The Internet checksum: the ones' complement of the ones' complement sum of the 16-bit words.
// Words 0xFFFF and 0x0002 add up to 0x10001, fold to 2 and give 0xFFFD.
unsigned short QZPing::in_checksum(unsigned short* data, int len) {
  uint32_t sum = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  while (len > 1) {
    unsigned short word;
    memcpy(&word, p, 2);
    sum += word;
    p += 2;
    len -= 2;
  }
  // The 45-byte request has an odd length, so its last byte, 63, is added here on its own.
  if (len == 1) sum += *p;
  sum = (sum >> 16) + (sum & 0xFFFF);
  // The first fold can carry again: 0x1FFFF becomes 0x10000, and this step brings the carry back
  // into the low 16 bits, giving 1.
  sum += (sum >> 16);
  return static_cast<unsigned short>(~sum);
}

int QZPing::sendEchoRequest() {
  unsigned char* e = s_szEchoRequest;
  memset(e, 0, ECHO_SIZE);
  e[0] = ICMP_ECHO_REQUEST;
  e[1] = 0;
  m_wLastId = static_cast<unsigned short>(s_nEchoId++);
  m_wLastSeq = static_cast<unsigned short>(s_nEchoSeq++);
  // Host byte order is enough here: the peer echoes these bytes unchanged and recvEchoReply
  // compares them in the same order.
  memcpy(e + 4, &m_wLastId, 2);
  memcpy(e + 6, &m_wLastSeq, 2);
  e[8] = 0;
  QZNET::put_le32(e + 9, static_cast<uint32_t>(get_tick_count()));
  for (int i = 0; i < DATA_SIZE; ++i) e[13 + i] = static_cast<unsigned char>(32 + i);
  // Computed last, over the finished packet, while the checksum field still holds the zero from
  // memset.
  unsigned short sum = in_checksum(reinterpret_cast<unsigned short*>(e), ECHO_SIZE);
  memcpy(e + 2, &sum, 2);
  return m_Sock.sendTo(reinterpret_cast<const char*>(e), ECHO_SIZE, &m_Target, sizeof(m_Target));
}

// Gives 1 when there is something to read, 0 on time-out and -1 when the socket is closed or poll
// fails, a signal included. A negative time is taken as 0, since poll would wait without limit.
int QZPing::waitReadable(int ms) {
  if (!m_Sock.isOpen()) return -1;
  pollfd p = {static_cast<int>(m_Sock.getHandle()), POLLIN, 0};
  int r = ::poll(&p, 1, ms < 0 ? 0 : ms);
  if (r < 0) return -1;
  return r > 0 ? 1 : 0;
}

int QZPing::waitForEchoReply() {
  return waitReadable(static_cast<int>(m_nWaitSec * 1000 + m_nWaitUsec / 1000));
}

unsigned QZPing::recvEchoReply(unsigned handle, sockaddr_in* from, unsigned char* ttl) {
  unsigned char buf[REPLY_SIZE];
  sockaddr_in peer;
  socklen_t plen = sizeof(peer);
  // Cleared first, so that a rejected datagram leaves 0 here and doPing can tell it from a real
  // reply whose tick happens to be 0.
  if (ttl) *ttl = 0;
  ssize_t n = ::recvfrom(static_cast<int>(handle), buf, sizeof(buf), 0,
                         reinterpret_cast<sockaddr*>(&peer), &plen);
  if (n < 0) {
    recordError("recvfrom()");
    return 0;
  }
  if (from) *from = peer;
  // An IPv4 header of its own length, then the ICMP message; every field is
  // read only within what arrived.
  if (n < 20 || (buf[0] >> 4) != 4) return 0;
  // The low four bits count 32-bit words: 0x45 means 5 words, a 20-byte header.
  const int ipLen = (buf[0] & 0x0F) * 4;
  // 13 bytes cover the 8-byte ICMP header, the zero byte and the 4-byte tick, the last field read
  // below.
  if (ipLen < 20 || n < ipLen + 13) return 0;
  const unsigned char* icmp = buf + ipLen;
  unsigned short id, seq;
  memcpy(&id, icmp + 4, 2);
  memcpy(&seq, icmp + 6, 2);
  // A raw ICMP socket also receives messages meant for other programs, and late answers to earlier
  // requests; only the latest request's numbers pass.
  if (icmp[0] != ICMP_ECHO_REPLY || icmp[1] != 0 || id != m_wLastId || seq != m_wLastSeq) return 0;
  if (ttl) *ttl = buf[8];
  return QZNET::get_le32(icmp + 9);
}

void QZPing::recordError(const char* what) {
  int e = errno;
  qznet_log().info(" ... %s, error=%d", what, e);
}

// Only a failed wait gives -1; a reply and a time-out both give 0. After a failed send it still
// waits out the limit.
int QZPing::doPing() {
  if (sendEchoRequest() < 0) recordError("sendto()");
  const uint32_t start = static_cast<uint32_t>(get_tick_count());
  const uint32_t limit = static_cast<uint32_t>(m_nWaitSec * 1000 + m_nWaitUsec / 1000);
  for (;;) {
    // Measuring from the start keeps unrelated ICMP traffic from extending the wait. Unsigned
    // subtraction stays right when the tick wraps: from 0xFFFFFFF0 to 0x10 is 32.
    uint32_t spent = static_cast<uint32_t>(get_tick_count()) - start;
    int r = spent >= limit ? 0 : waitReadable(static_cast<int>(limit - spent));
    if (r < 0) {
      recordError("waitForEchoReply()");
      return -1;
    }
    if (r == 0) {
      qznet_log().info(" ... Ping request Timed Out");
      return 0;
    }
    sockaddr_in from;
    memset(&from, 0, sizeof(from));
    unsigned char ttl = 0;
    unsigned tick = recvEchoReply(m_Sock.getHandle(), &from, &ttl);
    if (ttl == 0 && tick == 0) continue;  // not a reply to our request: keep waiting
    long took = static_cast<long>(static_cast<uint32_t>(get_tick_count()) - tick);
    ++m_nReplies;
    qznet_log().info(" ... Reply from: %s: bytes=%d,time=%ld ms,TTL=%d",
                     QZSock::IP4ToString(from.sin_addr.s_addr).c_str(), static_cast<int>(DATA_SIZE),
                     took, static_cast<int>(ttl));
    return 0;
  }
}

void QZPing::run() {
  qznet_log().info(" ... Pinging %s [%s] with %d bytes of data:", m_szHost,
                   QZSock::IP4ToString(m_Target.sin_addr.s_addr).c_str(),
                   static_cast<int>(DATA_SIZE));
  QZThread* self = QZThread::get_tls_value();
  for (unsigned i = 0; i < m_nCount; ++i) {
    // Without a QZThread behind the caller nothing is sent. doPing does not look at the interrupt
    // flag, so a stop request is noticed here, between requests.
    if (!self || self->is_interrupted()) break;
    doPing();
    QZThread::wait(m_nInterval);
  }
}

// ---- QZNetState -----------------------------------------------------------------

bool QZNetState::isInternetConnected() {
  // The mode picks the set of texts printState uses: 0 here, 1 after isNetworkAlive.
  m_nMode = 0;
  return true;
}

bool QZNetState::isNetworkAlive() {
  m_nMode = 1;
  return true;
}

void QZNetState::printState() {
  // The texts are GBK: "网络连接正常" (network connection normal) and
  // "MODEM被其他非INTERNET连接占用" (modem taken by a non-internet connection).
#define QZ_NET_OK "\xCD\xF8\xC2\xE7\xC1\xAC\xBD\xD3\xD5\xFD\xB3\xA3"
  // The state is compared as a whole value, so one that is not listed, such as 3, logs nothing.
  if (m_nMode == 0) {
    switch (m_nState) {
      case 0:
        qznet_log().info(" ... Internet off line!");
        break;
      case 1:
        qznet_log().info(" ... " QZ_NET_OK "......\xB2\xA6\xBA\xC5\xC9\xCF\xCD\xF8");
        break;
      case 2:
        qznet_log().info(" ... " QZ_NET_OK "......\xCD\xA8\xB9\xFD\xBE\xD6\xD3\xF2\xCD\xF8");
        break;
      case 4:
        qznet_log().info(" ... " QZ_NET_OK "......\xB4\xFA\xC0\xED\xC9\xCF\xCD\xF8");
        break;
      case 8:
        qznet_log().info(
            " ... "
            "MODEM\xB1\xBB\xC6\xE4\xCB\xFB\xB7\xC7INTERNET\xC1\xAC\xBD\xD3\xD5\xBC\xD3\xC3......");
        qznet_log().info(" ... Internet off line!");
        break;
      default:
        break;
    }
  } else if (m_nMode == 1) {
    switch (m_nState) {
      case 0:
        qznet_log().info(" ... Internet off line!......");
        break;
      case 1:
        qznet_log().info(" ... " QZ_NET_OK "......NETWORK_ALIVE_LAN");
        break;
      case 2:
        qznet_log().info(" ... " QZ_NET_OK "......NETWORK_ALIVE_WAN");
        break;
      case 4:
        qznet_log().info(" ... " QZ_NET_OK "......NETWORK_ALIVE_AOL");
        break;
      default:
        break;
    }
  } else {
    qznet_log().info(" ... Net is invalid states ");
  }
#undef QZ_NET_OK
}
