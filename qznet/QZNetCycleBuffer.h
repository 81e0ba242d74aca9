// The byte ring between the game-server socket and the parser.
#pragma once

#include "common/base/QZCycleBuffer.h"
#include "common/base/QZAutoLock.h"

class QZSock;

// A ring that moves bytes straight between its storage and a socket. The
// parser gives each ring one lock; a transfer holds it while it reads the
// positions and while it moves them, never while it waits on the socket, so
// the other thread can keep working on the other end of the ring.
class QZNetCycleBuffer : public QZCycleBuffer {
 public:
  explicit QZNetCycleBuffer(int size, QZMutex* lock = nullptr);
  ~QZNetCycleBuffer() override;

  // Sends up to max bytes from the front of the ring; the count sent or -1.
  int send_to(QZSock* sock, int max);
  // Receives up to max bytes into the free room; the count received or -1.
  int read_from(QZSock* sock, int max);

 private:
  void consumed(int n);  // under the lock: n bytes left the front
  void produced(int n);  // under the lock: n bytes arrived at the back

  QZMutex* m_pLock;
};
